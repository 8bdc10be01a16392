// The live stage switch and the handle to the stage's player.
//
// Only one stream plays at a time in the whole program. The live section registers a stop hook
// here while it exists; anything that starts another stream (a full-page player, a rail section
// other than "Direto", the new-content prompt) calls `Palco::desligar()`, which runs that hook
// right after the current frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Palco {
  public:
    // The registered stop hook, or empty. `dono` tells whose it is, so an owner that goes away
    // clears it only while it is still its own.
    static std::function<void()> aoDesligar;
    static const void* hookOwner;

    static void registerHook(const void* owner, std::function<void()> hook);
    static void withdraw(const void* owner); // only when `owner` still holds the hook
    // Schedules one call of the hook after the current frame; nothing when none is registered.
    // Two calls in one frame run it twice.
    static void desligar();
    static void reset(); // tests
};

// Filled by the stage's inline player with its video view, so the live section can put that
// same view (and its running stream) in full screen. Never cleared: a view that went away
// reads as null through the guarded pointer.
class LeitorPega : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* vista READ vista WRITE setVista NOTIFY vistaChanged)
  public:
    using QObject::QObject;
    QQuickItem* vista() const { return m_vista; }
    void setVista(QQuickItem* v) {
        if (m_vista == v) return;
        m_vista = v;
        emit vistaChanged();
    }
  signals:
    void vistaChanged();

  private:
    QPointer<QQuickItem> m_vista;
};
