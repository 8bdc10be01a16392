// Decoders of the catalogue replies. They stream the reply (which can be tens of megabytes)
// straight into typed values and are safe to run on a worker thread.
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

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

// A growable array of plain values in malloc's memory. realloc moves a large block's pages
// instead of copying its bytes, so the decoder can grow from a guess and give back what it did
// not fill for free (a vector's shrink_to_fit copied a whole catalogue's text once more).
template <class T> class PlainBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    PlainBuffer() = default;
    PlainBuffer(PlainBuffer&& o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0)),
          m_capacity(std::exchange(o.m_capacity, 0)) {}
    PlainBuffer& operator=(PlainBuffer&& o) noexcept {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        return *this;
    }
    ~PlainBuffer() { std::free(m_data); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    const T* data() const { return m_data; }
    const T& operator[](size_t i) const { return m_data[i]; }
    // Room for n values in all; false when memory ran out (nothing is lost then).
    bool reserve(size_t n) {
        if (n <= m_capacity) return true;
        return resizeTo(n);
    }
    void append(const T* values, size_t n) {
        if (m_size + n > m_capacity && !resizeTo(std::max(m_size + n, m_capacity + m_capacity / 2 + 16)))
            throw std::bad_alloc();
        std::memcpy(static_cast<void*>(m_data + m_size), values, n * sizeof(T));
        m_size += n;
    }
    void push_back(const T& v) { append(&v, 1); }
    void shrinkToFit() {
        if (m_size == 0) {
            std::free(std::exchange(m_data, nullptr));
            m_capacity = 0;
        } else if (m_capacity > m_size) {
            resizeTo(m_size);
        }
    }

  private:
    bool resizeTo(size_t n) {
        void* p = std::realloc(static_cast<void*>(m_data), n * sizeof(T));
        if (!p) return false;
        m_data = static_cast<T*>(p);
        m_capacity = n;
        return true;
    }
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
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
    bool isEmpty() const { return m_entries.size() == 0; }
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
    PlainBuffer<char> m_block;
    PlainBuffer<Entry> m_entries;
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
