#include "screens/direto.h"

#include "services/favorites.h"
#include "panel/gateway.h"
#include "model/item_map.h"
#include "services/som.h"

#include <algorithm>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcDireto, "teluma.direto")

namespace direto {

Programacao programacao(const QList<EpgEntry>& dia) {
    Programacao p;
    const auto agora = std::find_if(dia.begin(), dia.end(), [](const EpgEntry& e) { return e.nowPlaying; });
    if (agora == dia.end()) {
        // Without a programme marked as playing there is nothing to call "next".
        if (!dia.isEmpty()) p.atual = dia.first();
        return p;
    }
    p.atual = *agora;
    for (auto it = agora + 1; it != dia.end() && p.seguintes.size() < 3; ++it)
        p.seguintes.append(*it);
    return p;
}

QString infoDe(const std::optional<NowNext>& agora) {
    if (!agora) return QStringLiteral("A carregar…");
    if (!agora->now || agora->now->title.isEmpty()) return QStringLiteral("Sem informação");
    return agora->now->title;
}

} // namespace direto

namespace {
QVariantMap entradaQml(const EpgEntry& e) {
    return {
        {QStringLiteral("start"), e.start},
        {QStringLiteral("end"), e.end},
        {QStringLiteral("title"), e.title},
        {QStringLiteral("description"), e.description},
        {QStringLiteral("progresso"), e.progress()},
    };
}
} // namespace

QTimer* relogioProgresso() {
    static QPointer<QTimer> t;
    if (!t) {
        t = new QTimer(qApp);
        t->setInterval(30000);
        t->setTimerType(Qt::VeryCoarseTimer);
        t->start();
    }
    return t;
}

// ---- Rows ----

ChannelRowState::ChannelRowState(QObject* parent) : QObject(parent) {
    connect(relogioProgresso(), &QTimer::timeout, this, [this] {
        if (m_agora && m_agora->now) emit agoraChanged();
    });
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_canais.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const XtItem& c = m_canais.at(index.row());
    switch (role) {
    case IdRole:
        return c.id;
    case NameRole:
        return c.name;
    case IconRole:
        return c.icon.value_or(QString());
    case ItemRole:
        return itens::paraQml(c);
    default:
        return {};
    }
}

int ChannelListModel::linhaDe(const QString& id) const {
    for (qsizetype i = 0; i < m_canais.size(); ++i)
        if (m_canais[i].id == id) return int(i);
    return -1;
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{IdRole, "canalId"}, {NameRole, "nome"}, {IconRole, "icone"}, {ItemRole, "canal"}};
}

void ChannelListModel::definir(QList<XtItem> canais) {
    if (canais == m_canais) return;
    beginResetModel();
    m_canais = std::move(canais);
    endResetModel();
}

void ChannelRowState::setCanalId(const QString& id) {
    if (m_canalId == id) return;
    m_canalId = id;
    emit canalIdChanged();
    const bool tinha = m_agora.has_value();
    m_agora.reset();
    if (tinha) emit agoraChanged();
    if (!id.isEmpty()) pedir(id);
}

QString ChannelRowState::inicio() const {
    return m_agora && m_agora->now ? m_agora->now->start : QString();
}

double ChannelRowState::progresso() const {
    return m_agora && m_agora->now ? m_agora->now->progress() : 0.0;
}

QCoro::Task<void> ChannelRowState::pedir(QString id) {
    QPointer<ChannelRowState> self(this);
    NowNext r = co_await Gateway::nowNext(id);
    // The row went away, or shows another channel by now.
    if (!self || m_canalId != id) co_return;
    m_agora = std::move(r);
    emit agoraChanged();
}

// ---- Section ----

DiretoState::DiretoState(QObject* parent) : QObject(parent), m_pega(new LeitorPega(this)) {
    connect(relogioProgresso(), &QTimer::timeout, this, [this] {
        if (!m_dia.isEmpty()) emit guiaChanged();
    });
    QPointer<DiretoState> self(this);
    Palco::registar(this, [self] {
        if (self) self->_desligarPalco();
    });
    redesenhar();
}

DiretoState::~DiretoState() {
    Palco::retirar(this);
}

QVariantList DiretoState::categoriasQml() const {
    QVariantList r;
    r.reserve(m_categorias.size());
    for (const XtCat& c : m_categorias)
        r.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return r;
}

QVariantMap DiretoState::selecionadoQml() const {
    return m_selecionado ? itens::paraQml(*m_selecionado) : QVariantMap();
}

QVariantMap DiretoState::palcoQml() const {
    return m_palco ? itens::paraQml(*m_palco) : QVariantMap();
}

QVariantMap DiretoState::atualQml() const {
    const auto p = direto::programacao(m_dia);
    return p.atual ? entradaQml(*p.atual) : QVariantMap();
}

QVariantList DiretoState::seguintesQml() const {
    const auto p = direto::programacao(m_dia);
    QVariantList r;
    for (int i = 0; i < 3; ++i)
        r.append(i < p.seguintes.size() ? QVariant(entradaQml(p.seguintes.at(i))) : QVariant());
    return r;
}

void DiretoState::setACarregar(bool v) {
    if (m_aCarregar == v) return;
    m_aCarregar = v;
    emit aCarregarChanged();
}

void DiretoState::setPalco(std::optional<XtItem> canal) {
    if (m_palco == canal) return;
    m_palco = std::move(canal);
    emit palcoChanged();
}

void DiretoState::redesenhar() {
    const QList<XtItem> mostrados = m_modoFavoritos ? Favorites::byKind(QStringLiteral("live")) : m_canais;
    const QString contagem =
        QString::number(mostrados.size()) +
        (m_modoFavoritos ? QStringLiteral(" favoritos") : QStringLiteral(" canais"));
    m_lista.definir(mostrados);
    if (contagem != m_contagem) {
        m_contagem = contagem;
        emit contagemChanged();
    }
}

QCoro::Task<void> DiretoState::_iniciar() {
    QPointer<DiretoState> self(this);
    auto r = co_await Gateway::categories(QStringLiteral("live"));
    if (!self) co_return;
    if (!r.isOk()) {
        // No chips and no load: the progress indicator stays, without a message.
        qCWarning(lcDireto) << "live categories not loaded:" << r.error;
        co_return;
    }
    m_categorias = std::move(*r.value);
    emit categoriasChanged();
    co_await _load();
}

QCoro::Task<void> DiretoState::_load() {
    QPointer<DiretoState> self(this);
    setACarregar(true);
    auto r = co_await Gateway::items(QStringLiteral("live"), m_categoria);
    if (!self) co_return;
    if (!r.isOk()) {
        // Loading stays set until a chip starts a load that succeeds; selection and stage stay.
        qCWarning(lcDireto) << "live channels not loaded:" << r.error;
        co_return;
    }
    m_canais = std::move(*r.value);
    setACarregar(false);
    redesenhar();
    if (m_canais.isEmpty()) co_return;

    const auto ultimo = UltimoCanal::id ? std::find_if(m_canais.cbegin(), m_canais.cend(),
                                                       [](const XtItem& c) { return c.id == *UltimoCanal::id; })
                                        : m_canais.cend();
    if (ultimo != m_canais.cend()) {
        const XtItem canal = *ultimo;
        _select(canal); // its guide arrives on its own
        if (self) setPalco(canal);
    } else {
        _select(m_canais.first());
    }
}

QCoro::Task<void> DiretoState::_select(XtItem canal) {
    QPointer<DiretoState> self(this);
    m_selecionado = canal;
    const bool tinhaGuia = !m_dia.isEmpty();
    m_dia.clear();
    emit selecionadoChanged();
    if (tinhaGuia) emit guiaChanged();
    setPalco(canal);
    redesenhar();
    // Every selection is remembered, an automatic one too.
    UltimoCanal::guardar(canal.id);

    QList<EpgEntry> dia = co_await Gateway::dayEpg(canal.id);
    // A later selection won, or the section is gone.
    if (!self || !m_selecionado || m_selecionado->id != canal.id) co_return;
    m_dia = std::move(dia);
    emit guiaChanged();
    redesenhar();
}

void DiretoState::selecionar(int linha) {
    const QList<XtItem>& mostrados = m_lista.canais();
    if (linha < 0 || linha >= mostrados.size()) return;
    _select(mostrados.at(linha));
}

void DiretoState::escolherFavoritos() {
    if (m_modoFavoritos) return;
    m_modoFavoritos = true;
    emit modoFavoritosChanged();
    redesenhar();
}

void DiretoState::escolherCategoria(const QString& id) {
    if (m_modoFavoritos) {
        m_modoFavoritos = false;
        emit modoFavoritosChanged();
    }
    if (m_categoria != id) {
        m_categoria = id;
        emit categoriaChanged();
    }
    redesenhar();
    // Loads are not cancelled: each one that completes stores its list and selects.
    _load();
}

void DiretoState::ver() {
    if (!m_selecionado) return;
    UltimoCanal::guardar(m_selecionado->id);
    setPalco(m_selecionado);
    redesenhar();
}

void DiretoState::ecraInteiro() {
    if (!m_selecionado) return;
    UltimoCanal::guardar(m_selecionado->id);
    // The same view, with the same stream, goes full screen; without one the preview starts.
    if (QQuickItem* vista = m_pega->vista()) {
        QMetaObject::invokeMethod(vista, "entrarEcraInteiro");
        return;
    }
    setPalco(m_selecionado);
    redesenhar();
}

void DiretoState::parar() {
    setPalco(std::nullopt);
    redesenhar();
}

void DiretoState::_showChannelGuide() {
    if (!m_selecionado) return;
    emit guiaDoCanalPedido(*m_selecionado, m_dia);
}

void DiretoState::_desligarPalco() {
    if (!m_palco) return;
    setPalco(std::nullopt);
    redesenhar();
}
