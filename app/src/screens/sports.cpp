#include "screens/sports.h"

#include "core/config.h"
#include "panel/gateway.h"
#include "core/json.h"
#include "core/rede.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDesporto, "teluma.desporto")

namespace {
const JNode* membro(const JNode& o, QStringView chave, JNode::Type tipo) {
    const JNode* n = o.get(chave);
    return n && n->type == tipo ? n : nullptr;
}

QString texto(const JNode& o, QStringView chave) {
    const JNode* n = membro(o, chave, JNode::String);
    return n ? n->text : QString();
}

Equipa equipaDe(const JNode* o) {
    Equipa e;
    if (!o) return e;
    e.nome = texto(*o, u"short");
    if (e.nome.isEmpty()) e.nome = texto(*o, u"name");
    e.emblema = texto(*o, u"crest").trimmed();
    return e;
}

std::optional<QString> presente(const JNode* n) {
    if (!n || n->isNull()) return std::nullopt;
    return n->text;
}

QString placar(const Jogo& j) {
    if (!j.golosCasa || !j.golosFora) return QString();
    return *j.golosCasa + QStringLiteral(" – ") + *j.golosFora;
}

const char* nomeEstado(Jogo::Estado e) {
    switch (e) {
    case Jogo::Estado::AoVivo:
        return "live";
    case Jogo::Estado::Terminado:
        return "finished";
    case Jogo::Estado::Agendado:
        break;
    }
    return "scheduled";
}
} // namespace

namespace desporto {

Jogo::Estado estadoDe(const QString& status) {
    const QString s = status.toUpper();
    if (s == u"IN_PLAY" || s == u"LIVE" || s == u"PAUSED" || s == u"HALFTIME") return Jogo::Estado::AoVivo;
    if (s == u"FINISHED" || s == u"FT" || s == u"AET" || s == u"PEN") return Jogo::Estado::Terminado;
    return Jogo::Estado::Agendado;
}

Jogo jogoDe(const JNode& o) {
    Jogo j;
    j.estado = estadoDe(texto(o, u"status"));
    j.casa = equipaDe(membro(o, u"home", JNode::Object));
    j.fora = equipaDe(membro(o, u"away", JNode::Object));
    if (const JNode* s = membro(o, u"score", JNode::Object)) {
        j.golosCasa = presente(s->get(u"h"));
        j.golosFora = presente(s->get(u"a"));
    }
    if (const JNode* chs = membro(o, u"chs", JNode::Array))
        for (const JNode& c : chs->items)
            if (c.type == JNode::String) j.canais.append(c.text);
    j.comp = texto(o, u"comp");
    j.minuto = presente(o.get(u"minute"));
    j.utc = texto(o, u"utc").trimmed();
    return j;
}

std::optional<QList<Jogo>> decodificar(const QByteArray& utf8) {
    const std::optional<JNode> raiz = parseJson(utf8);
    if (!raiz || !raiz->isObject()) return std::nullopt;
    const JNode* lista = raiz->get(u"jogos");
    if (!lista || !lista->isArray()) return std::nullopt;
    QList<Jogo> jogos;
    jogos.reserve(static_cast<qsizetype>(lista->items.size()));
    for (const JNode& item : lista->items)
        if (item.isObject()) jogos.append(jogoDe(item));
    return jogos;
}

QString quando(const Jogo& j, const QDateTime& agora) {
    switch (j.estado) {
    case Jogo::Estado::AoVivo:
        if (!j.minuto) return QStringLiteral("A JOGAR");
        return QStringLiteral("A JOGAR · ") + *j.minuto + QLatin1Char('\'');
    case Jogo::Estado::Terminado:
        return QStringLiteral("TERMINADO");
    case Jogo::Estado::Agendado:
        break;
    }
    QString s = j.utc;
    // Some panels write a space where ISO 8601 has the "T".
    if (s.size() > 10 && s.at(10) == QLatin1Char(' ')) s[10] = QLatin1Char('T');
    QDateTime inicio = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!inicio.isValid()) return QString();
    inicio = inicio.toLocalTime();
    const QString hora = inicio.time().toString(QStringLiteral("HH:mm"));
    if (inicio.date() == agora.toLocalTime().date()) return QStringLiteral("Hoje ") + hora;
    return QStringLiteral("%1/%2 %3").arg(inicio.date().day()).arg(inicio.date().month()).arg(hora);
}

QStringList competicoes(const QList<Jogo>& jogos) {
    QStringList r;
    for (const Jogo& j : jogos)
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
    const Jogo& j = m_jogos.at(index.row());
    switch (role) {
    case EstadoRole:
        return QString::fromLatin1(nomeEstado(j.estado));
    case QuandoRole:
        return m_quando.at(index.row());
    case CompRole:
        return j.comp;
    case CasaNomeRole:
        return j.casa.nome;
    case CasaEmblemaRole:
        return j.casa.emblema;
    case ForaNomeRole:
        return j.fora.nome;
    case ForaEmblemaRole:
        return j.fora.emblema;
    case PlacarRole:
        return placar(j);
    case CanaisRole:
        return j.canais.join(QStringLiteral(" · "));
    default:
        return {};
    }
}

QHash<int, QByteArray> SportsModel::roleNames() const {
    return {
        {EstadoRole, "estado"},           {QuandoRole, "quando"},           {CompRole, "comp"},
        {CasaNomeRole, "casaNome"},       {CasaEmblemaRole, "casaEmblema"}, {ForaNomeRole, "foraNome"},
        {ForaEmblemaRole, "foraEmblema"}, {PlacarRole, "placar"},           {CanaisRole, "canais"},
    };
}

void SportsModel::definir(QList<Jogo> jogos, const QDateTime& agora) {
    QStringList quando;
    quando.reserve(jogos.size());
    for (const Jogo& j : jogos)
        quando.append(desporto::quando(j, agora));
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
    agora = [] { return QDateTime::currentDateTime(); };
    m_refrescar.setTimerType(Qt::CoarseTimer);
    connect(&m_refrescar, &QTimer::timeout, this, [this] { _load(true); });
}

void SportsState::setPeriodoMs(int ms) {
    if (m_periodoMs == ms || ms <= 0) return;
    m_periodoMs = ms;
    if (m_refrescar.isActive()) m_refrescar.start(ms);
    emit periodoMsChanged();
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
    mostrar();
}

void SportsState::mostrar() {
    QList<Jogo> vistos;
    for (const Jogo& j : m_jogos)
        if (m_competicao.isEmpty() || j.comp == m_competicao) vistos.append(j);
    m_lista.definir(std::move(vistos), agora());
    emit jogosChanged();
}

void SportsState::iniciar() {
    if (m_refrescar.isActive()) return; // once per section
    _load(false);
    m_refrescar.start(m_periodoMs);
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
    req.timeoutMs = m_prazoMs;
    const HttpResponse r = co_await RedeImagens::send(req);
    if (!self) co_return; // the home screen is gone

    QString falha;
    if (!r.transportOk()) {
        falha = r.error;
    } else if (r.status != 200) {
        falha = QStringLiteral("HTTP ") + QString::number(r.status);
    } else if (auto jogos = desporto::decodificar(bodyAsUtf8(r.body, r.contentType))) {
        m_jogos = std::move(*jogos);
        m_competicoes = desporto::competicoes(m_jogos);
        mostrar();
        setACarregar(false);
        setErro(std::nullopt);
        co_return;
    } else {
        falha = kInesperada;
    }
    qCWarning(lcDesporto) << "matches not loaded:" << falha << (silencioso ? "(silent)" : "");
    setACarregar(false);
    // A silent refresh never puts an error in place of the cards.
    if (!silencioso) setErro(falha);
}
