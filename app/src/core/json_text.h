// Small helpers shared by the two JSON readers (json.cpp, xt_decode.cpp).
#pragma once

#include <QString>
#include <string_view>

namespace jsontext {

// Depth guard of both readers: a hostile reply of nested brackets must not exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;

inline QString fromView(std::string_view v) {
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// A number's raw token can carry the white space that follows it.
inline std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

} // namespace jsontext
