/*
 * Converts the remembered devices and resume positions to and from JSON and moves that JSON in and
 * out of one file. Loading runs from file text through a parse that does not throw to a strict
 * check of the form, and a failure along the way ends in an empty Memory rather than an error for
 * the caller. Saving is left to the caller, who passes the serialised text to the atomic file
 * replacement.
 */
#include "memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sim {

namespace {

constexpr int kVersion = 1;

} // namespace

Json memoryToJson(const Memory& memory) {
    // Both maps start as explicit objects, because a default Json is null: an empty memory would
    // otherwise be written as null and be refused by memoryFromJson on the next start.
    Json devices = Json::object();
    for (const auto& [sn, account] : memory.devices)
        devices[sn] = account;
    // The pair key becomes two nested levels, so the entry ("demo", "k1") is written as
    // resume.demo.k1 and the loader joins the two names again.
    Json resume = Json::object();
    for (const auto& [where, position] : memory.resume)
        resume[where.first][where.second] = position;
    return Json{{"version", kVersion}, {"devices", std::move(devices)}, {"resume", std::move(resume)}};
}

std::optional<Memory> memoryFromJson(const Json& json, std::string& why) {
    const auto broken = [&why](std::string reason) -> std::optional<Memory> {
        why = std::move(reason);
        return std::nullopt;
    };
    if (!json.is_object()) return broken("not a JSON object");
    const auto version = json.find("version");
    // The integer test comes before get, so a version given as text or as 1.0 is refused instead
    // of converted or thrown on.
    if (version == json.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion)
        return broken("no \"version\": 1");

    Memory memory;
    const auto devices = json.find("devices");
    if (devices == json.end() || !devices->is_object()) return broken("\"devices\" is not an object");
    for (const auto& [sn, account] : devices->items()) {
        if (sn.empty() || !account.is_string() || account.get<std::string>().empty())
            return broken("device \"" + sn + "\" has no account name");
        memory.devices[sn] = account.get<std::string>();
    }

    const auto resume = json.find("resume");
    if (resume == json.end() || !resume->is_object()) return broken("\"resume\" is not an object");
    for (const auto& [account, positions] : resume->items()) {
        if (!positions.is_object())
            return broken("the resume positions of \"" + account + "\" are not an object");
        for (const auto& [key, position] : positions.items()) {
            // contains must come first: operator[] on a const Json does not insert, so it may only
            // be used for a key that is there.
            const auto number = [&position](const char* name) {
                return position.contains(name) && position[name].is_number();
            };
            if (!position.is_object() || !number("positionMs") || !number("durationMs"))
                return broken("resume \"" + key + "\" of \"" + account + "\" is not two numbers");
            memory.resume[{account, key}] = position;
        }
    }
    return memory;
}

Memory loadMemory(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {}; // a first start: nothing to remember yet
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "panel_sim: cannot read " << file << "; starting with no known devices" << std::endl;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Without exceptions: a truncated or foreign file is discarded, not fatal.
    const Json json = Json::parse(text.str(), nullptr, false);
    // This reason stands when the parse itself fails, an empty file included; memoryFromJson
    // overwrites it when the text is JSON of the wrong form.
    std::string why = "not valid JSON";
    std::optional<Memory> memory;
    if (!json.is_discarded()) memory = memoryFromJson(json, why);
    if (!memory) {
        std::cerr << "panel_sim: ignoring " << file << " (" << why << "); starting with no known devices"
                  << std::endl;
        return {};
    }
    return *memory;
}

bool replaceFile(const std::string& file, const std::string& text) {
    const std::string temporary = file + ".new-" + std::to_string(::getpid());
    const auto fail = [&](const char* what) {
        std::cerr << "panel_sim: cannot " << what << " " << file << " (" << std::strerror(errno) << ")"
                  << std::endl;
        ::unlink(temporary.c_str());
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("write");
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from the bytes already
        // accepted. Empty text skips the loop and still replaces the file with an empty one.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return fail("write");
        }
        done += static_cast<size_t>(n);
    }
    // On disk before the rename, so a crash leaves the old file or the new one, never a piece.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("flush");
    }
    // A late write error can surface at close, so it is checked before the rename makes the new
    // file visible.
    if (::close(fd) != 0) return fail("write");
    if (std::rename(temporary.c_str(), file.c_str()) != 0) return fail("replace");
    return true;
}

} // namespace sim
