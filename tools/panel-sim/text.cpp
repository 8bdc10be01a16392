/*
 * Stateless conversions between bytes, text and dates: base64 in two alphabets, hex, SHA-256
 * digests, local and UTC time, and strict number parsing. Both base64 encoders share one routine
 * and differ in alphabet and padding. The digest functions return raw bytes, which need hexOf or
 * an encoder before they are printed. The local date functions follow the process's time zone, so
 * their results change with it.
 */
#include "text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sim {

namespace {
constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view in, const char* alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 input bytes give 6 / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const size_t rest = in.size() - i;
    // One leftover byte fills two characters and two bytes fill three, with zero bits making up
    // the last one; padding completes the group of four.
    if (rest == 1) {
        const uint32_t v = uint8_t(in[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

std::tm localTm(int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    // The _r form fills the caller's struct, so threads share no static buffer.
    localtime_r(&tt, &tm);
    return tm;
}
} // namespace

std::string base64(std::string_view bytes) {
    return encode(bytes, kStd, true);
}
std::string base64UrlNoPad(std::string_view bytes) {
    return encode(bytes, kUrl, false);
}

std::string base64UrlDecode(std::string_view text) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const char* p = std::find(kUrl, kUrl + 64, c);
        // Padding and the standard alphabet's + and / are rejected too. Empty input also returns
        // an empty string, so a caller cannot tell the two cases apart.
        if (p == kUrl + 64) return {};
        acc = (acc << 6) | static_cast<uint32_t>(p - kUrl);
        bits += 6;
        // Only the low `bits` bits of acc are still wanted; older ones shift out of the unsigned
        // value harmlessly. "TWE" brings 18 bits: "M" comes out after the second character, "a"
        // after the third, and the last 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len);
    // The length is passed explicitly because a digest may contain zero bytes.
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string sha256(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string localDateTime(int64_t unixSeconds) {
    const std::tm tm = localTm(unixSeconds);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string isoUtc(int64_t unixSeconds) {
    const time_t tt = static_cast<time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

int64_t localMidnight(int64_t unixSeconds) {
    std::tm tm = localTm(unixSeconds);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Lets mktime work out whether summer time applies at midnight; the flag of the given time
    // would be an hour off on a day when the clocks change.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

int64_t localDayNumber(int64_t unixSeconds) {
    const std::tm tm = localTm(unixSeconds);
    // Days from civil date (proleptic Gregorian), independent of the time zone's offset.
    int y = tm.tm_year + 1900;
    const unsigned m = static_cast<unsigned>(tm.tm_mon + 1);
    const unsigned d = static_cast<unsigned>(tm.tm_mday);
    // Counts January and February as part of the previous year, which puts the leap day at the
    // very end of a year.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 here. For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so
    // doe is 135080; 4 * 146097 + 135080 - 719468 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string toLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the subtraction would wrap and substr
    // would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int64_t parseId(std::string_view s) {
    // Fifteen digits fit easily in int64_t, so the loop needs no overflow check. Leading zeros are
    // accepted ("007" is 7), while signs and spaces give -1.
    if (s.empty() || s.size() > 15) return -1;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace sim
