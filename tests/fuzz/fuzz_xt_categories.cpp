// The streaming decoder of category replies (get_live_categories and its siblings).
//
// Input: the reply body. Properties, besides "no crash, no leak, no UB": it fails exactly when
// the body is not JSON or an element is not an object, and on success gives one category per
// element, in order, with the text forms of category_id and category_name ("null" when missing).
#include "fuzz_check.h"
#include "xt_reference.h"

#include <simdjson.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzzBytes(data, size);
    const auto got = decodeCategories(body);
    // The same bytes with padding room behind them, as the network layer delivers a reply: read
    // in place instead of copied, and must decode identically.
    QByteArray roomy;
    roomy.reserve(body.size() + 64);
    roomy.append(body);
    const auto inPlace = decodeCategories(roomy);
    FUZZ_CHECK(inPlace.isOk() == got.isOk() && inPlace.error == got.error);
    if (got.isOk()) FUZZ_CHECK(*inPlace.value == *got.value);
    QString error;
    const auto tree = parseJson(body, &error);
    if (!tree) {
        if (error == QString::fromUtf8(simdjson::error_message(simdjson::DEPTH_ERROR))) return 0;
        if (got.isOk()) std::fprintf(stderr, "accepted a body that is not JSON: %s\n", qPrintable(error));
        FUZZ_CHECK(!got.isOk());
        return 0;
    }
    if (!tree->isArray()) {
        FUZZ_CHECK(got.isOk() && got.value->isEmpty());
        return 0;
    }
    bool allObjects = true;
    for (const JNode& e : tree->items)
        allObjects = allObjects && e.isObject();
    FUZZ_CHECK(got.isOk() == allObjects);
    if (!allObjects) return 0;
    FUZZ_CHECK(got.value->size() == qsizetype(tree->items.size()));
    for (size_t i = 0; i < tree->items.size(); ++i) {
        const JNode& o = tree->items[i];
        const XtCat& c = got.value->at(qsizetype(i));
        if (!ref::isContainer(o, "category_id")) FUZZ_CHECK(c.id == ref::text(o, "category_id"));
        if (!ref::isContainer(o, "category_name")) FUZZ_CHECK(c.name == ref::text(o, "category_name"));
    }
    return 0;
}
