// teluma_pc: the program the user starts. It owns the main window and the QML engine for the
// whole process and runs the event loop; everything else lives in the `app` library.
// On Windows the main window is the native host window (host/win32), of the class the window
// title writer looks for, and the Qt window is its child.
#include "player/mpris.h"
#include "shell/entry.h"
#include "shell/single_instance.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>
#include <qcoro/qcorotask.h>

#ifdef Q_OS_WIN
#include "win32/host_window.h"
#include <memory>
#include <objbase.h>
#endif

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {
#ifdef Q_OS_WIN
// Puts the Qt window inside the host window and shows the host with the first drawn frame, so
// no empty window flashes at start.
void hostInside(host::HostWindow& hostWindow, QQuickWindow* window) {
    window->setFlags(Qt::FramelessWindowHint);
    window->setParent(QWindow::fromWinId(reinterpret_cast<WId>(hostWindow.handle())));
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&hostWindow, connection] {
            QObject::disconnect(*connection);
            hostWindow.show();
        },
        Qt::QueuedConnection);
    window->show();
    hostWindow.setChild(reinterpret_cast<HWND>(window->winId()));
}

QCoro::Task<void> startApp(QQmlApplicationEngine& engine, host::HostWindow& hostWindow) {
    QQuickWindow* window = co_await Entry::run(engine, Entry::WindowSetup{});
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    hostInside(hostWindow, window);
    co_await Entry::handOverUpdate(window);
}
#else
QPointer<QQuickWindow> g_window; // the main window once it exists

// A second start asked for this program: its window comes to the front, restored if minimised.
void bringToFront() {
    if (!g_window) return; // still starting: the window is about to show anyway
    if (g_window->windowState() & Qt::WindowMinimized) g_window->showNormal();
    g_window->show();
    g_window->raise();
    g_window->requestActivate();
}

QCoro::Task<void> startApp(QQmlApplicationEngine& engine) {
    QQuickWindow* window = co_await Entry::run(engine, Entry::WindowSetup{});
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    g_window = window;
    // The desktop's media controls and media keys, on the bus the session announces (if any).
    mpris::start(bringToFront);
    Entry::showWithFirstFrame(window);
    co_await Entry::handOverUpdate(window);
}
#endif
} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // Diagnostics go to the console the program was started from, or to a new one under a
    // debugger; COM for this thread as a single-threaded apartment, as the shell calls expect.
    host::useConsole();
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    // The video player renders through OpenGL; the choice must be made before any window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // The desktop entry the package installs: desktops match the window to its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pt.teluma.Teluma"));
    // libmpv refuses to start under a locale whose decimal separator is not ".", and
    // QGuiApplication has just adopted the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    // One program per user: a second start hands over to the running one and ends here, before
    // any window or panel request.
    SingleInstance instance;
    if (!instance.claim()) return 0;

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::quit, &app, &QGuiApplication::quit);
    QObject::connect(&engine, &QQmlApplicationEngine::exit, &app, &QGuiApplication::exit);
#ifdef Q_OS_WIN
    host::HostWindow hostWindow;
    host::HostWindow::Content content;
    // Closing the host window ends the program, through Qt's loop (it runs the exit handlers).
    content.destroyed = [] { QCoreApplication::quit(); };
    if (!hostWindow.create(host::kInitialTitle, host::kOrigin, host::kSize, content)) {
        if (SUCCEEDED(com)) ::CoUninitialize();
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app,
                     [&hostWindow] { hostWindow.bringToFront(); });
    QTimer::singleShot(0, &engine, [&engine, &hostWindow] { startApp(engine, hostWindow); });
    const int code = app.exec();
    if (SUCCEEDED(com)) ::CoUninitialize();
    return code;
#else
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, bringToFront);
    // Started from inside the event loop so that an early failure can end it with exit(1).
    QTimer::singleShot(0, &engine, [&engine] { startApp(engine); });
    return app.exec();
#endif
}
