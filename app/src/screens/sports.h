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

struct Match {
    enum class State { Scheduled, Live, Finished };
    State status = State::Scheduled;
    Equipa home;
    Equipa away;
    // Goals as their text form; the score shows only when both are there.
    std::optional<QString> goalsHome;
    std::optional<QString> goalsAway;
    QStringList channels;
    QString comp;
    std::optional<QString> minute; // text form; absent when missing or null
    QString utc;                   // kick-off, ISO 8601
};

namespace sports {
// IN_PLAY, LIVE, PAUSED, HALFTIME are live; FINISHED, FT, AET, PEN finished; in any case.
Match::State stateOf(const QString& status);
// One match object. A member of another type than expected counts as missing.
Match matchOf(const JNode& o);
// The reply's matches, objects only, in order; nullopt unless it is an object whose `jogos`
// is a list.
std::optional<QList<Match>> decodificar(const QByteArray& utf8);
// The card's time line, with `agora` as the local present.
QString quando(const Match& j, const QDateTime& now);
// Distinct non-empty competitions in order of first appearance.
QStringList competitions(const QList<Match>& jogos);
} // namespace desporto

// The shown matches, one card each.
class SportsModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        StateRole = Qt::UserRole + 1, // "live", "scheduled", "finished"
        WhenRole,
        CompRole,
        HomeNameRole,
        HomeEmblemRole,
        AwayNameRole,
        AwayEmblemRole,
        ScoreRole, // "2 – 1", or "" when there is no score ("vs" on the card)
        ChannelsRole, // joined by " · "
    };
    explicit SportsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows. With as many rows as before the cards are updated in place, so the
    // minute-by-minute refresh does not throw the list back to its top.
    void definir(QList<Match> jogos, const QDateTime& now);
    const QList<Match>& jogos() const { return m_jogos; }

  private:
    QList<Match> m_jogos;
    QStringList m_quando;
};

class SportsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool aCarregar READ aCarregar NOTIFY aCarregarChanged)
    // Present when the last visible load failed; only its presence selects the error notice.
    Q_PROPERTY(bool hasError READ hasError NOTIFY erroChanged)
    Q_PROPERTY(QString erro READ erro NOTIFY erroChanged)
    // The competition filter; "" shows every match.
    Q_PROPERTY(QString competicao READ competicao WRITE setCompeticao NOTIFY competicaoChanged)
    Q_PROPERTY(QStringList competitions READ competitions NOTIFY jogosChanged)
    // How many matches are shown.
    Q_PROPERTY(int count READ count NOTIFY jogosChanged)
    Q_PROPERTY(SportsModel* list READ list CONSTANT)
    // Silent refresh period and request deadline; only tests change them.
    Q_PROPERTY(int periodMs READ periodMs WRITE setPeriodMs NOTIFY periodMsChanged)
    Q_PROPERTY(int deadlineMs READ deadlineMs WRITE setDeadlineMs NOTIFY deadlineMsChanged)

  public:
    static constexpr int kPeriodMs = 60000;
    static constexpr int kDeadlineMs = 12000;
    static inline const QString kUnexpected = QStringLiteral("resposta inesperada");

    explicit SportsState(QObject* parent = nullptr);

    bool aCarregar() const { return m_aCarregar; }
    bool hasError() const { return m_erro.has_value(); }
    QString erro() const { return m_erro.value_or(QString()); }
    QString competicao() const { return m_competicao; }
    void setCompeticao(const QString& c);
    QStringList competitions() const { return m_competitions; }
    int count() const { return m_list.rowCount(); }
    SportsModel* list() { return &m_list; }
    int periodMs() const { return m_periodMs; }
    void setPeriodMs(int ms);
    int deadlineMs() const { return m_deadlineMs; }
    void setDeadlineMs(int ms) {
        if (m_deadlineMs == ms) return;
        m_deadlineMs = ms;
        emit deadlineMsChanged();
    }
    // Every match of the last successful load, in the order received.
    const QList<Match>& jogos() const { return m_jogos; }

    // First load, then the silent refresh every period. Called once when the section is built.
    Q_INVOKABLE void launch();
    // A visible load (retry and refresh buttons).
    Q_INVOKABLE void carregar() { _load(false); }
    QCoro::Task<void> _load(bool silencioso = false);

    // Local time for the cards' time lines. Tests replace it.
    std::function<QDateTime()> now;

  signals:
    void aCarregarChanged();
    void erroChanged();
    void competicaoChanged();
    void jogosChanged();
    void periodMsChanged();
    void deadlineMsChanged();

  private:
    void setACarregar(bool v);
    void setErro(std::optional<QString> e);
    void show();

    QList<Match> m_jogos;
    QStringList m_competitions;
    SportsModel m_list;
    bool m_aCarregar = true;
    std::optional<QString> m_erro;
    QString m_competicao;
    int m_periodMs = kPeriodMs;
    int m_deadlineMs = kDeadlineMs;
    QTimer m_refresh;
};
