// The search page: the whole live, movie and series catalogues loaded once when the page opens,
// then narrowed by name as the user types, at most 40 matches per kind. A channel opens the
// full-page player; a movie or series opens its detail page.
//
// The catalogues can hold two hundred thousand names, so matching runs on a worker over the
// lower-case names made once at load; the UI thread only swaps in the rows that come back. Each
// keystroke gets a new generation number and an answer for an older one is dropped, so results
// for a stale query never replace those of a newer one.
#pragma once

#include "model/xt_decode.h"
#include "screens/channel_list.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>
#include <string_view>
#include <vector>

namespace search {
constexpr int kMaxPerKind = 40;

// Every name of a catalogue in lower case, as UTF-8 one after another in one block: a substring
// of UTF-8 text is a substring of its characters, and the C library searches bytes far faster
// than anything walks 16-bit units.
struct Names {
    std::string block;
    std::vector<quint32> starts; // where each entry's name begins
    qsizetype size() const { return qsizetype(starts.size()); }
};
Names lowerNames(const XtCatalogue& c);
// Up to `limit` entries, in catalogue order, whose lower-case name contains `needle` (UTF-8,
// already in lower case). A hit that runs from one name into the next is no match.
std::vector<quint32> firstMatches(const Names& names, std::string_view needle, size_t limit);

// The three catalogues searched and their lower-case names, shared with the worker.
struct Catalogues {
    std::array<std::shared_ptr<const XtCatalogue>, 3> lists; // live, movie, series
    std::array<Names, 3> lower;
};
// The query as matched: trimmed, then lower-cased (no other folding).
QString normalized(const QString& text);
std::array<std::vector<quint32>, 3> match(const Catalogues& c, const QString& query);
} // namespace search

// The result list: per kind with matches, a heading ("Canais · 3") and then its rows.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    enum Role { HeadingRole = Qt::UserRole + 1, KindRole, NameRole, IconRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::shared_ptr<const search::Catalogues> c, std::array<std::vector<quint32>, 3> found);
    // The item of a result row; none for a heading.
    std::optional<XtItem> item(int row) const;
    int matches() const;

  private:
    struct Row {
        int kind;     // 0 live, 1 movie, 2 series
        qint64 entry; // -1 for the heading
        int count;    // the heading's number
        bool operator==(const Row&) const = default;
    };
    std::shared_ptr<const search::Catalogues> m_catalogues;
    std::vector<Row> m_rows;
};

class SearchScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(SearchResultsModel* results READ results CONSTANT)
    // True once the rows shown are those of the current query.
    Q_PROPERTY(bool settled READ settled NOTIFY resultsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY resultsChanged) // settled with no match at all

  public:
    explicit SearchScreenState(QObject* parent = nullptr);
    ~SearchScreenState() override;
    bool loading() const { return m_loading; }
    QString query() const { return m_query; }
    SearchResultsModel* results() { return &m_results; }
    bool settled() const { return m_shownGeneration == m_generation; }
    bool empty() const { return settled() && m_results.matches() == 0; }

    // Once, when the page is built: the three catalogues together.
    Q_INVOKABLE void launch();
    QCoro::Task<void> load();
    // The field's text changed.
    Q_INVOKABLE void setText(const QString& text);
    // A click on result row `row`: a channel with an address plays, a movie or series opens its
    // page; a heading or a channel without address does nothing.
    Q_INVOKABLE void open(int row);

  signals:
    void loadingChanged();
    void queryChanged();
    void resultsChanged();

  private:
    QCoro::Task<void> _match(quint64 generation, QString query);
    void show(quint64 generation, std::array<std::vector<quint32>, 3> found);
    bool m_loading = true;
    QString m_query;
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    std::shared_ptr<const search::Catalogues> m_catalogues;
    SearchResultsModel m_results;
    // The channels found, as the list a channel opened from here zaps through.
    ChannelListModel m_zapChannels;
};
