#include "screens/sports.h"

#include "core/config.h"
#include "panel/gateway.h"
#include "core/json.h"
#include "core/rede.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSports, "teluma.desporto")

namespace {
const JNode* member(const JNode& o, QStringView key, JNode::Type kind) {
    const JNode* n = o.get(key);
    return n && n->type == kind ? n : nullptr;
}

QString texto(const JNode& o, QStringView key) {
    const JNode* n = member(o, key, JNode::String);
    return n ? n->text : QString();
}

Equipa teamOf(const JNode* o) {
    Equipa e;
    if (!o) return e;
    e.nome = texto(*o, u"short");
    if (e.nome.isEmpty()) e.nome = texto(*o, u"name");
    e.emblema = texto(*o, u"crest").trimmed();
    return e;
}

std::optional<QString> present(const JNode* n) {
    if (!n || n->isNull()) return std::nullopt;
    return n->text;
}

QString score(const Match& j) {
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

Match::State stateOf(const QString& status) {
    const QString s = status.toUpper();
    if (s == u"IN_PLAY" || s == u"LIVE" || s == u"PAUSED" || s == u"HALFTIME") return Match::State::Live;
    if (s == u"FINISHED" || s == u"FT" || s == u"AET" || s == u"PEN") return Match::State::Finished;
    return Match::State::Scheduled;
}

Match matchOf(const JNode& o) {
    Match j;
    j.status = stateOf(texto(o, u"status"));
    j.home = teamOf(member(o, u"home", JNode::Object));
    j.away = teamOf(member(o, u"away", JNode::Object));
    if (const JNode* s = member(o, u"score", JNode::Object)) {
        j.goalsHome = present(s->get(u"h"));
        j.goalsAway = present(s->get(u"a"));
    }
    if (const JNode* chs = member(o, u"chs", JNode::Array))
        for (const JNode& c : chs->items)
            if (c.type == JNode::String) j.channels.append(c.text);
    j.comp = texto(o, u"comp");
    j.minute = present(o.get(u"minute"));
    j.utc = texto(o, u"utc").trimmed();
    return j;
}

std::optional<QList<Match>> decodificar(const QByteArray& utf8) {
    const std::optional<JNode> root = parseJson(utf8);
    if (!root || !root->isObject()) return std::nullopt;
    const JNode* list = root->get(u"jogos");
    if (!list || !list->isArray()) return std::nullopt;
    QList<Match> jogos;
    jogos.reserve(static_cast<qsizetype>(list->items.size()));
    for (const JNode& item : list->items)
        if (item.isObject()) jogos.append(matchOf(item));
    return jogos;
}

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
    if (start.date() == now.toLocalTime().date()) return QStringLiteral("Hoje ") + hour;
    return QStringLiteral("%1/%2 %3").arg(start.date().day()).arg(start.date().month()).arg(hour);
}

QStringList competitions(const QList<Match>& jogos) {
    QStringList r;
    for (const Match& j : jogos)
        if (!j.comp.isEmpty() && !r.contains(j.comp)) r.append(j.comp);
    return r;
}

} // namespace desporto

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
        {StateRole, "status"},           {WhenRole, "quando"},           {CompRole, "comp"},
        {HomeNameRole, "homeName"},       {HomeEmblemRole, "homeEmblem"}, {AwayNameRole, "awayName"},
        {AwayEmblemRole, "awayEmblem"}, {ScoreRole, "score"},           {ChannelsRole, "channels"},
    };
}

void SportsModel::definir(QList<Match> jogos, const QDateTime& now) {
    QStringList quando;
    quando.reserve(jogos.size());
    for (const Match& j : jogos)
        quando.append(sports::quando(j, now));
    if (jogos.size() == m_jogos.size()) {
        m_jogos = std::move(jogos);
        m_quando = std::move(quando);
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
    connect(&m_refresh, &QTimer::timeout, this, [this] { _load(true); });
}

void SportsState::setPeriodMs(int ms) {
    if (m_periodMs == ms || ms <= 0) return;
    m_periodMs = ms;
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
    for (const Match& j : m_jogos)
        if (m_competicao.isEmpty() || j.comp == m_competicao) seen.append(j);
    m_list.definir(std::move(seen), now());
    emit jogosChanged();
}

void SportsState::launch() {
    if (m_refresh.isActive()) return; // once per section
    _load(false);
    m_refresh.start(m_periodMs);
}

QCoro::Task<void> SportsState::_load(bool silencioso) {
    QPointer<SportsState> self(this);
    if (!silencioso) {
        setACarregar(true);
        setErro(std::nullopt);
    }
    const QString serial = co_await Gateway::deviceSn();
    if (!self) co_return;
    HttpRequest req;
    req.url = QUrl::fromEncoded(Config::get().panelUrl.toUtf8() + "/api/v1/sports?sn=" + formEncode(serial));
    req.headers = {{"X-Api-Key", Config::get().apiKey.toUtf8()}};
    req.timeoutMs = m_deadlineMs;
    const HttpResponse r = co_await RedeImagens::send(req);
    if (!self) co_return; // the home screen is gone

    QString failure;
    if (!r.transportOk()) {
        failure = r.error;
    } else if (r.status != 200) {
        failure = QStringLiteral("HTTP ") + QString::number(r.status);
    } else if (auto jogos = sports::decodificar(bodyAsUtf8(r.body, r.contentType))) {
        m_jogos = std::move(*jogos);
        m_competitions = sports::competitions(m_jogos);
        show();
        setACarregar(false);
        setErro(std::nullopt);
        co_return;
    } else {
        failure = kUnexpected;
    }
    qCWarning(lcSports) << "matches not loaded:" << failure << (silencioso ? "(silent)" : "");
    setACarregar(false);
    // A silent refresh never puts an error in place of the cards.
    if (!silencioso) setErro(failure);
}
