#include "screens/home_screen.h"
#include "core/log.h"

#include "shell/app_exit.h"
#include "shell/notifications.h"
#include "shell/updater.h"

#include "services/palco.h"

#include "panel/gateway.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>

HomeScreenState::HomeScreenState(QObject* parent) : ScreenState(parent) {
    leave = [] { AppExit::leave(); };
    now = [] { return QDateTime::currentDateTime(); };
    m_beat.setTimerType(Qt::CoarseTimer);
    connect(&m_beat, &QTimer::timeout, this, [this] { bater(); });
    // Precise: a coarse timer may fire up to 5 % late, a few seconds on a minute.
    m_clockTimer.setSingleShot(true);
    m_clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] { refreshClock(); });
    m_conta = Gateway::contaVisivel();
    refreshClock();
}

HomeScreenState::~HomeScreenState() {
    m_beat.stop();
    // Not awaited: the screen is gone, and the panel frees the session on its own when the
    // release is lost.
    Gateway::releaseSession();
}

void HomeScreenState::setPeriodMs(int ms) {
    if (m_periodMs == ms || ms <= 0) return;
    m_periodMs = ms;
    if (m_beat.isActive()) m_beat.start(ms);
    emit periodMsChanged();
}

QString HomeScreenState::accountInitial(const QString& conta) {
    const QString t = conta.trimmed();
    if (t.isEmpty()) return QStringLiteral("•");
    return t.left(1).toUpper();
}

QString HomeScreenState::clockText(const QDateTime& local) {
    static const char16_t* const days[] = {u"Segunda", u"Terça",  u"Quarta", u"Quinta",
                                           u"Sexta",   u"Sábado", u"Domingo"};
    const int d = local.date().dayOfWeek(); // 1 = Monday
    if (d < 1 || d > 7) return QString();
    return QString::fromUtf16(days[d - 1]) + QStringLiteral(" · ") +
           local.time().toString(QStringLiteral("HH:mm"));
}

int HomeScreenState::msToNextMinute(const QDateTime& local) {
    const QTime t = local.time();
    // A little past the boundary, so a timer that fires a few milliseconds early still reads the
    // new minute.
    constexpr int kPastBoundaryMs = 50;
    return 60000 - (t.second() * 1000 + t.msec()) + kPastBoundaryMs;
}

void HomeScreenState::refreshClock() {
    const QDateTime local = now();
    m_clockTimer.start(msToNextMinute(local));
    const QString t = clockText(local);
    if (t == m_clock) return;
    m_clock = t;
    emit clockChanged();
}

void HomeScreenState::refreshAccount() {
    const QString c = Gateway::contaVisivel();
    if (c == m_conta) return;
    m_conta = c;
    emit contaChanged();
}

void HomeScreenState::_desligarPalco() {
    Palco::desligar();
    emit palcoStopped();
}

void HomeScreenState::select(int i) {
    if (i < 0 || i >= kSections) return;
    // Only one stream plays at a time: the live preview stops whenever another section is
    // chosen, even the one already shown. "Direto" itself never restarts it.
    if (i != 0) _desligarPalco();
    refreshClock();
    if (m_section == i) return;
    m_section = i;
    emit sectionChanged();
}

void HomeScreenState::openPage(const QString& page) {
    // The page is pushed only when the application carries it, so that the entry keeps
    // working the day the page is added to the module and does nothing until then.
    if (!Navigator::knows(page)) {
        qCInfo(lcHome) << "page not available yet:" << page;
        return;
    }
    if (navigator()) navigator()->push(page);
}

void HomeScreenState::openSettings() {
    openPage(QStringLiteral("SettingsScreen"));
}

void HomeScreenState::openSearch() {
    openPage(QStringLiteral("SearchScreen"));
}

void HomeScreenState::waitFirstFrame(QQuickWindow* window) {
    // Once per screen, whoever calls: the prompt and the download start a single time.
    if (m_firstFrameAwaited) return;
    m_firstFrameAwaited = true;
    if (!window) {
        QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
        return;
    }
    // frameSwapped comes from the render thread; the queued call brings it back here. The
    // connection is single-shot at the emitting end: a disconnect made in the handler would
    // come too late for the frames swapped while the first delivery still waited in the queue,
    // and each of those would start the prompt's whole catalogue check again.
    connect(window, &QQuickWindow::frameSwapped, this, &HomeScreenState::afterFirstFrame,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void HomeScreenState::afterFirstFrame() {
    qCInfo(lcHome) << "home screen's first frame";
    Updater::descarregarEmSilencio();
    novidades();
}

QCoro::Task<void> HomeScreenState::novidades() {
    QPointer<HomeScreenState> self(this);
    if (!ContentNotifications::loaded) co_await ContentNotifications::refresh();
    if (!self) co_return;
    m_noveltiesWaiting = true;
    announceWhenFree();
}

void HomeScreenState::announceWhenFree() {
    // The session question comes first: the news wait for the first heartbeat's answer, which
    // tells whether it will be asked, and then until it is answered (answerTakeover).
    if (!m_noveltiesWaiting || !m_beatAnswered || m_dialogOpen) return;
    m_noveltiesWaiting = false;
    announceNovelties();
}

void HomeScreenState::announceNovelties() {
    const QList<XtItem> list = ContentNotifications::porAnunciar();
    const int n = int(list.size());
    if (n == 0) return;
    QStringList names;
    for (const XtItem& item : list)
        names.append(item.name);
    ContentNotifications::toastWindows(n, names.mid(0, 3).join(QStringLiteral(" · ")));
    ContentNotifications::markAnnounced();
    m_noveltyTitle = ContentNotifications::title(n);
    m_noveltyNames = names.mid(0, 4);
    m_noveltyMore =
        n > 4 ? QStringLiteral("e mais ") + QString::number(n - 4) + QStringLiteral("…") : QString();
    emit noveltiesArrived();
}

void HomeScreenState::seeNovelties() {
    select(2); // every section but "Direto" stops the preview first
}

void HomeScreenState::iniciarSessao() {
    if (m_beat.isActive()) return; // once per screen
    bater();
    m_beat.start(m_periodMs);
}

void HomeScreenState::setDialogOpen(bool open) {
    if (m_dialogOpen == open) return;
    m_dialogOpen = open;
    emit dialogOpenChanged();
}

QCoro::Task<void> HomeScreenState::renewSession() {
    QPointer<HomeScreenState> self(this);
    co_await Gateway::connect(true); // its answer does not matter here
    if (!self) co_return;
    refreshAccount();
}

QCoro::Task<void> HomeScreenState::bater() {
    QPointer<HomeScreenState> self(this);
    m_counter += 1;
    if (m_counter >= kBeatsPerHello) {
        m_counter = 0;
        renewSession(); // runs beside this beat's heartbeat
    }
    emit counterChanged(m_counter);

    const bool conflict = co_await Gateway::heartbeat();
    if (!self) co_return;
    m_beatAnswered = true;
    // The timer keeps beating while the dialog is open; one dialog is enough.
    if (conflict && !m_dialogOpen) {
        qCInfo(lcHome) << "the account is in use on another device";
        setDialogOpen(true);
    }
    announceWhenFree();
}

QCoro::Task<void> HomeScreenState::takeSession() {
    co_await Gateway::heartbeat(true); // its answer is not looked at
}

void HomeScreenState::answerTakeover(bool useHere) {
    if (!m_dialogOpen) return; // a second click on the closing dialog
    setDialogOpen(false);
    if (useHere) {
        takeSession();
        announceWhenFree();
        return;
    }
    // Leaving: the news stay unannounced for the next start.
    m_noveltiesWaiting = false;
    if (leave) leave();
}
