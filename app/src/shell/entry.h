// The entry sequence: prepares the process-wide services, loads the local state in a fixed
// order and then shows the root application in the host's main window.
#pragma once

#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QQmlApplicationEngine;
class QQuickWindow;

class Entry {
  public:
    static inline const QUrl kMain = QUrl(QStringLiteral("qrc:/qt/qml/Teluma/qml/start/Main.qml"));

    // How the host wants its main window: its first title (until WinTitulo renames it) and its
    // place on screen, in logical pixels.
    struct WindowSetup {
        QString titulo = QStringLiteral("teluma_pc");
        QRect geometry = QRect(10, 10, 1280, 720);
    };

    // The decoded-image cache limits wanted for posters, logos and the brand logo.
    static constexpr int kMaxImages = 600;
    static constexpr qint64 kMaxImageBytes = 120LL * 1024 * 1024;

    // Steps that need no state: the controls style, the one HTTP factory for every QML image
    // and request. Call once per engine, before it loads anything.
    static void prepareEngine(QQmlEngine& engine);
    // What Main.qml is created with: the window's first title and place, and what fills it
    // ("app", the root application, or "atualizacao", the updating screen).
    static QVariantMap initialProperties(const WindowSetup& window, const QString& shownScreen);
    // Loads the local state files in their fixed order. Never fails.
    static QCoro::Task<void> loadState();
    // The whole sequence. Answers the main window, created hidden, or null when it could not
    // be created.
    static QCoro::Task<QQuickWindow*> run(QQmlApplicationEngine& engine, WindowSetup window);
    // How long the updating screen stays after the installer started, before the process ends.
    static constexpr int kUpdateExitDelayMs = 1800;
    // After run() showed the updating screen and the host showed the window: starts the ready
    // installer and ends the process (exit code 0) once it started; otherwise puts the root
    // application in the window. True when the process is ending.
    static QCoro::Task<bool> handOverUpdate(QQuickWindow* w);
    // Shows the window so that it appears with its first frame already drawn.
    static void showWithFirstFrame(QQuickWindow* w);
};
