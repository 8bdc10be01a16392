// The "Resultados" section: football matches from the panel with live minute, score, kick-off
// time, competition and broadcasting channels, filtered by competition and reloaded silently
// every minute for as long as the home screen exists.
#pragma once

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

struct JNode;

struct Equipa {
    QString nome;    // short name, else full name, else ""
    QString emblema; // crest address, "" = none
};

struct Jogo {
    enum class Estado { Agendado, AoVivo, Terminado };
    Estado estado = Estado::Agendado;
    Equipa casa;
    Equipa fora;
    // Goals as their text form; the score shows only when both are there.
    std::optional<QString> golosCasa;
    std::optional<QString> golosFora;
    QStringList canais;
    QString comp;
    std::optional<QString> minuto; // text form; absent when missing or null
    QString utc;                   // kick-off, ISO 8601
};

namespace desporto {
// IN_PLAY, LIVE, PAUSED, HALFTIME are live; FINISHED, FT, AET, PEN finished; in any case.
Jogo::Estado estadoDe(const QString& status);
// One match object. A member of another type than expected counts as missing.
Jogo jogoDe(const JNode& o);
// The reply's matches, objects only, in order; nullopt unless it is an object whose `jogos`
// is a list.
std::optional<QList<Jogo>> decodificar(const QByteArray& utf8);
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
    // Silent refresh period and request deadline; only tests change them.
    Q_PROPERTY(int periodoMs READ periodoMs WRITE setPeriodoMs NOTIFY periodoMsChanged)
    Q_PROPERTY(int prazoMs READ prazoMs WRITE setPrazoMs NOTIFY prazoMsChanged)

  public:
    static constexpr int kPeriodoMs = 60000;
    static constexpr int kPrazoMs = 12000;
    static inline const QString kInesperada = QStringLiteral("resposta inesperada");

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
    int prazoMs() const { return m_prazoMs; }
    void setPrazoMs(int ms) {
        if (m_prazoMs == ms) return;
        m_prazoMs = ms;
        emit prazoMsChanged();
    }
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
    void prazoMsChanged();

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
    int m_prazoMs = kPrazoMs;
    QTimer m_refrescar;
};
