#include "shell/entry.h"
#include "core/log.h"

#include "shell/app_exit.h"
#include "shell/boot.h"
#include "shell/notifications.h"
#include "shell/updater.h"

#include "core/rede.h"
#include "services/brand.h"
#include "services/favorites.h"
#include "services/som.h"
#include "services/theme.h"
#include "services/track_language.h"
#include "services/win_titulo.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <chrono>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace {
// Set by run() when the updating screen was shown in place of the application.
bool s_updatePending = false;
} // namespace

void Entry::prepareEngine(QQmlEngine& engine) {
    // The style is process-wide and can only be chosen before the first Controls import.
    if (QQuickStyle::name() != QLatin1String("Material")) QQuickStyle::setStyle(QStringLiteral("Material"));
    // QML images and QML-made requests go through the same factory as the panel client, so
    // they share its TLS trust. The engine does not own the factory.
    // Where the module `Teluma` lives, so `import Teluma` works from any file (Qt 6.4 does not
    // look there by itself).
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    static RedeImagens factory;
    // Read on a worker while the state and the QML load; the hello's request takes it.
    RedeImagens::installSoon();
    engine.setNetworkAccessManagerFactory(&factory);
    // Qt Quick keeps its decoded images in an internal cache that has no public limits, so
    // kImagensMax and kBytesImagensMax cannot be applied to it here.
}

QVariantMap Entry::initialProperties(const WindowSetup& window, const QString& shownScreen) {
    return {
        {QStringLiteral("title"), window.titulo},
        {QStringLiteral("x"), window.geometry.x()},
        {QStringLiteral("y"), window.geometry.y()},
        {QStringLiteral("width"), window.geometry.width()},
        {QStringLiteral("height"), window.geometry.height()},
        {QStringLiteral("shownScreen"), shownScreen},
    };
}

QCoro::Task<void> Entry::loadState() {
    co_await Fx::initFromSystem();
    // The saved branding follows the system accent so that a brand accent wins before the
    // first frame.
    Brand::carregar();
    co_await Favorites::load();
    UltimoCanal::carregar();
    Som::carregar();
    TrackLanguage::load();
    co_await ContentNotifications::init();
}

QCoro::Task<QQuickWindow*> Entry::run(QQmlApplicationEngine& engine, WindowSetup window) {
    prepareEngine(engine);
    qCInfo(lcEntry) << "entry started";
    // The media player needs no process-wide start: each player makes its own handle.
    co_await loadState();

    // A downloaded update is handed to its installer before the root application: the updating
    // screen ("atualizacao") fills the window while the installer starts (handOverUpdate, once
    // the window is shown), and the process ends once it has started.
    s_updatePending = Updater::haAtualizacaoPorInstalar();
    const QString shown = s_updatePending ? QStringLiteral("atualizacao") : QStringLiteral("app");
    // The hello goes out now, while the QML loads; the boot screen takes its answer.
    if (!s_updatePending) BootState::connectAhead();
    engine.setInitialProperties(initialProperties(window, shown));
    // The start-up's milestones are info lines (bench/player prints them as a timeline).
    qCInfo(lcEntry) << "local state loaded";
    engine.load(kMain);
    QQuickWindow* w = nullptr;
    const auto roots = engine.rootObjects();
    if (!roots.isEmpty()) w = qobject_cast<QQuickWindow*>(roots.first());
    if (!w) {
        qCWarning(lcEntry) << "the main window could not be created";
        co_return nullptr;
    }
    qCInfo(lcEntry) << "window created";
    AppExit::watch(w);
    WinTitulo::definir(Brand::nameOrTeluma());
    co_return w;
}

QCoro::Task<bool> Entry::handOverUpdate(QQuickWindow* w) {
    if (!s_updatePending) co_return false;
    s_updatePending = false;
    QPointer<QQuickWindow> window(w);
    if (co_await Updater::instalarAgora()) {
        // The updating screen stays a moment, so the user sees why the window goes.
        co_await QCoro::sleepFor(std::chrono::milliseconds(kUpdateExitDelayMs));
        if (AppExit::quit) AppExit::quit();
        co_return true;
    }
    // Not started (no installer, not trusted, or the start failed): the start goes on.
    if (window) window->setProperty("shownScreen", QStringLiteral("app"));
    co_return false;
}

void Entry::showWithFirstFrame(QQuickWindow* w) {
    // A hidden window draws nothing, so it is shown fully transparent and made opaque once
    // its first frame is on screen. Where the window system has no window opacity the first
    // frame still follows the map at once, on the app's own background colour.
    w->setColor(Fx::kBackground);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        w->show(); // nobody looks at these windows, and they have no opacity to set
        return;
    }
    w->setOpacity(0.0);
    // Single-shot where the signal is emitted: frames swapped before the first delivery runs
    // queue nothing more.
    QObject::connect(
        w, &QQuickWindow::frameSwapped, w,
        [w] {
            qCInfo(lcEntry) << "window's first frame";
            w->setOpacity(1.0);
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    w->show();
}
