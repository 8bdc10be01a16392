// The "Direto" section: the live channels of one category (or the favourite channels) with
// their current programme, and the stage, which describes the selected channel and plays it in
// a preview. The section restores the last channel and starts its preview as soon as the list
// arrives. Selected and staged channel are kept apart: selecting always stages too, but the
// preview can be stopped while the channel stays selected.
#pragma once

#include "model/epg.h"
#include "services/palco.h"
#include "model/xt_decode.h"

#include <optional>
#include <QAbstractListModel>
#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace direto {
// What the stage shows from a day guide: the first entry marked as playing (else the first
// entry, else none) and up to three entries after the one marked as playing (none at all when
// no entry is marked).
struct Programacao {
    std::optional<EpgEntry> atual;
    QList<EpgEntry> seguintes;
};
Programacao programacao(const QList<EpgEntry>& dia);

// A channel row's information text: "A carregar…" until the now/next arrives, "Sem informação"
// without a current programme or with an untitled one, else the programme's title.
QString infoDe(const std::optional<NowNext>& agora);
} // namespace direto

// The rows of the channel list.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Papel {
        IdRole = Qt::UserRole + 1,
        NameRole,
        IconRole, // "" when the channel has no logo
        ItemRole, // the whole channel as a map (see itens_qml.h)
    };
    explicit ChannelListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; an identical list leaves the rows (and their now/next) alone.
    void definir(QList<XtItem> canais);
    const QList<XtItem>& canais() const { return m_canais; }
    // The row showing channel `id`, or -1.
    Q_INVOKABLE int linhaDe(const QString& id) const;

  private:
    QList<XtItem> m_canais;
};

// One channel row's now/next: asked when the row first shows a channel, forgotten and asked
// again when the row comes to show another one; an answer for a channel the row no longer
// shows is dropped.
// The clock that moves the programme progress bars on while the screen stays open: the guide
// data does not change, but the time does.
QTimer* relogioProgresso();

class ChannelRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString canalId READ canalId WRITE setCanalId NOTIFY canalIdChanged)
    Q_PROPERTY(bool chegou READ chegou NOTIFY agoraChanged)
    // The current programme's start ("" without one); the accent time and the progress bar show
    // only when it is not empty.
    Q_PROPERTY(QString inicio READ inicio NOTIFY agoraChanged)
    Q_PROPERTY(QString info READ info NOTIFY agoraChanged)
    Q_PROPERTY(double progresso READ progresso NOTIFY agoraChanged)
  public:
    explicit ChannelRowState(QObject* parent = nullptr);
    QString canalId() const { return m_canalId; }
    void setCanalId(const QString& id);
    bool chegou() const { return m_agora.has_value(); }
    QString inicio() const;
    QString info() const { return direto::infoDe(m_agora); }
    double progresso() const;

  signals:
    void canalIdChanged();
    void agoraChanged();

  private:
    QCoro::Task<void> pedir(QString id);
    QString m_canalId;
    std::optional<NowNext> m_agora;
};

class DiretoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The category chips: maps {id, name}, "Todos" (id "*") first.
    Q_PROPERTY(QVariantList categorias READ categoriasQml NOTIFY categoriasChanged)
    Q_PROPERTY(QString categoria READ categoria NOTIFY categoriaChanged)
    Q_PROPERTY(bool aCarregar READ aCarregar NOTIFY aCarregarChanged)
    Q_PROPERTY(bool modoFavoritos READ modoFavoritos NOTIFY modoFavoritosChanged)
    // The rows shown: the favourite channels in favourites mode, else the loaded channels.
    Q_PROPERTY(ChannelListModel* lista READ lista CONSTANT)
    // "12 canais", "0 favoritos".
    Q_PROPERTY(QString contagem READ contagem NOTIFY contagemChanged)
    Q_PROPERTY(bool temSelecionado READ temSelecionado NOTIFY selecionadoChanged)
    Q_PROPERTY(QString selecionadoId READ selecionadoId NOTIFY selecionadoChanged)
    Q_PROPERTY(QVariantMap selecionado READ selecionadoQml NOTIFY selecionadoChanged)
    Q_PROPERTY(bool temPalco READ temPalco NOTIFY palcoChanged)
    Q_PROPERTY(QString palcoId READ palcoId NOTIFY palcoChanged)
    Q_PROPERTY(QVariantMap palco READ palcoQml NOTIFY palcoChanged)
    Q_PROPERTY(LeitorPega* pega READ pega CONSTANT)
    // The stage's current programme as a map {start, end, title, description, progresso}, empty
    // without one; and three slots for the next programmes, each such a map or null.
    Q_PROPERTY(QVariantMap atual READ atualQml NOTIFY guiaChanged)
    Q_PROPERTY(QVariantList seguintes READ seguintesQml NOTIFY guiaChanged)

  public:
    // Registers the stop hook with Palco.
    explicit DiretoState(QObject* parent = nullptr);
    // Withdraws the stop hook when it is still this section's.
    ~DiretoState() override;

    const QList<XtCat>& categorias() const { return m_categorias; }
    QVariantList categoriasQml() const;
    QString categoria() const { return m_categoria; }
    bool aCarregar() const { return m_aCarregar; }
    bool modoFavoritos() const { return m_modoFavoritos; }
    ChannelListModel* lista() { return &m_lista; }
    QString contagem() const { return m_contagem; }
    const QList<XtItem>& canais() const { return m_canais; }
    const std::optional<XtItem>& selecionado() const { return m_selecionado; }
    bool temSelecionado() const { return m_selecionado.has_value(); }
    QString selecionadoId() const { return m_selecionado ? m_selecionado->id : QString(); }
    QVariantMap selecionadoQml() const;
    const std::optional<XtItem>& emPalco() const { return m_palco; }
    bool temPalco() const { return m_palco.has_value(); }
    QString palcoId() const { return m_palco ? m_palco->id : QString(); }
    QVariantMap palcoQml() const;
    LeitorPega* pega() const { return m_pega; }
    const QList<EpgEntry>& diaGuia() const { return m_dia; }
    QVariantMap atualQml() const;
    QVariantList seguintesQml() const;

    // Start, once, when the section is built: the categories, then the load.
    Q_INVOKABLE void iniciar() { _iniciar(); }
    QCoro::Task<void> _iniciar();
    // Loads the selected category and selects the last channel, else the first one.
    QCoro::Task<void> _load();
    // Selects and stages the channel, remembers it as the last channel and fetches its guide.
    QCoro::Task<void> _select(XtItem canal);

    // The row and play actions: select the channel of shown row `linha`.
    Q_INVOKABLE void selecionar(int linha);
    // The "★ Favoritos" chip, and a category chip (which reloads even when already selected).
    Q_INVOKABLE void escolherFavoritos();
    Q_INVOKABLE void escolherCategoria(const QString& id);
    // The stage's actions: watch, full screen, stop.
    Q_INVOKABLE void ver();
    Q_INVOKABLE void ecraInteiro();
    Q_INVOKABLE void parar();
    // "Guia do canal": asks for the channel-guide sheet with the selected channel and the day
    // guide already held.
    Q_INVOKABLE void _showChannelGuide();

    // The stop hook: clears the staged channel, keeping the selection.
    void _desligarPalco();

  signals:
    void categoriasChanged();
    void categoriaChanged();
    void aCarregarChanged();
    void modoFavoritosChanged();
    void contagemChanged();
    void selecionadoChanged();
    void palcoChanged();
    void guiaChanged();
    // For the channel-guide sheet, which fetches nothing itself.
    void guiaDoCanalPedido(const XtItem& canal, const QList<EpgEntry>& entradas);

  private:
    void setACarregar(bool v);
    void setPalco(std::optional<XtItem> canal);
    // What every change of state redraws: the rows (the favourites are read afresh) and the
    // count.
    void redesenhar();

    QList<XtCat> m_categorias;
    QString m_categoria = QStringLiteral("*");
    QList<XtItem> m_canais;
    bool m_aCarregar = true;
    bool m_modoFavoritos = false;
    std::optional<XtItem> m_selecionado;
    std::optional<XtItem> m_palco;
    QList<EpgEntry> m_dia;
    ChannelListModel m_lista;
    QString m_contagem;
    LeitorPega* m_pega;
};
