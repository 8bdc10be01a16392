// The text-form reader for small panel replies (hello, login, details, guide) and the reply-body
// charset handling in front of it.
//
// Input: the first line is the reply's Content-Type, the rest is the body.
// Properties, besides "no crash, no leak, no UB":
//  - what parseJson accepts, nlohmann (our state-file reader, an independent parser) accepts too,
//    and the reverse, except for nesting beyond the reader's guard and integers beyond 64 bits;
//  - a parsed container's text form is JSON again and reads back to the same tree.
#include "core/json.h"
#include "fuzz_check.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace {

bool sameTree(const JNode& a, const JNode& b) {
    if (a.type != b.type || a.text != b.text || a.boolean != b.boolean) return false;
    if (a.members.size() != b.members.size() || a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].key != b.members[i].key || !sameTree(a.members[i].value, b.members[i].value))
            return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!sameTree(a.items[i], b.items[i])) return false;
    return true;
}

// A scalar's text form follows from its type.
void checkNode(const JNode& n) {
    switch (n.type) {
    case JNode::Null:
        FUZZ_CHECK(n.text == QLatin1String("null"));
        break;
    case JNode::Bool:
        FUZZ_CHECK(n.text == (n.boolean ? QLatin1String("true") : QLatin1String("false")));
        break;
    case JNode::Number:
        FUZZ_CHECK(!n.text.isEmpty() && !n.text.back().isSpace());
        break;
    default:
        break;
    }
    for (const auto& m : n.members)
        checkNode(m.value);
    for (const auto& i : n.items)
        checkNode(i);
}

// simdjson refuses integers beyond 64 bits (a number error) where nlohmann falls back to a
// double. Such ids do not occur in practice; the disagreement is a known limit, not a finding.
struct BigIntegerSeen : nlohmann::json_sax<nlohmann::json> {
    bool seen = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& s) override {
        if (s.find_first_of(".eE") == string_t::npos) seen = true;
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

bool hasBigInteger(const QByteArray& utf8) {
    BigIntegerSeen sax;
    nlohmann::json::sax_parse(utf8.constData(), utf8.constData() + utf8.size(), &sax);
    return sax.seen;
}

const QString& numberError() {
    static const QString e = QString::fromUtf8(simdjson::error_message(simdjson::NUMBER_ERROR));
    return e;
}

const QString& depthError() {
    static const QString e = QString::fromUtf8(simdjson::error_message(simdjson::DEPTH_ERROR));
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in = fuzzBytes(data, size);
    const qsizetype nl = in.indexOf('\n');
    const QByteArray contentType = nl >= 0 ? in.left(nl) : QByteArray();
    const QByteArray body = nl >= 0 ? in.mid(nl + 1) : in;

    const QByteArray utf8 = bodyAsUtf8(body, contentType);
    QString error;
    const auto root = parseJson(utf8, &error);

    // nlohmann stops at a NUL byte as if the text ended there; JSON has no bare NUL anywhere.
    const bool hasNul = utf8.contains('\0');
    const bool nlohmannOk =
        !hasNul && nlohmann::json::accept(utf8.constData(), utf8.constData() + utf8.size());
    if (root) {
        FUZZ_CHECK(nlohmannOk);
        checkNode(*root);
        if (root->isObject() || root->isArray()) {
            QString again;
            const auto back = parseJson(root->text.toUtf8(), &again);
            if (!back)
                std::fprintf(stderr, "text form does not read back (%s): %s\n", qPrintable(again),
                             qPrintable(root->text));
            FUZZ_CHECK(back && sameTree(*root, *back));
        }
    } else {
        FUZZ_CHECK(!error.isEmpty());
        if (error == depthError()) return 0;
        if (error == numberError() && nlohmannOk && hasBigInteger(utf8)) return 0;
        FUZZ_CHECK(!nlohmannOk);
    }
    return 0;
}
