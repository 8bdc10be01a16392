// Decoders of the catalogue replies. They stream the reply (which can be tens of megabytes)
// straight into typed values and are safe to run on a worker thread.
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct XtCat {
    QString id;   // category_id as text; "*" for the synthetic whole-catalogue entry
    QString name; // category_name as text; "Todos" for the synthetic entry
    bool operator==(const XtCat&) const = default;
};

struct XtItem {
    QString kind;                // "live", "movie" or "series": the kind it was requested under
    QString id;                  // series_id for series, stream_id otherwise, as text
    QString name;                // display name; empty when absent
    std::optional<QString> icon; // stream_icon, else cover; absent when empty
    QString url;                 // ready-to-play address (tl_url); empty when absent
    qint64 added = 0;            // Unix seconds: added, else last_modified; 0 when not a whole number
                                 // (a date given in milliseconds is read as such: addedSeconds)
    bool tvArchive = false;      // tv_archive's text is exactly "1"
    // A live channel's number when the panel gives one (`num`, a whole number from 1 to 99 999),
    // else 0: where the keypad finds it (a channel without one goes by its place in the list).
    int number = 0;
    bool operator==(const XtItem&) const = default;

    // Reads one element of an items reply (a JSON object's text) the same way the list decoder does.
    static Result<XtItem> fromJson(const QString& kind, const QByteArray& objectJson);
};

// A whole items reply held compactly, for catalogues of a hundred thousand entries and more:
// the texts of every item (id, name, icon, address) one after another in one UTF-8 block, and
// per item one fixed record of offsets. Text becomes a QString only when a view asks for it.
// Immutable once decoded, so views on the UI thread and sorts on a worker can share it.
class XtCatalogue {
  public:
    struct Span {
        quint32 offset = 0;
        quint32 size = 0;
    };
    struct Entry {
        Span id, name, icon, url; // an empty icon is an absent one
        qint64 added = 0;
        bool tvArchive = false;
        qint32 number = 0; // fits beside the flag: the record stays 48 bytes
    };

    QString kind() const { return m_kind; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry& entry(qsizetype i) const { return m_entries[size_t(i)]; }
    std::string_view text(Span s) const { return {m_block.data() + s.offset, s.size}; }
    QString id(qsizetype i) const { return qtext(entry(i).id); }
    QString name(qsizetype i) const { return qtext(entry(i).name); }
    std::optional<QString> icon(qsizetype i) const;
    qint64 added(qsizetype i) const { return entry(i).added; }
    XtItem item(qsizetype i) const;
    QList<XtItem> toList() const;
    // Bytes held: the text block and the records.
    qsizetype bytesHeld() const {
        return qsizetype(m_block.capacity() + m_entries.capacity() * sizeof(Entry));
    }

    // A 200 reply whose JSON is not an array gives an empty catalogue; a non-object element
    // fails the call.
    static Result<XtCatalogue> decode(const QString& kind, const QByteArray& utf8);

  private:
    QString qtext(Span s) const { return QString::fromUtf8(m_block.data() + s.offset, qsizetype(s.size)); }
    Span append(std::string_view v);
    QString m_kind;
    std::string m_block;
    std::vector<Entry> m_entries;
};

// The same reply as a list of items (the catalogue above, turned into values).
Result<QList<XtItem>> decodeItems(const QString& kind, const QByteArray& utf8);
// An addition time as panels send it, in Unix seconds. Some send milliseconds (13 digits): a
// value that large would lie past the year 5000 in seconds, so it is read as milliseconds.
// Compared as it came, one such item would sort above every other and, once announced, would
// leave no later addition newer than it.
constexpr qint64 addedSeconds(qint64 raw) {
    constexpr qint64 kMillisecondsFrom = 100'000'000'000; // 1973 in milliseconds, 5138 in seconds
    return raw >= kMillisecondsFrom ? raw / 1000 : raw;
}
Result<QList<XtCat>> decodeCategories(const QByteArray& utf8); // without the synthetic entry
