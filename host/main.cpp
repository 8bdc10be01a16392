// teluma_pc: the program the user starts. It owns the main window and the QML engine for the
// whole process and runs the event loop; everything else lives in the `app` library.
#include "shell/entry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {
QCoro::Task<void> startApp(QQmlApplicationEngine& engine) {
    QQuickWindow* window = co_await Entry::run(engine, Entry::WindowSetup{});
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    Entry::showWithFirstFrame(window);
}
} // namespace

int main(int argc, char** argv) {
    // The video player renders through OpenGL; the choice must be made before any window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a locale whose decimal separator is not ".", and
    // QGuiApplication has just adopted the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::quit, &app, &QGuiApplication::quit);
    QObject::connect(&engine, &QQmlApplicationEngine::exit, &app, &QGuiApplication::exit);
    // Started from inside the event loop so that an early failure can end it with exit(1).
    QTimer::singleShot(0, &engine, [&engine] { startApp(engine); });
    return app.exec();
}
