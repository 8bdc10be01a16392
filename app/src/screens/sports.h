// The "Resultados" section: football matches from the panel with live minute, score, kick-off
// time, competition and broadcasting channels, filtered by competition and reloaded silently
// every minute for as long as the home screen exists.
#pragma once

#include "model/sports_data.h"
#include "panel/gateway.h"

#include <functional>
#include <optional>
#include <QAbstractListModel>
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The matches are decoded in the model layer (model/sports_data.h); what follows is how they
// are shown.
namespace desporto {
// The card's time line, with `agora` as the local present.
QString quando(const Jogo& j, const QDateTime& agora);
// Distinct non-empty competitions in order of first appearance.
QStringList competicoes(const QList<Jogo>& jogos);
} // namespace desporto

// The shown matches, one card each.
class SportsModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Papel {
        EstadoRole = Qt::UserRole + 1, // "live", "scheduled", "finished"
        QuandoRole,
        CompRole,
        CasaNomeRole,
        CasaEmblemaRole,
        ForaNomeRole,
        ForaEmblemaRole,
        PlacarRole, // "2 – 1", or "" when there is no score ("vs" on the card)
        CanaisRole, // joined by " · "
    };
    explicit SportsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows. With as many rows as before the cards are updated in place, so the
    // minute-by-minute refresh does not throw the list back to its top.
    void definir(QList<Jogo> jogos, const QDateTime& agora);
    const QList<Jogo>& jogos() const { return m_jogos; }

  private:
    QList<Jogo> m_jogos;
    QStringList m_quando;
};

class SportsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool aCarregar READ aCarregar NOTIFY aCarregarChanged)
    // Present when the last visible load failed; only its presence selects the error notice.
    Q_PROPERTY(bool temErro READ temErro NOTIFY erroChanged)
    Q_PROPERTY(QString erro READ erro NOTIFY erroChanged)
    // The competition filter; "" shows every match.
    Q_PROPERTY(QString competicao READ competicao WRITE setCompeticao NOTIFY competicaoChanged)
    Q_PROPERTY(QStringList competicoes READ competicoes NOTIFY jogosChanged)
    // How many matches are shown.
    Q_PROPERTY(int contagem READ contagem NOTIFY jogosChanged)
    Q_PROPERTY(SportsModel* lista READ lista CONSTANT)
    // Silent refresh period; only tests change it. The request's deadline is
    // Gateway::timeouts.sports.
    Q_PROPERTY(int periodoMs READ periodoMs WRITE setPeriodoMs NOTIFY periodoMsChanged)

  public:
    static constexpr int kPeriodoMs = 60000;
    // A reference, so it is bound at compile time whatever order the statics start in.
    static inline const QString& kInesperada = Gateway::kUnexpectedReply;

    explicit SportsState(QObject* parent = nullptr);

    bool aCarregar() const { return m_aCarregar; }
    bool temErro() const { return m_erro.has_value(); }
    QString erro() const { return m_erro.value_or(QString()); }
    QString competicao() const { return m_competicao; }
    void setCompeticao(const QString& c);
    QStringList competicoes() const { return m_competicoes; }
    int contagem() const { return m_lista.rowCount(); }
    SportsModel* lista() { return &m_lista; }
    int periodoMs() const { return m_periodoMs; }
    void setPeriodoMs(int ms);
    // Every match of the last successful load, in the order received.
    const QList<Jogo>& jogos() const { return m_jogos; }

    // First load, then the silent refresh every period. Called once when the section is built.
    Q_INVOKABLE void iniciar();
    // A visible load (retry and refresh buttons).
    Q_INVOKABLE void carregar() { _load(false); }
    QCoro::Task<void> _load(bool silencioso = false);

    // Local time for the cards' time lines. Tests replace it.
    std::function<QDateTime()> agora;

  signals:
    void aCarregarChanged();
    void erroChanged();
    void competicaoChanged();
    void jogosChanged();
    void periodoMsChanged();

  private:
    void setACarregar(bool v);
    void setErro(std::optional<QString> e);
    void mostrar();

    QList<Jogo> m_jogos;
    QStringList m_competicoes;
    SportsModel m_lista;
    bool m_aCarregar = true;
    std::optional<QString> m_erro;
    QString m_competicao;
    int m_periodoMs = kPeriodoMs;
    QTimer m_refrescar;
};
