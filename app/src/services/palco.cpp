#include "services/palco.h"

#include <QCoreApplication>
#include <QTimer>

std::function<void()> Palco::aoDesligar;
const void* Palco::dono = nullptr;

void Palco::registar(const void* owner, std::function<void()> hook) {
    dono = owner;
    aoDesligar = std::move(hook);
}

void Palco::retirar(const void* owner) {
    if (dono != owner) return;
    dono = nullptr;
    aoDesligar = nullptr;
}

void Palco::desligar() {
    if (!aoDesligar) return;
    // The hook is looked up again when it runs: an owner closed within this frame has
    // withdrawn it by then, and must not be called.
    QTimer::singleShot(0, qApp, [] {
        if (aoDesligar) aoDesligar();
    });
}

void Palco::reset() {
    dono = nullptr;
    aoDesligar = nullptr;
}
