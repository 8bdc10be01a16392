/*
 * Turns the panel's JSON replies into XtItem and XtCat lists with simdjson's On-Demand parser,
 * which reads the text once, front to back. Both list decoders hand a callback to forEachElement,
 * which owns the parsing and calls it for each object in the array. The callback matches member
 * names, and capture stores the wanted values as text in Slots, so an id may arrive as a number or
 * a string. The fields are built from the Slots once the whole object has been read, because
 * members come in no fixed order. Any error discards the whole list, and an empty error text means
 * success.
 */
#include "xt_decode.h"

#include <simdjson.h>
#include <string>
#include <string_view>

namespace {
using namespace simdjson;

QString fromView(std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); }

// Only the tail needs trimming: a raw number token runs up to the next token, so the 12 in `12 ,`
// arrives with its space.
std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

// One captured member: missing, JSON null, or present with its text form.
struct Slot {
    // Also true for JSON null, so code that must tell null from a real value checks isNull too.
    bool present = false;
    bool isNull = false;
    std::string_view text; // points into the parser's buffers; valid until the next element
    // When text points here, copying or moving the Slot would leave the new text aimed at the old
    // buffer. Filled Slots are therefore used in place or by reference.
    std::string owned;     // for strings (unescaped into this buffer)

    // A missing member reads as the text "null", the same as a JSON null.
    std::string_view view() const { return present ? text : std::string_view("null"); }
};

// Fills a Slot with the value's text whatever its type. Reading the value also checks it, so a
// malformed scalar gives an error here.
error_code capture(ondemand::value v, Slot& s) {
    s.present = true;
    ondemand::json_type t;
    if (auto e = v.type().get(t)) return e;
    switch (t) {
    case ondemand::json_type::string: {
        std::string_view str;
        if (auto e = v.get_string().get(str)) return e;
        s.owned.assign(str);
        s.text = s.owned;
        return SUCCESS;
    }
    case ondemand::json_type::number: {
        // Keeps the number as written, so a long id loses no digits; get_number below serves only
        // to validate it.
        s.text = trimmed(v.raw_json_token());
        ondemand::number n;
        return v.get_number().get(n);
    }
    case ondemand::json_type::boolean: {
        bool b;
        if (auto e = v.get_bool().get(b)) return e;
        s.text = b ? "true" : "false";
        return SUCCESS;
    }
    case ondemand::json_type::null: {
        bool n = false;
        if (auto e = v.is_null().get(n)) return e;
        s.isNull = true;
        s.text = "null";
        // type() goes by the first character alone, so a misspelt null gets this far and is
        // refused here.
        return n ? SUCCESS : INCORRECT_TYPE;
    }
    case ondemand::json_type::object: {
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return e;
        std::string_view raw;
        if (auto e = o.raw_json().get(raw)) return e;
        s.owned.assign(raw);
        s.text = s.owned;
        return SUCCESS;
    }
    case ondemand::json_type::array: {
        ondemand::array a;
        if (auto e = v.get_array().get(a)) return e;
        std::string_view raw;
        if (auto e = a.raw_json().get(raw)) return e;
        s.owned.assign(raw);
        s.text = s.owned;
        return SUCCESS;
    }
    }
    return INCORRECT_TYPE;
}

// A whole decimal number, optionally signed; anything else (letters, a fraction) gives 0.
qint64 wholeNumber(std::string_view t) {
    std::string_view s = t;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    // Eighteen digits always fit in a qint64, while nineteen may overflow, so longer text gives 0.
    if (s.empty() || s.size() > 18) return 0;
    qint64 n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return neg ? -n : n;
}

// These index the Slot array in decodeItem; kCount is its size and must stay last.
enum Key { kSeriesId, kStreamId, kStreamIcon, kCover, kName, kTlUrl, kAdded, kLastModified, kTvArchive, kCount };

// Choosing by length first leaves at most two comparisons per key. A new key must go under the
// case of its exact length, or it is never matched.
int keyIndex(std::string_view k) {
    switch (k.size()) {
    case 4: return k == "name" ? kName : -1;
    case 5: return k == "cover" ? kCover : (k == "added" ? kAdded : -1);
    case 6: return k == "tl_url" ? kTlUrl : -1;
    case 9: return k == "series_id" ? kSeriesId : (k == "stream_id" ? kStreamId : -1);
    case 11: return k == "stream_icon" ? kStreamIcon : -1;
    case 10: return k == "tv_archive" ? kTvArchive : -1;
    case 13: return k == "last_modified" ? kLastModified : -1;
    default: return -1;
    }
}

error_code decodeItem(ondemand::object obj, const QString& kind, bool series, XtItem& item) {
    Slot got[kCount];
    for (auto field : obj) {
        std::string_view key;
        if (auto e = field.unescaped_key().get(key)) return e;
        const int idx = keyIndex(key);
        if (idx < 0) continue; // the iterator skips the unread value
        ondemand::value v;
        if (auto e = field.value().get(v)) return e;
        // Clears what an earlier duplicate left, isNull included, so the last one wins: a null
        // name followed by "A" gives "A".
        got[idx] = Slot{};
        if (auto e = capture(v, got[idx])) return e;
    }
    item.kind = kind;
    item.id = fromView(got[series ? kSeriesId : kStreamId].view());

    // The cover stands in only when stream_icon is missing or null. An empty stream_icon is still
    // chosen and leaves the icon unset.
    const Slot& iconSlot =
        (got[kStreamIcon].present && !got[kStreamIcon].isNull) ? got[kStreamIcon] : got[kCover];
    if (iconSlot.present && !iconSlot.view().empty()) item.icon = fromView(iconSlot.view());

    const Slot& name = got[kName];
    item.name = (name.present && !name.isNull) ? fromView(name.text) : QString();
    const Slot& url = got[kTlUrl];
    item.url = (url.present && !url.isNull) ? fromView(url.text) : QString();

    // Presence alone decides: last_modified is read only when there is no added member at all.
    const Slot& added = got[kAdded].present ? got[kAdded] : got[kLastModified];
    item.added = added.present ? wholeNumber(added.view()) : 0;
    // Accepts both the number 1 and the string "1"; a JSON true has the text "true" and does not
    // count.
    item.tvArchive = got[kTvArchive].present && got[kTvArchive].view() == "1";
    return SUCCESS;
}

QString errorText(error_code e) { return fromView(error_message(e)); }

// Runs `each` over every element of a top-level array. A document that is valid JSON but not an
// array yields nothing; a parse error anywhere fails.
template <class F> QString forEachElement(const QByteArray& utf8, F&& each, bool* isArray) {
    // Kept per thread so that later calls reuse its buffers. It serves one document at a time, so
    // `each` must not call back into this function.
    thread_local ondemand::parser parser;
    padded_string padded(utf8.constData(), size_t(utf8.size()));
    ondemand::document doc;
    if (auto e = parser.iterate(padded).get(doc)) return errorText(e);
    ondemand::json_type t;
    if (auto e = doc.type().get(t)) return errorText(e);
    *isArray = t == ondemand::json_type::array;
    if (!*isArray) {
        // Still validate the whole text: invalid JSON fails even when it is not an array.
        dom::parser validator;
        // On-Demand checks only what is read, and so far that is just the type; the DOM parser
        // goes through everything.
        dom::element ignored;
        if (auto e = validator.parse(padded).get(ignored)) return errorText(e);
        return {};
    }
    ondemand::array arr;
    if (auto e = doc.get_array().get(arr)) return errorText(e);
    for (auto element : arr) {
        ondemand::value v;
        if (auto e = element.get(v)) return errorText(e);
        ondemand::json_type et;
        if (auto e = v.type().get(et)) return errorText(e);
        if (et != ondemand::json_type::object) return QStringLiteral("elemento da lista não é um objeto");
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return errorText(e);
        if (auto e = each(o)) return errorText(e);
    }
    // Past the array there must be nothing but white space.
    if (!doc.current_location().error()) return errorText(TRAILING_CONTENT);
    // Reached only when current_location gave an error, which is how simdjson says that no token
    // is left.
    return {};
}
} // namespace

Result<QList<XtItem>> decodeItems(const QString& kind, const QByteArray& utf8) {
    QList<XtItem> out;
    // Any kind other than live or movie takes its id from series_id instead of stream_id.
    const bool series = kind != QLatin1String("live") && kind != QLatin1String("movie");
    bool isArray = false;
    const QString err = forEachElement(
        utf8,
        [&](ondemand::object o) {
            XtItem item;
            auto e = decodeItem(o, kind, series, item);
            if (!e) out.push_back(std::move(item));
            return e;
        },
        &isArray);
    if (!err.isEmpty()) return Result<QList<XtItem>>::fail(err);
    return Result<QList<XtItem>>::ok(std::move(out));
}

Result<QList<XtCat>> decodeCategories(const QByteArray& utf8) {
    QList<XtCat> out;
    bool isArray = false;
    const QString err = forEachElement(
        utf8,
        [&](ondemand::object o) {
            Slot id, name;
            for (auto field : o) {
                std::string_view key;
                if (auto e = field.unescaped_key().get(key)) return e;
                Slot* target = key == "category_id" ? &id : key == "category_name" ? &name : nullptr;
                if (!target) continue;
                ondemand::value v;
                if (auto e = field.value().get(v)) return e;
                *target = Slot{};
                if (auto e = capture(v, *target)) return e;
            }
            // Unlike an item's name, a missing or null category name becomes the text "null".
            out.push_back(XtCat{fromView(id.view()), fromView(name.view())});
            return SUCCESS;
        },
        &isArray);
    if (!err.isEmpty()) return Result<QList<XtCat>>::fail(err);
    return Result<QList<XtCat>>::ok(std::move(out));
}

// Wraps the object in brackets to reuse the list decoder. Empty input becomes `[]` and two objects
// joined by a comma give two items, so the size check refuses both.
Result<XtItem> XtItem::fromJson(const QString& kind, const QByteArray& objectJson) {
    auto r = decodeItems(kind, QByteArray("[") + objectJson + "]");
    if (!r.isOk()) return Result<XtItem>::fail(r.error);
    if (r.value->size() != 1) return Result<XtItem>::fail(QStringLiteral("não é um objeto"));
    return Result<XtItem>::ok(r.value->first());
}
