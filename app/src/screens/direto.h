// The "Direto" section: the live channels of one category (or the favourite channels) with
// their current programme, and the stage, which describes the selected channel and plays it in
// a preview. The section restores the last channel and starts its preview as soon as the list
// arrives. Selected and staged channel are kept apart: selecting always stages too, but the
// preview can be stopped while the channel stays selected.
#pragma once

#include "model/epg.h"
#include "model/xt_decode.h"
#include "screens/channel_list.h"
#include "services/palco.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace live {
// What the stage shows from a day guide: the first entry marked as playing (else the first
// entry, else none) and up to three entries after the one marked as playing (none at all when
// no entry is marked).
struct Schedule {
    std::optional<EpgEntry> current;
    QList<EpgEntry> following;
};
Schedule schedule(const QList<EpgEntry>& day);

// A channel row's information text: "A carregar…" until the now/next arrives, "Sem informação"
// without a current programme or with an untitled one, else the programme's title.
QString infoDe(const std::optional<NowNext>& now);
} // namespace live

// The clock that moves the programme progress bars on while the screen stays open: the guide
// data does not change, but the time does.
QTimer* progressClock();

// One channel row's now/next: asked when the row first shows a channel, forgotten and asked
// again when the row comes to show another one; an answer for a channel the row no longer
// shows is dropped. When the current programme's end passes, the row moves on to the
// programme the channel's day guide gives for the present: the now/next answer is kept for the
// whole run, so asking it again would only bring the finished programme back.

class ChannelRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(bool arrived READ arrived NOTIFY nowChanged)
    // The current programme's start ("" without one); the accent time and the progress bar show
    // only when it is not empty.
    Q_PROPERTY(QString start READ start NOTIFY nowChanged)
    Q_PROPERTY(QString info READ info NOTIFY nowChanged)
    Q_PROPERTY(double progress READ progress NOTIFY nowChanged)
    // For the info bar over the picture: the current programme's end, and the next programme's
    // start and title ("" without one).
    Q_PROPERTY(QString end READ end NOTIFY nowChanged)
    Q_PROPERTY(QString nextStart READ nextStart NOTIFY nowChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY nowChanged)
  public:
    explicit ChannelRowState(QObject* parent = nullptr);
    QString channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    bool arrived() const { return m_now.has_value(); }
    QString start() const;
    QString info() const { return live::infoDe(m_now); }
    double progress() const;
    QString end() const { return m_now && m_now->now ? m_now->now->end : QString(); }
    QString nextStart() const { return m_now && m_now->next ? m_now->next->start : QString(); }
    QString nextTitle() const { return m_now && m_now->next ? m_now->next->title : QString(); }
    // Whether the current programme is over by `local`'s wall-clock time; false without one or
    // without both its times.
    static bool hasEnded(const EpgEntry& e, const QTime& local);
    // The programme of a day guide on air at `nowMs` by its Unix times; in a guide without times,
    // the one marked as playing; else none.
    static std::optional<EpgEntry> onAirIn(const QList<EpgEntry>& day, qint64 nowMs);
    // One progress clock tick: redraws the progress, and moves on when the programme has ended.
    void tick();

    // Local time for the progress and the programme's end. Tests replace it.
    std::function<QDateTime()> now;

  signals:
    void channelIdChanged();
    void nowChanged();

  private:
    QCoro::Task<void> request(QString id);
    QCoro::Task<void> moveOn(QString id);
    QString m_channelId;
    // Lives while the row wants its current request: a row that goes away or moves to another
    // channel withdraws a request still waiting to leave.
    std::unique_ptr<QObject> m_ticket;
    std::optional<NowNext> m_now;
    // The programme already found over and asked past, so a guide that has nothing newer is not
    // asked again on every tick.
    std::optional<EpgEntry> m_askedPast;
};

class DiretoState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The category chips: maps {id, name}, "Todos" (id "*") first.
    Q_PROPERTY(QVariantList categories READ categoriesQml NOTIFY categoriesChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(bool aCarregar READ aCarregar NOTIFY aCarregarChanged)
    Q_PROPERTY(bool favoritesMode READ favoritesMode NOTIFY favoritesModeChanged)
    // The rows shown: the favourite channels in favourites mode, else the loaded channels.
    Q_PROPERTY(ChannelListModel* list READ list CONSTANT)
    // "12 canais", "0 favoritos".
    Q_PROPERTY(QString count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
    Q_PROPERTY(QVariantMap selected READ selectedQml NOTIFY selectedChanged)
    Q_PROPERTY(bool hasPalco READ hasPalco NOTIFY palcoChanged)
    Q_PROPERTY(QString palcoId READ palcoId NOTIFY palcoChanged)
    Q_PROPERTY(QVariantMap palco READ palcoQml NOTIFY palcoChanged)
    // Names the stage's player: it changes whenever the staged channel changes, except when the
    // player itself zapped to it (the same player goes on, in full screen if it was).
    Q_PROPERTY(QString palcoKey READ palcoKey NOTIFY palcoChanged)
    // The list's heading over the picture: the category's name, or "Favoritos".
    Q_PROPERTY(QString listName READ listName NOTIFY listNameChanged)
    Q_PROPERTY(LeitorPega* pega READ pega CONSTANT)
    // The stage's current programme as a map {start, end, title, description, progresso}, empty
    // without one; and three slots for the next programmes, each such a map or null.
    Q_PROPERTY(QVariantMap current READ currentQml NOTIFY guideChanged)
    Q_PROPERTY(QVariantList following READ followingQml NOTIFY guideChanged)

  public:
    // Registers the stop hook with Palco.
    explicit DiretoState(QObject* parent = nullptr);
    // Withdraws the stop hook when it is still this section's.
    ~DiretoState() override;

    const QList<XtCat>& categories() const { return m_categories; }
    QVariantList categoriesQml() const;
    QString category() const { return m_category; }
    bool aCarregar() const { return m_aCarregar; }
    bool favoritesMode() const { return m_favoritesMode; }
    ChannelListModel* list() { return &m_list; }
    QString count() const { return m_count; }
    const QList<XtItem>& channels() const { return m_channels; }
    const std::optional<XtItem>& selected() const { return m_selected; }
    bool hasSelected() const { return m_selected.has_value(); }
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }
    QVariantMap selectedQml() const;
    const std::optional<XtItem>& inPalco() const { return m_palco; }
    bool hasPalco() const { return m_palco.has_value(); }
    QString palcoId() const { return m_palco ? m_palco->id : QString(); }
    QVariantMap palcoQml() const;
    QString palcoKey() const { return m_palcoKey; }
    QString listName() const;
    LeitorPega* pega() const { return m_pega; }
    const QList<EpgEntry>& guideDay() const { return m_day; }
    QVariantMap currentQml() const;
    QVariantList followingQml() const;

    // Start, once: the categories, then the load. The first list is asked for beside the
    // categories and used only once they are in. Built by QML, the section starts as soon as
    // its state object exists (classBegin), while the rest of the home screen is still being
    // built: the requests leave from the network's own thread at once, so the channels are
    // already here when the screen is done instead of a round trip after it. Their answers are
    // taken from the event loop, so nothing of them is shown before the section is complete.
    // From C++ only (tests): QML starts the section itself, so it cannot be started twice.
    void launch() { start(); }
    QCoro::Task<void> start();
    void classBegin() override { start(); }
    void componentComplete() override {}
    // Loads the selected category and selects the last channel, else the first one.
    QCoro::Task<void> load();
    // Selects and stages the channel, remembers it as the last channel and fetches its guide.
    QCoro::Task<void> selectChannel(XtItem channel);

    // The row and play actions: select the channel of shown row `linha`.
    Q_INVOKABLE void select(int line);
    // The "★ Favoritos" chip, and a category chip (which reloads even when already selected).
    Q_INVOKABLE void chooseFavorites();
    Q_INVOKABLE void chooseCategory(const QString& id);
    // The stage's actions: watch, full screen, stop.
    Q_INVOKABLE void watch();
    Q_INVOKABLE void fullScreen();
    Q_INVOKABLE void stop();
    // "Guia do canal": asks for the channel-guide sheet with the selected channel and the day
    // guide already held.
    Q_INVOKABLE void showChannelGuide();

    // The stage's player zapped to `channel` (a map of the item): it becomes the selected and
    // staged channel, with its day guide, while the same player plays on.
    Q_INVOKABLE void followZap(const QVariantMap& channel);

    // The stop hook: clears the staged channel, keeping the selection.
    void _desligarPalco();

  signals:
    void categoriesChanged();
    void categoryChanged();
    void aCarregarChanged();
    void favoritesModeChanged();
    void countChanged();
    void selectedChanged();
    void palcoChanged();
    void guideChanged();
    void listNameChanged();
    // For the channel-guide sheet, which fetches nothing itself.
    void channelGuideRequested(const XtItem& channel, const QList<EpgEntry>& entries);

  private:
    // The load's second half: stores the list `asked` brings and selects.
    QCoro::Task<void> loadFrom(QCoro::Task<Result<QList<XtItem>>> asked);
    void setACarregar(bool v);
    // `zapped`: the stage's player already plays it, so its key stays.
    void setPalco(std::optional<XtItem> channel, bool zapped = false);
    QCoro::Task<void> selectChannel(XtItem channel, bool zapped);
    // What every change of state redraws: the rows (the favourites are read afresh) and the
    // count.
    void redraw();

    QList<XtCat> m_categories;
    QString m_category = QStringLiteral("*");
    QList<XtItem> m_channels;
    bool m_aCarregar = true;
    bool m_favoritesMode = false;
    std::optional<XtItem> m_selected;
    std::optional<XtItem> m_palco;
    QList<EpgEntry> m_day;
    ChannelListModel m_list;
    QString m_count;
    LeitorPega* m_pega;
    QString m_palcoKey;
    quint64 m_palcoGeneration = 0;
};
