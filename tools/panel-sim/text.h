// Small text helpers shared by the simulator's handlers.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sim {

std::string base64(std::string_view bytes);
std::string base64UrlNoPad(std::string_view bytes);
std::string base64UrlDecode(std::string_view text); // "" when invalid
std::string hexOf(std::string_view bytes);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256(std::string_view data);

// Local wall-clock text "YYYY-MM-DD HH:MM:SS" of a Unix time, as an IPTV server writes it.
std::string localDateTime(int64_t unixSeconds);
// "YYYY-MM-DDTHH:MM:SSZ" in UTC.
std::string isoUtc(int64_t unixSeconds);
// Unix time of local midnight that starts the day holding the given time.
int64_t localMidnight(int64_t unixSeconds);
// Days since 1970-01-01 of the local date holding the given time (a stable day key).
int64_t localDayNumber(int64_t unixSeconds);

std::string toLower(std::string s);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
// Parses a whole non-negative decimal number; -1 when the text is anything else.
int64_t parseId(std::string_view s);

} // namespace sim
