// What the simulated panel remembers from one run to the next, like a real panel: the devices
// it knows (serial -> account, which is also the account every token of that serial belongs
// to) and the resume positions per account and key. Kept as JSON in one file of the cache
// folder, replaced atomically (a temporary file beside it, then a rename) on every change.
#pragma once

#include "catalogue.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace sim {

struct Memory {
    std::map<std::string, std::string> devices;                 // serial -> account
    std::map<std::pair<std::string, std::string>, Json> resume; // (account, key) -> {positionMs, durationMs}
};

// The file's name inside the cache folder.
inline constexpr const char* kMemoryFileName = "panel-state.json";

// {"version": 1, "devices": {serial: account}, "resume": {account: {key: position}}}
Json memoryToJson(const Memory& memory);
// Absent, with the reason in `why`, unless the whole document has that form (a position is an
// object with numeric positionMs and durationMs); a half-valid file is not half read.
std::optional<Memory> memoryFromJson(const Json& json, std::string& why);

// What the file holds; empty when it is missing, and empty with a message on stderr when it
// cannot be read or is not in the form above. Never throws.
Memory loadMemory(const std::string& file);

// Writes the text to a temporary file beside `file` (named after the process, as simulators
// may share a cache folder), flushes it to disk and renames it over `file`. False, with a
// message on stderr, on failure; `file` is then left as it was.
bool replaceFile(const std::string& file, const std::string& text);

} // namespace sim
