#include "services/palco.h"

#include <QCoreApplication>
#include <QTimer>

std::function<void()> Palco::aoDesligar;
const void* Palco::hookOwner = nullptr;

void Palco::registerHook(const void* owner, std::function<void()> hook) {
    hookOwner = owner;
    aoDesligar = std::move(hook);
}

void Palco::withdraw(const void* owner) {
    if (hookOwner != owner) return;
    hookOwner = nullptr;
    aoDesligar = nullptr;
}

void Palco::desligar() {
    if (!aoDesligar) return;
    // The hook is looked up again when it runs: an owner closed within this frame has
    // withdrawn it by then, and must not be called.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (aoDesligar) aoDesligar();
    });
}

void Palco::reset() {
    hookOwner = nullptr;
    aoDesligar = nullptr;
}
