// The "Resultados" section: football matches from the panel with live minute, score, kick-off
// time, competition and broadcasting channels, filtered by competition and reloaded silently
// every minute for as long as the home screen exists.
#pragma once

#include "model/sports_data.h"
#include "panel/gateway.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The matches are decoded in the model layer (model/sports_data.h); what follows is how they
// are shown.
namespace sports {
// The card's time line, with `agora` as the local present.
QString quando(const Match& j, const QDateTime& now);
// Distinct non-empty competitions in order of first appearance.
QStringList competitions(const QList<Match>& jogos);
} // namespace sports

// The shown matches, one card each.
class SportsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    enum Role {
        StateRole = Qt::UserRole + 1, // "live", "scheduled", "finished"
        WhenRole,
        CompRole,
        HomeNameRole,
        HomeEmblemRole,
        AwayNameRole,
        AwayEmblemRole,
        ScoreRole,    // "2 – 1", or "" when there is no score ("vs" on the card)
        ChannelsRole, // joined by " · "
    };
    explicit SportsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows. With as many rows as before the cards are updated in place, so the
    // minute-by-minute refresh does not throw the list back to its top.
    void setItems(QList<Match> jogos, const QDateTime& now);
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
    // Silent refresh period; only tests change it. The request's deadline is
    // Gateway::timeouts.sports.
    Q_PROPERTY(int periodMs READ periodMs WRITE setPeriodMs NOTIFY periodMsChanged)

  public:
    static constexpr int kPeriodMs = 60000;
    // A reference, so it is bound at compile time whatever order the statics start in.
    static inline const QString& kUnexpected = Gateway::kUnexpectedReply;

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
    // Every match of the last successful load, in the order received.
    const QList<Match>& jogos() const { return m_jogos; }

    // First load, then the silent refresh every period. Called once when the section is built.
    Q_INVOKABLE void launch();
    // A visible load (retry and refresh buttons).
    Q_INVOKABLE void carregar() { load(false); }
    QCoro::Task<void> load(bool silencioso = false);

    // Local time for the cards' time lines. Tests replace it.
    std::function<QDateTime()> now;

  signals:
    void aCarregarChanged();
    void erroChanged();
    void competicaoChanged();
    void jogosChanged();
    void periodMsChanged();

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
    QTimer m_refresh;
};
