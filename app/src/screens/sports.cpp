#include "screens/sports.h"

#include "panel/gateway.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDesporto, "teluma.desporto")

namespace {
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
    Result<QList<Jogo>> r = co_await Gateway::sports();
    if (!self) co_return; // the home screen is gone

    if (r.isOk()) {
        m_jogos = std::move(*r.value);
        m_competicoes = desporto::competicoes(m_jogos);
        mostrar();
        setACarregar(false);
        setErro(std::nullopt);
        co_return;
    }
    const QString falha = r.error;
    qCWarning(lcDesporto) << "matches not loaded:" << falha << (silencioso ? "(silent)" : "");
    setACarregar(false);
    // A silent refresh never puts an error in place of the cards.
    if (!silencioso) setErro(falha);
}
