// Shared by the fuzz harnesses: a failed property is reported like a crash, so libFuzzer keeps
// the input that broke it.
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Nesting of a parsed tree; the text-form reader refuses documents deeper than its guard, so the
// harnesses compare against it only below that depth.
inline int depthOf(const JNode& n) {
    int d = 0;
    for (const auto& m : n.members)
        d = std::max(d, depthOf(m.value));
    for (const auto& i : n.items)
        d = std::max(d, depthOf(i));
    return (n.isObject() || n.isArray()) ? d + 1 : 0;
}
