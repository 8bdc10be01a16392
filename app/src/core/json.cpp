#include "core/json.h"

#include "core/json_text.h"
#include <QList>
#include <QStringDecoder>

#include <simdjson.h>

namespace {
using namespace simdjson;

using jsontext::fromView;
using jsontext::trimmed;

error_code readValue(ondemand::value v, JNode& out, int depth);

// Members keep document order and repeated keys are all stored; JNode::get() decides which one
// counts. On an error `out` is left half filled, which is harmless because parseJson() then drops
// the tree.
error_code readObject(ondemand::object obj, JNode& out, int depth) {
    out.type = JNode::Object;
    for (auto field : obj) {
        std::string_view key;
        // On-Demand moves forward through the text, so the key has to be taken before the value.
        // The unescaped key stays readable while the child is parsed, as it lives in the parser's
        // own string buffer.
        if (auto e = field.unescaped_key().get(key)) return e;
        JNode child;
        ondemand::value v;
        if (auto e = field.value().get(v)) return e;
        if (auto e = readValue(v, child, depth + 1)) return e;
        out.members.push_back({fromView(key), std::move(child)});
    }
    return SUCCESS;
}

error_code readArray(ondemand::array arr, JNode& out, int depth) {
    out.type = JNode::Array;
    for (auto element : arr) {
        ondemand::value v;
        if (auto e = element.get(v)) return e;
        JNode child;
        if (auto e = readValue(v, child, depth + 1)) return e;
        out.items.push_back(std::move(child));
    }
    return SUCCESS;
}

// Rebuilds the compact JSON text of a container from its parsed children; used as the text
// form of objects and arrays (only ever shown in odd cases, so exact spacing does not matter).
QString containerText(const JNode& n);

// Strings are quoted and escaped here: a"b becomes "a\"b". Numbers, booleans and null already hold
// their JSON spelling in `text`, so it is returned unchanged.
QString scalarJson(const JNode& n) {
    if (n.type == JNode::String) {
        // Control characters must be escaped too, or the text is no longer JSON.
        QString s;
        s.reserve(n.text.size() + 2);
        s += QLatin1Char('"');
        for (QChar c : n.text) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
                s += QLatin1Char('\\');
                s += c;
            } else if (c.unicode() < 0x20) {
                s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                s += c;
            }
        }
        s += QLatin1Char('"');
        return s;
    }
    if (n.type == JNode::Object || n.type == JNode::Array) return containerText(n);
    return n.text;
}

QString containerText(const JNode& n) {
    QString s;
    if (n.type == JNode::Object) {
        s += QLatin1Char('{');
        bool first = true;
        for (const auto& [k, v] : n.members) {
            if (!first) s += QLatin1Char(',');
            first = false;
            // The key goes through a temporary string node so that it gets the same escaping as a
            // string value.
            JNode key;
            key.type = JNode::String;
            key.text = k;
            s += scalarJson(key) + QLatin1Char(':') + scalarJson(v);
        }
        s += QLatin1Char('}');
    } else {
        s += QLatin1Char('[');
        bool first = true;
        for (const auto& v : n.items) {
            if (!first) s += QLatin1Char(',');
            first = false;
            s += scalarJson(v);
        }
        s += QLatin1Char(']');
    }
    return s;
}

error_code readValue(ondemand::value v, JNode& out, int depth) {
    if (depth > jsontext::kMaxJsonDepth) return DEPTH_ERROR;
    ondemand::json_type t;
    if (auto e = v.type().get(t)) return e;
    switch (t) {
    case ondemand::json_type::object: {
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return e;
        if (auto e = readObject(o, out, depth)) return e;
        out.text = containerText(out);
        return SUCCESS;
    }
    case ondemand::json_type::array: {
        ondemand::array a;
        if (auto e = v.get_array().get(a)) return e;
        if (auto e = readArray(a, out, depth)) return e;
        out.text = containerText(out);
        return SUCCESS;
    }
    case ondemand::json_type::string: {
        std::string_view s;
        if (auto e = v.get_string().get(s)) return e;
        out.type = JNode::String;
        out.text = fromView(s);
        return SUCCESS;
    }
    case ondemand::json_type::number: {
        // Validate the number, then keep its exact text.
        ondemand::number num;
        std::string_view raw = trimmed(v.raw_json_token());
        if (auto e = v.get_number().get(num)) return e;
        out.type = JNode::Number;
        out.text = fromView(raw);
        return SUCCESS;
    }
    case ondemand::json_type::boolean: {
        bool b;
        if (auto e = v.get_bool().get(b)) return e;
        out.type = JNode::Bool;
        out.boolean = b;
        out.text = b ? QStringLiteral("true") : QStringLiteral("false");
        return SUCCESS;
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        if (auto e = v.is_null().get(isNull)) return e;
        if (!isNull) return INCORRECT_TYPE;
        out.type = JNode::Null;
        out.text = QStringLiteral("null");
        return SUCCESS;
    }
    }
    return INCORRECT_TYPE;
}
} // namespace

// Searches from the back, so the last of several equal keys wins: {"a":1,"a":2} gives 2 for "a".
// The pointer refers into this node and lasts only while its members stay unchanged.
const JNode* JNode::get(QStringView key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->key == key) return &it->value;
    return nullptr;
}

// An absent key gives nullopt, but a member holding JSON null gives the text "null", so callers
// can tell them apart.
std::optional<QString> JNode::textOf(QStringView key) const {
    if (const JNode* n = get(key)) return n->text;
    return std::nullopt;
}

std::optional<JNode> parseJson(const QByteArray& utf8, QString* error) {
    auto fail = [&](error_code e) -> std::optional<JNode> {
        if (error) *error = QString::fromUtf8(error_message(e));
        return std::nullopt;
    };
    thread_local ondemand::parser parser;
    thread_local dom::parser validator;
    padded_string padded(utf8.constData(), size_t(utf8.size()));
    // The lazy reader below only checks what it visits; the full validation rejects trailing
    // text, bad UTF-8 and broken structure anywhere (these replies are small).
    dom::element validated;
    if (auto e = validator.parse(padded).get(validated)) return fail(e);
    ondemand::document doc;
    if (auto e = parser.iterate(padded).get(doc)) return fail(e);
    JNode root;
    // A scalar document cannot be turned into a value; read it through the document itself.
    bool scalar = false;
    if (auto e = doc.is_scalar().get(scalar)) return fail(e);
    if (scalar) {
        ondemand::json_type t;
        if (auto e = doc.type().get(t)) return fail(e);
        if (t == ondemand::json_type::string) {
            std::string_view s;
            if (auto e = doc.get_string().get(s)) return fail(e);
            root.type = JNode::String;
            root.text = fromView(s);
        } else if (t == ondemand::json_type::number) {
            std::string_view raw;
            if (auto e = doc.raw_json_token().get(raw)) return fail(e);
            double d;
            if (auto e = doc.get_double().get(d)) {
                // Big integers do not fit a double's parse path in every build; accept any number.
                ondemand::number n;
                if (auto e2 = doc.get_number().get(n)) return fail(e2);
                (void)e;
            }
            root.type = JNode::Number;
            root.text = fromView(trimmed(raw));
        } else if (t == ondemand::json_type::boolean) {
            bool b;
            // Read from the validated tree: On-Demand refuses a root true/false followed by a few
            // blanks ("true    ") as not a boolean.
            if (auto e = validated.get_bool().get(b)) return fail(e);
            root.type = JNode::Bool;
            root.boolean = b;
            root.text = b ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            // From the validated tree too: On-Demand refuses a root null followed by blanks.
            if (!validated.is_null()) return fail(INCORRECT_TYPE);
        }
    } else {
        ondemand::value v;
        if (auto e = doc.get_value().get(v)) return fail(e);
        if (auto e = readValue(v, root, 0)) return fail(e);
    }
    return root;
}

// Without a charset, JSON types pass through as UTF-8 and other types, or an empty header, are
// read as Latin-1: byte E9 becomes C3 A9.
QByteArray bodyAsUtf8(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray ct = contentType.toLower();
    QByteArray charset;
    // The 8 skips "charset=". For text/html; charset="ISO-8859-1"; x=y the lower-cased rest is cut
    // at the semicolon, trimmed and stripped of its quotes, leaving iso-8859-1.
    if (int i = ct.indexOf("charset="); i >= 0) {
        charset = ct.mid(i + 8);
        if (int semi = charset.indexOf(';'); semi >= 0) charset.truncate(semi);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    if (charset.isEmpty()) {
        const QByteArray mime = ct.split(';').first().trimmed();
        const bool json = mime == "application/json" || mime.endsWith("+json");
        if (json) return body;
        return QString::fromLatin1(body).toUtf8();
    }
    if (charset == "utf-8" || charset == "utf8") return body;
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii")
        return QString::fromLatin1(body).toUtf8();
    QStringDecoder dec(charset.constData());
    // An encoding Qt does not know falls back to Latin-1, which has a character for each byte
    // value and so cannot fail.
    if (!dec.isValid()) return QString::fromLatin1(body).toUtf8();
    return QString(dec.decode(body)).toUtf8();
}
