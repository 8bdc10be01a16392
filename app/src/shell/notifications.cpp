#include "shell/notifications.h"
#include "core/log.h"

#include "core/statefile.h"
#include "model/item_map.h"
#include "panel/gateway.h"
#include "platform.h"
#include "services/qml_faces.h"
#include "shell/session_bus.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <coroutine>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#else
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <qcoro/qcorosignal.h>
#endif

qint64 ContentNotifications::_lastSeen = 0;
qint64 ContentNotifications::_lastAnnounced = 0;
QList<XtItem> ContentNotifications::_fresh;
bool ContentNotifications::loaded = false;
std::function<qint64()> ContentNotifications::clock;

QString ContentNotifications::_file() {
    return statefile::path(QStringLiteral("notif.json"));
}

qint64 ContentNotifications::_now() {
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void ContentNotifications::_save() {
    nlohmann::ordered_json j;
    j["lastSeen"] = _lastSeen;
    j["lastAnnounced"] = _lastAnnounced;
    statefile::write(_file(), QByteArray::fromStdString(j.dump()));
}

QCoro::Task<void> ContentNotifications::init() {
    if (const auto bytes = statefile::read(_file())) {
        const auto j =
            nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
        if (!j.is_discarded() && j.is_object()) {
            // Only whole numbers count; anything else leaves the value unset.
            if (const auto it = j.find("lastSeen"); it != j.end() && it->is_number_integer())
                _lastSeen = it->get<qint64>();
            if (const auto it = j.find("lastAnnounced"); it != j.end() && it->is_number_integer())
                _lastAnnounced = it->get<qint64>();
        }
    }
    // A mark in the future (left by a date the panel once sent in milliseconds) would hide every
    // addition until that time: it goes back to now, so what comes next is announced again.
    const qint64 now = _now();
    for (qint64* mark : {&_lastSeen, &_lastAnnounced}) {
        if (*mark > now + kFutureSlack) {
            *mark = now;
            _save();
        }
    }
    if (_lastSeen == 0) {
        _lastSeen = _now() - kFirstRunWindow;
        _save();
    }
    if (_lastAnnounced == 0) {
        _lastAnnounced = _lastSeen;
        _save();
    }
    co_return;
}

namespace {
// The refresh in flight, if any. The start-up, the bell and the prompt each ask for one, often
// within the same second; each would fetch both whole catalogues (tens of megabytes apiece on a
// big panel) to reach the same answer, so a refresh asked for while one runs waits for that one
// instead. Its result is what a second refresh would have replaced it with a moment later.
bool g_refreshing = false;
// Bumped by reset(): a refresh still running from before it neither applies its result nor
// wakes those who joined a later one.
int g_generation = 0;
std::vector<std::coroutine_handle<>> g_joined;

struct JoinRunning {
    bool await_ready() const noexcept { return !g_refreshing; }
    void await_suspend(std::coroutine_handle<> h) { g_joined.push_back(h); }
    void await_resume() const noexcept {}
};

// At once, as the refresh ends: a resume left to the event loop could be the last thing a
// program queues, never run, and its frame then lost.
void wakeJoined() {
    for (std::coroutine_handle<> h : std::exchange(g_joined, {}))
        h.resume();
}
} // namespace

QCoro::Task<void> ContentNotifications::refresh() {
    if (g_refreshing) {
        co_await JoinRunning{};
        co_return;
    }
    g_refreshing = true;
    const int generation = g_generation;
    // Both catalogues at once; a failed one counts as empty.
    auto moviesTask = Gateway::items(QStringLiteral("movie"), QStringLiteral("*"));
    auto seriesTask = Gateway::items(QStringLiteral("series"), QStringLiteral("*"));
    const auto movies = co_await std::move(moviesTask);
    const auto series = co_await std::move(seriesTask);
    if (generation != g_generation) co_return; // reset meanwhile (tests)
    const qint64 future = _now() + kFutureSlack;
    QList<XtItem> fresh;
    for (const auto* list : {&movies, &series}) {
        if (!list->isOk()) continue;
        for (const XtItem& item : *list->value)
            // A date beyond tomorrow is a panel's mistake: were it kept, the marks would move
            // past every real addition to come and nothing would be announced again.
            if (item.added > 0 && item.added > _lastSeen && item.added <= future) fresh.append(item);
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const XtItem& a, const XtItem& b) { return a.added > b.added; });
    if (fresh.size() > kMaxFresh) fresh.resize(kMaxFresh);
    _fresh = std::move(fresh);
    loaded = true;
    g_refreshing = false;
    wakeJoined();
    ContentNotificationsQml::notifyAll();
}

// Moves no mark, so the same items come back until markAnnounced runs or the fresh list changes.
QList<XtItem> ContentNotifications::porAnunciar() {
    QList<XtItem> out;
    for (const XtItem& item : _fresh)
        if (item.added > _lastAnnounced) out.append(item);
    return out;
}

void ContentNotifications::markAnnounced() {
    // Starting from the current mark keeps it from moving back. With the mark at 200 and items at
    // 150 and 260 it becomes 260; with nothing above 200 the file is not written.
    qint64 newest = _lastAnnounced;
    for (const XtItem& item : _fresh)
        newest = std::max(newest, item.added);
    if (newest == _lastAnnounced) return;
    _lastAnnounced = newest;
    _save();
}

void ContentNotifications::markSeen() {
    _lastSeen = _now();
    // This leaves porAnunciar with nothing to return either, although the announced mark stays
    // where it was.
    _fresh.clear();
    _save();
    ContentNotificationsQml::notifyAll();
}

QString ContentNotifications::title(int count) {
    return count == 1 ? QStringLiteral("Chegou 1 novidade")
                      : QStringLiteral("Chegaram ") + QString::number(count) + QStringLiteral(" novidades");
}

QString ContentNotifications::esc(const QString& text) {
    return QString::fromStdString(platform::toastSafe(text.toStdString()));
}

QCoro::Task<void> ContentNotifications::toastWindows(int count, QString body) {
    if (count <= 0) co_return;
    const QString heading = title(count);
    if (body.isEmpty()) body = QStringLiteral("Filmes e series novos no catalogo.");
#ifdef Q_OS_WIN
    // PowerShell takes a moment and is waited for: off the UI thread. toastScript makes the
    // texts inert inside the script.
    QFuture<bool> running = QtConcurrent::run(
        [t = heading.toStdString(), b = body.toStdString()] { return platform::showToast(t, b); });
    const bool shown = co_await running;
    if (!shown) qCWarning(lcNotifications) << "the toast could not be shown";
#else
    // The desktop's notification service. Its body may be read as markup, and names from the
    // panel are plain text, so they are escaped whenever the service says it reads markup.
    const auto session = sessionbus::connection();
    if (!session) {
        qCWarning(lcNotifications) << "no session bus: the notification is not shown";
        co_return;
    }
    QDBusConnection bus = *session;
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    QDBusPendingCallWatcher caps(bus.asyncCall(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities")), 5000));
    co_await qCoro(&caps, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QStringList> capsReply = caps;
    const bool markup = capsReply.isValid() && capsReply.value().contains(QStringLiteral("body-markup"));
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    notify << QStringLiteral("Teluma") << quint32(0) << QString() << heading
           << (markup ? body.toHtmlEscaped() : body) << QStringList() << QVariantMap() << qint32(-1);
    QDBusPendingCallWatcher sent(bus.asyncCall(notify, 5000));
    co_await qCoro(&sent, &QDBusPendingCallWatcher::finished);
    if (sent.isError())
        qCWarning(lcNotifications) << "the notification was not shown:" << sent.error().message();
#endif
}

void ContentNotifications::reset() {
    ++g_generation;
    g_refreshing = false;
    wakeJoined(); // they find nothing loaded and end
    _lastSeen = 0;
    _lastAnnounced = 0;
    _fresh.clear();
    loaded = false;
    clock = nullptr;
    ContentNotificationsQml::notifyAll();
}

ContentNotificationsQml::ContentNotificationsQml(QObject* parent) : QObject(parent) {
    QmlFaces<ContentNotificationsQml>::add(this);
}

ContentNotificationsQml::~ContentNotificationsQml() {
    QmlFaces<ContentNotificationsQml>::remove(this);
}

QVariantList ContentNotificationsQml::items() const {
    QVariantList out;
    for (const XtItem& item : ContentNotifications::items())
        out.append(items::toMap(item));
    return out;
}

void ContentNotificationsQml::notifyAll() {
    QmlFaces<ContentNotificationsQml>::emitAll(&ContentNotificationsQml::changed);
}
