/*
 * Loads the matches through Gateway, keeps the full list in SportsState and passes the part that
 * fits the competition filter to SportsModel, which prepares a time line per card. A load and a
 * change of filter both end in show(), so the rows always come from the last successful load. A
 * coarse timer repeats the load silently: it raises no loading flag and reports a failure only in
 * the log. The setters emit only on a real change.
 */
#include "screens/sports.h"
#include "core/log.h"

#include "panel/gateway.h"

#include <QPointer>

namespace {
QString score(const Match& j) {
    // Both goals are needed; with only one known the score is empty, not half filled.
    if (!j.goalsHome || !j.goalsAway) return QString();
    return *j.goalsHome + QStringLiteral(" – ") + *j.goalsAway;
}

const char* stateName(Match::State e) {
    switch (e) {
    case Match::State::Live:
        return "live";
    case Match::State::Finished:
        return "finished";
    case Match::State::Scheduled:
        break;
    }
    return "scheduled";
}
} // namespace

namespace sports {

// Live and finished matches are described by their state alone; the kick-off time is parsed only
// for scheduled ones. A live match at minute 37 gives "A JOGAR · 37'".
QString quando(const Match& j, const QDateTime& now) {
    switch (j.status) {
    case Match::State::Live:
        if (!j.minute) return QStringLiteral("A JOGAR");
        return QStringLiteral("A JOGAR · ") + *j.minute + QLatin1Char('\'');
    case Match::State::Finished:
        return QStringLiteral("TERMINADO");
    case Match::State::Scheduled:
        break;
    }
    QString s = j.utc;
    // Some panels write a space where ISO 8601 has the "T".
    if (s.size() > 10 && s.at(10) == QLatin1Char(' ')) s[10] = QLatin1Char('T');
    QDateTime start = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!start.isValid()) return QString();
    start = start.toLocalTime();
    const QString hour = start.time().toString(QStringLiteral("HH:mm"));
    // Both dates are compared in local time, since a late UTC kick-off can fall on the next local
    // day. Other days are written without padding: 7 March at 20:45 gives "7/3 20:45".
    if (start.date() == now.toLocalTime().date()) return QStringLiteral("Hoje ") + hour;
    return QStringLiteral("%1/%2 %3").arg(start.date().day()).arg(start.date().month()).arg(hour);
}

QStringList competitions(const QList<Match>& jogos) {
    QStringList r;
    for (const Match& j : jogos)
        if (!j.comp.isEmpty() && !r.contains(j.comp)) r.append(j.comp);
    return r;
}

} // namespace sports

// ---- Model ----

int SportsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_jogos.size());
}

QVariant SportsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Match& j = m_jogos.at(index.row());
    switch (role) {
    case StateRole:
        return QString::fromLatin1(stateName(j.status));
    case WhenRole:
        // Taken from the text prepared in setItems, so it changes only when the rows are set
        // again, not as the clock moves on.
        return m_quando.at(index.row());
    case CompRole:
        return j.comp;
    case HomeNameRole:
        return j.home.nome;
    case HomeEmblemRole:
        return j.home.emblema;
    case AwayNameRole:
        return j.away.nome;
    case AwayEmblemRole:
        return j.away.emblema;
    case ScoreRole:
        return score(j);
    case ChannelsRole:
        return j.channels.join(QStringLiteral(" · "));
    default:
        return {};
    }
}

QHash<int, QByteArray> SportsModel::roleNames() const {
    return {
        {StateRole, "status"},          {WhenRole, "timeLine"},         {CompRole, "competition"},
        {HomeNameRole, "homeName"},     {HomeEmblemRole, "homeEmblem"}, {AwayNameRole, "awayName"},
        {AwayEmblemRole, "awayEmblem"}, {ScoreRole, "score"},           {ChannelsRole, "channels"},
    };
}

// m_jogos and m_quando are parallel lists and must be replaced together, because data() reads both
// with the same row number.
void SportsModel::setItems(QList<Match> jogos, const QDateTime& now) {
    QStringList quando;
    quando.reserve(jogos.size());
    for (const Match& j : jogos)
        quando.append(sports::quando(j, now));
    if (jogos.size() == m_jogos.size()) {
        m_jogos = std::move(jogos);
        m_quando = std::move(quando);
        // Going from 5 rows to 5 refreshes them in place, while 5 to 4 takes the reset below. With
        // no rows there is no valid index to report, so nothing is emitted.
        if (!m_jogos.isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_jogos = std::move(jogos);
    m_quando = std::move(quando);
    endResetModel();
}

// ---- State ----

SportsState::SportsState(QObject* parent) : QObject(parent) {
    now = [] { return QDateTime::currentDateTime(); };
    m_refresh.setTimerType(Qt::CoarseTimer);
    connect(&m_refresh, &QTimer::timeout, this, [this] { load(true); });
}

void SportsState::setPeriodMs(int ms) {
    if (m_periodMs == ms || ms <= 0) return;
    m_periodMs = ms;
    // Only a running timer is restarted. Starting it before launch() would make launch() take the
    // section for already launched and skip the first load.
    if (m_refresh.isActive()) m_refresh.start(ms);
    emit periodMsChanged();
}

void SportsState::setACarregar(bool v) {
    if (m_aCarregar == v) return;
    m_aCarregar = v;
    emit aCarregarChanged();
}

void SportsState::setErro(std::optional<QString> e) {
    if (m_erro == e) return;
    m_erro = std::move(e);
    emit erroChanged();
}

void SportsState::setCompeticao(const QString& c) {
    if (m_competicao == c) return;
    m_competicao = c;
    emit competicaoChanged();
    show();
}

void SportsState::show() {
    QList<Match> seen;
    // An empty filter lets every match through; otherwise the name must be equal, case included.
    for (const Match& j : m_jogos)
        if (m_competicao.isEmpty() || j.comp == m_competicao) seen.append(j);
    m_list.setItems(std::move(seen), now());
    // Emitted after the model is filled, because `count` is read from the model and is announced
    // by this signal.
    emit jogosChanged();
}

void SportsState::launch() {
    // The running timer doubles as the mark that the section was launched.
    if (m_refresh.isActive()) return; // once per section
    load(false);
    m_refresh.start(m_periodMs);
}

// A visible load shows the loading state and clears the old error before asking; a silent one
// leaves both alone until the answer is in.
QCoro::Task<void> SportsState::load(bool silencioso) {
    QPointer<SportsState> self(this);
    if (!silencioso) {
        setACarregar(true);
        setErro(std::nullopt);
    }
    Result<QList<Match>> r = co_await Gateway::sports();
    if (!self) co_return; // the home screen is gone

    if (r.isOk()) {
        m_jogos = std::move(*r.value);
        // Set before show(), whose jogosChanged also announces the competitions.
        m_competitions = sports::competitions(m_jogos);
        show();
        setACarregar(false);
        // A successful silent refresh therefore also removes an error left by an earlier visible
        // load.
        setErro(std::nullopt);
        co_return;
    }
    const QString failure = r.error;
    qCWarning(lcSports) << "matches not loaded:" << failure << (silencioso ? "(silent)" : "");
    // On failure m_jogos is not touched, so the matches loaded before remain.
    setACarregar(false);
    // A silent refresh never puts an error in place of the cards.
    if (!silencioso) setErro(failure);
}
