#include "services/win_titulo.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#ifdef Q_OS_WIN
#include "platform.h"
#endif

namespace {
void timer(int ms, std::function<void()> f) {
    // Parented to the application so a pending retry dies with it instead of firing late.
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f));
}

WinTitulo::Scheduler& scheduler() {
    static WinTitulo::Scheduler a = timer;
    return a;
}
} // namespace

void WinTitulo::setScheduler(Scheduler a) {
    scheduler() = a ? std::move(a) : Scheduler(timer);
}
void WinTitulo::reset() {
    scheduler() = timer;
}

void WinTitulo::definir(const QString& title) {
    if (title.trimmed().isEmpty()) return;
    _tentar(title, 0);
}

void WinTitulo::_tentar(const QString& title, int attempt) {
    if (_escrever(title)) return;
    if (attempt >= static_cast<int>(kDelays.size())) return; // give up quietly
    scheduler()(kDelays[attempt], [title, attempt] { _tentar(title, attempt + 1); });
}

QWindow* WinTitulo::_window() {
    // The title only exists in a GUI program; a console host (tools, most tests) runs a plain
    // QCoreApplication, which qGuiApp would wrongly cast.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    // Only windows of this process are listed here, so a second copy of the program is
    // never touched.
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (qobject_cast<QQuickWindow*>(w) && w->objectName() == kMainWindow) return w;
    }
    return nullptr;
}

bool WinTitulo::_escrever(const QString& title) {
#ifdef Q_OS_WIN
    // The visible window is the host's native one, of class RUNNER_WIN32_WINDOW; the Qt window
    // is its child and its title is never shown.
    return platform::setOwnWindowTitle("RUNNER_WIN32_WINDOW", title.toStdString());
#else
    QWindow* w = _window();
    if (!w) return false;
    w->setTitle(title);
    return true;
#endif
}
