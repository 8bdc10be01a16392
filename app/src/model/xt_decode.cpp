#include "model/xt_decode.h"

#include "core/json_text.h"

#include <cstring>
#include <simdjson.h>
#include <string_view>

namespace {
using namespace simdjson;

using jsontext::fromView;
using jsontext::trimmed;

// Reads a value in full for its validity alone. On-Demand checks nothing of what it skips, so an
// unused member could otherwise hide broken JSON ("tru", a missing colon) and such a reply would
// pass as if it were JSON.
error_code validate(ondemand::value v, int depth) {
    // A reply of nested brackets must not exhaust a worker's stack.
    if (depth > jsontext::kMaxJsonDepth) return DEPTH_ERROR;
    ondemand::json_type t;
    if (auto e = v.type().get(t)) return e;
    switch (t) {
    case ondemand::json_type::object: {
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return e;
        for (auto field : o) {
            std::string_view key;
            if (auto e = field.unescaped_key().get(key)) return e;
            ondemand::value child;
            if (auto e = field.value().get(child)) return e;
            if (auto e = validate(child, depth + 1)) return e;
        }
        return SUCCESS;
    }
    case ondemand::json_type::array: {
        ondemand::array a;
        if (auto e = v.get_array().get(a)) return e;
        for (auto element : a) {
            ondemand::value child;
            if (auto e = element.get(child)) return e;
            if (auto e = validate(child, depth + 1)) return e;
        }
        return SUCCESS;
    }
    case ondemand::json_type::string: {
        std::string_view str;
        return v.get_string().get(str);
    }
    case ondemand::json_type::number: {
        ondemand::number n;
        return v.get_number().get(n);
    }
    case ondemand::json_type::boolean: {
        bool b;
        return v.get_bool().get(b);
    }
    case ondemand::json_type::null: {
        bool n = false;
        if (auto e = v.is_null().get(n)) return e;
        return n ? SUCCESS : INCORRECT_TYPE;
    }
    }
    return INCORRECT_TYPE;
}

// A container's exact source text, checked in full. Only odd replies put one where a text is
// expected, so the second parse of that snippet costs nothing in practice.
error_code containerText(ondemand::value v, bool object, std::string_view& out) {
    if (object) {
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return e;
        if (auto e = o.raw_json().get(out)) return e;
    } else {
        ondemand::array a;
        if (auto e = v.get_array().get(a)) return e;
        if (auto e = a.raw_json().get(out)) return e;
    }
    thread_local dom::parser checker; // iterative: no stack to exhaust
    dom::element ignored;
    return checker.parse(out.data(), out.size()).get(ignored);
}

// One captured member: missing, JSON null, or present with its text form.
struct Slot {
    bool present = false;
    bool isNull = false;
    // Points into the reply (numbers, containers) or into the parser's string buffer (unescaped
    // strings); both stay valid until the parser reads the next reply.
    std::string_view text;

    std::string_view view() const { return present ? text : std::string_view("null"); }
};

error_code capture(ondemand::value v, Slot& s) {
    s.present = true;
    ondemand::json_type t;
    if (auto e = v.type().get(t)) return e;
    switch (t) {
    case ondemand::json_type::string:
        return v.get_string().get(s.text);
    case ondemand::json_type::number: {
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
        return n ? SUCCESS : INCORRECT_TYPE;
    }
    case ondemand::json_type::object:
        return containerText(v, true, s.text);
    case ondemand::json_type::array:
        return containerText(v, false, s.text);
    }
    return INCORRECT_TYPE;
}

// A whole decimal number, optionally signed; anything else (letters, a fraction) gives 0.
qint64 wholeNumber(std::string_view t) {
    std::string_view s = t;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 18) return 0;
    qint64 n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return neg ? -n : n;
}

enum Key {
    kSeriesId,
    kStreamId,
    kStreamIcon,
    kCover,
    kName,
    kTlUrl,
    kAdded,
    kLastModified,
    kTvArchive,
    kNum,
    kCount
};

// Compares with a literal of known length without a call to memcmp (this runs for every member of
// every element).
template <size_t N> bool is(std::string_view k, const char (&lit)[N]) {
    return std::memcmp(k.data(), lit, N - 1) == 0;
}

int keyIndex(std::string_view k) {
    switch (k.size()) {
    case 3:
        return k == "num" ? kNum : -1;
    case 4:
        return is(k, "name") ? kName : -1;
    case 5:
        return is(k, "cover") ? kCover : (is(k, "added") ? kAdded : -1);
    case 6:
        return is(k, "tl_url") ? kTlUrl : -1;
    case 9:
        return is(k, "series_id") ? kSeriesId : (is(k, "stream_id") ? kStreamId : -1);
    case 11:
        return is(k, "stream_icon") ? kStreamIcon : -1;
    case 10:
        return is(k, "tv_archive") ? kTvArchive : -1;
    case 13:
        return is(k, "last_modified") ? kLastModified : -1;
    default:
        return -1;
    }
}

// Reads one element's members into slots; the texts stay in the parser's buffers until the next
// element, so the caller copies what it keeps at once.
struct ItemSlots {
    Slot got[kCount];
};

error_code readItem(ondemand::object obj, ItemSlots& out) {
    for (auto field : obj) {
        std::string_view key;
        if (auto e = field.unescaped_key().get(key)) return e;
        const int idx = keyIndex(key);
        ondemand::value v;
        if (auto e = field.value().get(v)) return e;
        if (idx < 0) {
            if (auto e = validate(v, 1)) return e;
            continue;
        }
        out.got[idx] = Slot{};
        if (auto e = capture(v, out.got[idx])) return e;
    }
    return SUCCESS;
}

QString errorText(error_code e) {
    return fromView(error_message(e));
}

// Runs `each` over every element of a top-level array. A document that is valid JSON but not an
// array yields nothing; a parse error anywhere fails.
//
// Kernel: this file is built without -march, so On-Demand's walk is simdjson's generic code. The
// heavy parts do not depend on that: the structural index and string unescaping go through the
// kernel the library picks at run time (AVX-512 or AVX2 where present). An AVX2 build of this
// file measured within 5% of the generic one (bench/run), not worth a second, dispatched build.
template <class F> QString forEachElement(const QByteArray& utf8, F&& each, bool* isArray) {
    thread_local ondemand::parser parser;
    // simdjson reads up to SIMDJSON_PADDING bytes past the end. The network layer reserves that
    // room behind a reply, so the body is read in place; other buffers are copied first (for a
    // whole catalogue the copy alone costs about a tenth of the decode).
    const qsizetype room = const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd();
    padded_string copy;
    padded_string_view padded;
    if (room >= qsizetype(SIMDJSON_PADDING)) {
        padded = padded_string_view(utf8.constData(), size_t(utf8.size()), size_t(utf8.size() + room));
    } else {
        copy = padded_string(utf8.constData(), size_t(utf8.size()));
        padded = copy;
    }
    ondemand::document doc;
    if (auto e = parser.iterate(padded).get(doc)) return errorText(e);
    ondemand::json_type t;
    if (auto e = doc.type().get(t)) return errorText(e);
    *isArray = t == ondemand::json_type::array;
    if (!*isArray) {
        // Still validate the whole text: invalid JSON fails even when it is not an array.
        dom::parser validator;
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
    return {};
}
} // namespace

XtCatalogue::Span XtCatalogue::append(std::string_view v) {
    const Span s{quint32(m_block.size()), quint32(v.size())};
    m_block.append(v.data(), v.size());
    return s;
}

Result<XtCatalogue> XtCatalogue::decode(const QString& kind, const QByteArray& utf8) {
    XtCatalogue out;
    out.m_kind = kind;
    const bool live = kind == QLatin1String("live");
    const bool series = !live && kind != QLatin1String("movie");
    // Offsets are 32-bit: a reply that could outgrow them is refused (the network layer caps
    // replies far below that).
    if (quint64(utf8.size()) >= 0xFFFFFFFFull) return Result<XtCatalogue>::fail(errorText(CAPACITY));
    bool isArray = false;
    // Room from a guess instead of counting the elements first (a second pass over the whole
    // structural index, a sixth of the decode): real elements take 300 to 1000 bytes of the reply
    // and a third of that is kept text. Room never filled is never touched, and what is left
    // over goes back without a copy at the end; a reply of smaller elements grows the buffers.
    out.m_entries.reserve(size_t(utf8.size()) / 256);
    out.m_block.reserve(size_t(utf8.size()) / 3);
    const QString err = forEachElement(
        utf8,
        [&](ondemand::object o) {
            ItemSlots in;
            if (auto e = readItem(o, in)) return e;
            const Slot* got = in.got;
            Entry en;
            en.id = out.append(got[series ? kSeriesId : kStreamId].view());
            const Slot& iconSlot =
                (got[kStreamIcon].present && !got[kStreamIcon].isNull) ? got[kStreamIcon] : got[kCover];
            if (iconSlot.present) en.icon = out.append(iconSlot.view());
            const Slot& name = got[kName];
            if (name.present && !name.isNull) en.name = out.append(name.text);
            const Slot& url = got[kTlUrl];
            if (url.present && !url.isNull) en.url = out.append(url.text);
            const Slot& added = got[kAdded].present ? got[kAdded] : got[kLastModified];
            en.added = added.present ? addedSeconds(wholeNumber(added.view())) : 0;
            en.tvArchive = got[kTvArchive].present && got[kTvArchive].view() == "1";
            if (live && got[kNum].present) {
                const qint64 n = wholeNumber(got[kNum].view());
                en.number = n > 0 && n < 100000 ? qint32(n) : 0;
            }
            out.m_entries.push_back(en);
            return SUCCESS;
        },
        &isArray);
    if (!err.isEmpty()) return Result<XtCatalogue>::fail(err);
    out.m_block.shrinkToFit();
    out.m_entries.shrinkToFit();
    return Result<XtCatalogue>::ok(std::move(out));
}

std::optional<QString> XtCatalogue::icon(qsizetype i) const {
    const Span s = entry(i).icon;
    if (s.size == 0) return std::nullopt;
    return qtext(s);
}

XtItem XtCatalogue::item(qsizetype i) const {
    const Entry& e = entry(i);
    XtItem it;
    it.kind = m_kind;
    it.id = qtext(e.id);
    it.name = qtext(e.name);
    it.icon = icon(i);
    it.url = qtext(e.url);
    it.added = e.added;
    it.tvArchive = e.tvArchive;
    it.number = e.number;
    return it;
}

QList<XtItem> XtCatalogue::toList() const {
    QList<XtItem> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.push_back(item(i));
    return out;
}

Result<QList<XtItem>> decodeItems(const QString& kind, const QByteArray& utf8) {
    auto r = XtCatalogue::decode(kind, utf8);
    if (!r.isOk()) return Result<QList<XtItem>>::fail(r.error);
    return Result<QList<XtItem>>::ok(r.value->toList());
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
                ondemand::value v;
                if (auto e = field.value().get(v)) return e;
                if (!target) {
                    if (auto e = validate(v, 1)) return e;
                    continue;
                }
                *target = Slot{};
                if (auto e = capture(v, *target)) return e;
            }
            out.push_back(XtCat{fromView(id.view()), fromView(name.view())});
            return SUCCESS;
        },
        &isArray);
    if (!err.isEmpty()) return Result<QList<XtCat>>::fail(err);
    return Result<QList<XtCat>>::ok(std::move(out));
}

Result<XtItem> XtItem::fromJson(const QString& kind, const QByteArray& objectJson) {
    auto r = decodeItems(kind, QByteArray("[") + objectJson + "]");
    if (!r.isOk()) return Result<XtItem>::fail(r.error);
    if (r.value->size() != 1) return Result<XtItem>::fail(QStringLiteral("não é um objeto"));
    return Result<XtItem>::ok(r.value->first());
}
