#include "shell/app_exit.h"
#include "core/log.h"

#include "panel/gateway.h"
#include "shell/updater.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

namespace {
bool s_leaving = false;

std::function<void()> defaultQuit() {
    return [] { QCoreApplication::exit(0); };
}

// Catches the window's close and leaves instead, so that the window disappears at once while
// the release still goes out from a running event loop.
class CloseWatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            AppExit::leave();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QCoro::Task<void> releaseAndQuit() {
    // A downloaded installer starts now, while the window is already gone; it replaces this
    // program and starts the new version itself.
    co_await Updater::aoSair();
    // Bounded: a panel that does not answer must not keep the process alive.
    co_await Gateway::releaseSession(AppExit::kReleaseWaitMs);
    // Nothing more goes out for this session (the home screen's own release on disposal).
    Gateway::token.reset();
    qCInfo(lcExit) << "session released; leaving";
    if (AppExit::quit) AppExit::quit();
}
} // namespace

std::function<void()> AppExit::quit = defaultQuit();

void AppExit::leave() {
    if (s_leaving) return;
    s_leaving = true;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        w->hide();
    releaseAndQuit();
}

bool AppExit::leaving() {
    return s_leaving;
}

void AppExit::watch(QQuickWindow* window) {
    if (window) window->installEventFilter(new CloseWatcher(window));
}

void AppExit::reset() {
    s_leaving = false;
    quit = defaultQuit();
}
