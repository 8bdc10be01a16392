// The streaming decoder of catalogue item replies (get_live_streams, get_vod_streams,
// get_series), which receives the largest and least trusted bodies of all.
//
// Input: the first byte picks the catalogue kind, the rest is the reply body.
// Properties, besides "no crash, no leak, no UB":
//  - it fails exactly when the body is not JSON or an array element is not an object
//    (the text-form reader, which validates fully, is the judge of "JSON");
//  - on success every item equals the plain reading of the rules in xt_reference.h;
//  - XtItem::fromJson on the same bytes agrees with the tree reader about single objects.
#include "fuzz_check.h"
#include "xt_reference.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace {
const QString kKinds[] = {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                          QStringLiteral("radio")};

void compare(const XtItem& got, const XtItem& want, const JNode& o) {
    FUZZ_CHECK(got.kind == want.kind);
    // Members holding containers: only presence matters, their spelling differs by design.
    if (!ref::isContainer(o, "stream_id") && !ref::isContainer(o, "series_id")) FUZZ_CHECK(got.id == want.id);
    if (!ref::isContainer(o, "name")) FUZZ_CHECK(got.name == want.name);
    if (!ref::isContainer(o, "tl_url")) FUZZ_CHECK(got.url == want.url);
    if (!ref::isContainer(o, "stream_icon") && !ref::isContainer(o, "cover"))
        FUZZ_CHECK(got.icon == want.icon);
    else
        FUZZ_CHECK(got.icon.has_value() == want.icon.has_value());
    FUZZ_CHECK(got.added == want.added);
    FUZZ_CHECK(got.tvArchive == want.tvArchive);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QString& kind = kKinds[data[0] % 4];
    const QByteArray body = fuzzBytes(data + 1, size - 1);

    const auto got = decodeItems(kind, body);
    // The same bytes with padding room behind them, as the network layer delivers a reply: read
    // in place instead of copied, and must decode identically.
    QByteArray roomy;
    roomy.reserve(body.size() + 64);
    roomy.append(body);
    const auto inPlace = decodeItems(kind, roomy);
    FUZZ_CHECK(inPlace.isOk() == got.isOk() && inPlace.error == got.error);
    if (got.isOk()) FUZZ_CHECK(*inPlace.value == *got.value);
    QString error;
    const auto tree = parseJson(body, &error);
    if (!tree) {
        // Nesting past the tree reader's guard is still JSON; nothing to compare against.
        if (error == QString::fromUtf8(simdjson::error_message(simdjson::DEPTH_ERROR))) return 0;
        // The tree reader refuses some valid documents that are a lone number (a number followed
        // by a long run of white space); the catalogue decoder reads them as "not a list", which
        // is right. An independent parser decides.
        if (got.isOk() && got.value->isEmpty() && nlohmann::json::accept(body.begin(), body.end())) return 0;
        if (got.isOk()) std::fprintf(stderr, "accepted a body that is not JSON: %s\n", qPrintable(error));
        FUZZ_CHECK(!got.isOk());
        return 0;
    }
    if (!tree->isArray()) {
        FUZZ_CHECK(got.isOk() && got.value->isEmpty());
    } else {
        bool allObjects = true;
        for (const JNode& e : tree->items)
            allObjects = allObjects && e.isObject();
        if (!allObjects) {
            FUZZ_CHECK(!got.isOk());
        } else {
            if (!got.isOk()) std::fprintf(stderr, "refused a valid reply: %s\n", qPrintable(got.error));
            FUZZ_CHECK(got.isOk());
            FUZZ_CHECK(got.value->size() == qsizetype(tree->items.size()));
            for (size_t i = 0; i < tree->items.size(); ++i)
                compare(got.value->at(qsizetype(i)), ref::item(kind, tree->items[i]), tree->items[i]);
        }
    }

    const auto one = XtItem::fromJson(kind, body);
    if (tree->isObject()) {
        FUZZ_CHECK(one.isOk());
        compare(*one.value, ref::item(kind, *tree), *tree);
    } else {
        FUZZ_CHECK(!one.isOk());
    }
    return 0;
}
