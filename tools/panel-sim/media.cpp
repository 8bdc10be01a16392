/*
 * Makes the demo's streams with ffmpeg and serves them from the cache folder. livePlaylist and
 * segment both go through loopOf, which lets one thread run makeLoop for a channel while others
 * wait on a shared future; vodFile does the same for the single film. New media is built in a work
 * folder and renamed into place when finished, under a file lock, so a final path holds complete
 * media. A loop on disk is read back by readLoop, and segment then uses the tick and packet totals
 * gathered there to shift each copy it serves through shiftToPass.
 */
#include "media.h"

#include "process.h"
#include "tls.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace sim {

namespace {

// drawtext opens this exact path, so without the font the picture channels, the subtitles and the
// film cannot be made. Radio stations draw no text and do not need it.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// A whole multiple of kSegmentSeconds, 16 / 4 = 4 full segments, so no short piece is left at the
// end. The subtitle times in writeSubtitles run up to 15 s and must stay within this length.
constexpr int kLoopSeconds = 16;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Process id and thread id together keep work folders apart between simulators sharing a cache and
// between threads of one. A later thread may get the same id again, which is why callers empty the
// folder before using it.
std::string uniqueSuffix() {
    std::ostringstream s;
    s << ::getpid() << "-" << std::this_thread::get_id();
    return s.str();
}

// MPEG-TS timestamps are 33-bit counts of a 90 kHz clock.
constexpr uint64_t kTsWrap = uint64_t(1) << 33;

// The 33 bits lie in five bytes as 3, 8, 7, 8 and 7 bits; the lowest bit of bytes 0, 2 and 4 is a
// marker and is shifted or masked away.
uint64_t readPesTime(const unsigned char* p) {
    return (uint64_t((p[0] >> 1) & 7) << 30) | (uint64_t(p[1]) << 22) | (uint64_t(p[2] >> 1) << 15) |
           (uint64_t(p[3]) << 7) | uint64_t(p[4] >> 1);
}

// The reverse of readPesTime: the top four bits of byte 0, which tell a PTS from a DTS, are kept
// and the three marker bits are set to 1. One second, t = 90000, gives 00 05 BF 21 in bytes 1 to
// 4. `t` must already be below kTsWrap.
void writePesTime(unsigned char* p, uint64_t t) {
    p[0] = static_cast<unsigned char>((p[0] & 0xF0) | (((t >> 30) & 7) << 1) | 1);
    p[1] = static_cast<unsigned char>(t >> 22);
    p[2] = static_cast<unsigned char>((((t >> 15) & 0x7F) << 1) | 1);
    p[3] = static_cast<unsigned char>(t >> 7);
    p[4] = static_cast<unsigned char>(((t & 0x7F) << 1) | 1);
}

// Moves a transport stream segment into pass `pass` of its loop, in place: every PCR, PTS
// and DTS gains the passes' duration, and every continuity counter the packets sent in the
// passes before, so the stream reads as one continuous recording.
void shiftToPass(std::string& data, int64_t pass, int64_t loopTicks,
                 const std::map<int, int>& packetsPerPid) {
    // With a 16 s loop of 1,440,000 ticks, pass 62 adds 89,280,000 ticks, or 992 s. The 33-bit
    // clock runs over after about 26.5 hours, so both this sum and each shifted time are reduced
    // modulo kTsWrap, as players expect of a transport stream.
    const uint64_t add = static_cast<uint64_t>(pass) * static_cast<uint64_t>(loopTicks) % kTsWrap;
    if (pass == 0) return;
    for (size_t at = 0; at + 188 <= data.size(); at += 188) {
        auto* pkt = reinterpret_cast<unsigned char*>(&data[at]);
        // Packets are found by stepping 188 bytes from the start; one without the sync byte is
        // left as it is, and no attempt is made to find the sync again.
        if (pkt[0] != 0x47) continue;
        // The continuity counter advances only on packets with a payload, so those without one
        // keep theirs, matching how readLoop counts. It is four bits wide: for a stream with 37
        // such packets in a pass, a counter of 5 in pass 2 becomes (5 + 74) mod 16 = 15. Taking
        // pass modulo 16 first gives the same result and keeps the product small.
        if (pkt[3] & 0x10) {
            const auto it = packetsPerPid.find(((pkt[1] & 0x1F) << 8) | pkt[2]);
            const int64_t step = it == packetsPerPid.end() ? 0 : it->second;
            pkt[3] = static_cast<unsigned char>((pkt[3] & 0xF0) | ((pkt[3] + pass % 16 * step) & 0x0F));
        }
        const bool unitStart = pkt[1] & 0x40;
        const int control = (pkt[3] >> 4) & 3;
        size_t payload = 4;
        if (control & 2) {
            const size_t afLength = pkt[4];
            // A PCR needs seven bytes of adaptation field, one of flags and six of clock, so a
            // shorter field is not touched even if its flag is set.
            if (afLength >= 7 && (pkt[5] & 0x10)) {
                unsigned char* pcr = pkt + 6;
                uint64_t base = (uint64_t(pcr[0]) << 25) | (uint64_t(pcr[1]) << 17) |
                                (uint64_t(pcr[2]) << 9) | (uint64_t(pcr[3]) << 1) | uint64_t(pcr[4] >> 7);
                base = (base + add) % kTsWrap;
                pcr[0] = static_cast<unsigned char>(base >> 25);
                pcr[1] = static_cast<unsigned char>(base >> 17);
                pcr[2] = static_cast<unsigned char>(base >> 9);
                pcr[3] = static_cast<unsigned char>(base >> 1);
                // The last bit of the 33-bit base shares this byte with the start of the 27 MHz
                // extension. The extension stays the same, because the shift is a whole number of
                // 90 kHz ticks.
                pcr[4] = static_cast<unsigned char>(((base & 1) << 7) | (pcr[4] & 0x7F));
            }
            // The length byte does not count itself, hence the extra 1.
            payload += 1 + afLength;
        }
        // PTS and DTS stand only at the start of a PES packet. The 19 bytes are the header up to
        // the end of a DTS (14 + 5), so the reads and writes below stay inside this transport
        // packet.
        if (!(control & 1) || !unitStart || payload + 19 > 188) continue;
        unsigned char* pes = pkt + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) continue; // tables, not a PES packet
        // 2 means a PTS alone and 3 a PTS followed by a DTS. Both must move by the same amount, or
        // the decoding order and the display delay would change.
        const int flags = (pes[7] >> 6) & 3;
        if (flags & 2) writePesTime(pes + 9, (readPesTime(pes + 9) + add) % kTsWrap);
        if (flags == 3) writePesTime(pes + 14, (readPesTime(pes + 14) + add) % kTsWrap);
    }
}

// An ffmpeg command line: quiet, never asking, overwriting; `rest` after that.
std::vector<std::string> ffmpeg(std::vector<std::string> rest) {
    // `rest` must hold inputs before output options and end with the output file, since ffmpeg
    // applies options to the next file named. -nostdin matters because a server has nobody to
    // answer a prompt.
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return argv;
}

// ---- the subtitle track of the tracks channel ----
// ffmpeg encodes broadcast (DVB) subtitles only from pictures, never from text, so the text is
// drawn once by ffmpeg into a grey picture and written as a picture subtitle file (the PGS
// ".sup" form, simple to write), which ffmpeg then turns into DVB subtitles in the stream.

void put16(std::string& out, unsigned v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// Numbers are big-endian and the time is in 90 kHz ticks, so 7 s is written as 630000. The size
// field has 16 bits, so `body` may not exceed 65535 bytes.
void pgsSegment(std::string& out, double seconds, unsigned char type, const std::string& body) {
    const auto pts = static_cast<uint32_t>(seconds * 90000);
    out += "PG";
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((pts >> shift) & 0xFF);
    out.append(4, '\0'); // decoding time
    out += static_cast<char>(type);
    put16(out, static_cast<unsigned>(body.size()));
    out += body;
}

// Run-length coded lines of palette entries (0 transparent, 1 white).
std::string pgsPixels(const std::vector<unsigned char>& px, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            const unsigned char c = px[static_cast<size_t>(y * w + x)];
            int n = 1;
            // A run stops at the end of the line and at 16383, the most that fits in 14 bits; a
            // longer one would spill into the two flag bits.
            while (x + n < w && n < 16383 && px[static_cast<size_t>(y * w + x + n)] == c)
                ++n;
            // A single coloured pixel is written as its own value. A single transparent one cannot
            // be, since a zero byte opens a run, so it becomes 00 01.
            if (c != 0 && n == 1) {
                out += static_cast<char>(c);
            } else {
                out += '\0';
                // Bit 0x80 says that a colour byte follows and 0x40 that the length takes 14 bits
                // instead of 6. Five white pixels become 00 85 01, and an empty line of 400 pixels
                // becomes 00 41 90.
                const unsigned flag = (c != 0 ? 0x80 : 0) | (n >= 64 ? 0x40 : 0);
                if (n >= 64) {
                    out += static_cast<char>(flag | (n >> 8));
                    out += static_cast<char>(n & 0xFF);
                } else {
                    out += static_cast<char>(flag | n);
                }
                if (c != 0) out += static_cast<char>(c);
            }
            x += n;
        }
        // Two zero bytes, a run of length zero, end the line; the decoder relies on them to start
        // the next one.
        out += '\0';
        out += '\0';
    }
    return out;
}

// Draws `text` with ffmpeg and writes `file`: the text shown from 1 s to 7 s and from 9 s to
// 15 s of the loop, centred near the bottom of a 426×240 picture. False on failure.
bool writeSubtitles(const fs::path& work, const std::string& text, const std::string& file) {
    constexpr int kW = 400, kH = 36, kVideoW = 426, kVideoH = 240;
    { std::ofstream(work / "subtitle.txt") << text; }
    // The text reaches drawtext through a file, so quotes, colons and accents in it need no
    // escaping on the command line. The output is bare grey bytes, one per pixel, without any
    // header.
    const std::vector<std::string> argv =
        ffmpeg({"-f", "lavfi", "-i",
                "color=black:size=" + std::to_string(kW) + "x" + std::to_string(kH) + ":duration=1", "-vf",
                "drawtext=fontfile=" + std::string(kFont) +
                    ":textfile=subtitle.txt:fontcolor=white:fontsize=24:x=(w-tw)/2:y=(h-th)/2",
                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "subtitle.gray"});
    if (runProgram(argv, work.string(), (work / "subtitle.log").string()) != 0) return false;
    std::ifstream in(work / "subtitle.gray", std::ios::binary);
    std::vector<unsigned char> px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly one 400×36 picture, 14400 bytes, is accepted; pgsPixels indexes by width and height
    // and would read past the end of a shorter one.
    if (px.size() != static_cast<size_t>(kW * kH)) return false;
    // Smoothed letter edges are cut to fully on or off, because the palette has a single visible
    // colour.
    for (unsigned char& p : px)
        p = p > 96 ? 1 : 0;
    // A run takes at most two bytes per pixel it covers, so the result stays under 28872 bytes
    // with its line ends and fits one segment. A much larger picture would have to be split over
    // several.
    const std::string rle = pgsPixels(px, kW, kH);
    const unsigned x = (kVideoW - kW) / 2, y = kVideoH - kH - 12;

    std::string sup;
    unsigned composition = 0;
    // Each showing is a full display set followed by one that clears it, so the four compositions
    // are numbered 0 to 3. Without the clearing set the text would stay on screen.
    for (const auto& [from, to] : {std::pair{1.0, 7.0}, std::pair{9.0, 15.0}}) {
        std::string pcs;
        put16(pcs, kVideoW);
        put16(pcs, kVideoH);
        pcs += '\x10'; // frame rate
        put16(pcs, composition++);
        pcs += '\x80'; // a new epoch
        pcs += '\0';   // no palette update
        pcs += '\0';   // palette 0
        pcs += '\x01'; // one object
        put16(pcs, 0); // object 0
        pcs += '\0';   // window 0
        pcs += '\0';   // not cropped
        put16(pcs, x);
        put16(pcs, y);
        std::string wds = "\x01";
        wds += '\0';
        put16(wds, x);
        put16(wds, y);
        put16(wds, kW);
        put16(wds, kH);
        // The lengths are given because the strings contain zero bytes, at which a plain literal
        // would end. Entry 0 is not defined and so stays transparent.
        std::string pds = std::string("\0\0", 2) + std::string("\x01\xEB\x80\x80\xFF", 5);
        std::string ods;
        put16(ods, 0);
        ods += '\0';
        ods += '\xC0'; // first and last piece
        // This length covers the width and height fields, four bytes, as well as the pixels, and
        // is 24 bits wide.
        const auto length = static_cast<uint32_t>(rle.size() + 4);
        ods += static_cast<char>((length >> 16) & 0xFF);
        put16(ods, length & 0xFFFF);
        put16(ods, kW);
        put16(ods, kH);
        ods += rle;
        // The order is fixed by the format: composition, window, palette, object, end.
        pgsSegment(sup, from, 0x16, pcs);
        pgsSegment(sup, from, 0x17, wds);
        pgsSegment(sup, from, 0x14, pds);
        pgsSegment(sup, from, 0x15, ods);
        pgsSegment(sup, from, 0x80, {});
        // Cleared: a composition without objects.
        std::string clear;
        put16(clear, kVideoW);
        put16(clear, kVideoH);
        clear += '\x10';
        put16(clear, composition++);
        clear += std::string("\0\0\0\0", 4);
        pgsSegment(sup, to, 0x16, clear);
        pgsSegment(sup, to, 0x17, wds);
        pgsSegment(sup, to, 0x80, {});
    }
    std::ofstream(work / file, std::ios::binary) << sup;
    return true;
}

} // namespace

// Lock files and work folders are created directly inside these two folders, so they must exist
// before any other method runs.
Media::Media(std::string cacheDir) : root_((fs::path(cacheDir) / "media-v1").string()) {
    std::error_code ec;
    fs::create_directories(fs::path(root_) / "live", ec);
    fs::create_directories(fs::path(root_) / "vod", ec);
}

// Absent when there is no playlist or no usable segment, which makeLoop takes as a sign to make
// the loop. `files` and `durations` are filled together and share their index.
std::optional<Media::Loop> Media::readLoop(const std::string& dir) {
    std::ifstream in(fs::path(dir) / "loop.m3u8");
    if (!in) return std::nullopt;
    Loop loop;
    loop.dir = dir;
    double pending = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#EXTINF:", 0) == 0) {
            // atof stops at the comma after the number. The value waits for the next line that is
            // not a tag, which names the file.
            pending = std::atof(line.c_str() + 8);
        } else if (!line.empty() && line[0] != '#' && pending >= 0) {
            // The encoder may leave a sliver of audio as a last segment; a loop skips it.
            if (pending >= 1.0) {
                loop.files.push_back((fs::path(dir) / line).string());
                loop.durations.push_back(pending);
            }
            pending = -1;
        }
    }
    if (loop.files.empty()) return std::nullopt;
    double total = 0;
    for (double d : loop.durations)
        total += d;
    // Summed over the kept segments only, so a skipped sliver leaves no gap between the end of one
    // pass and the start of the next.
    loop.loopTicks = static_cast<int64_t>(std::llround(total * 90000));
    for (const std::string& file : loop.files) {
        std::ifstream ts(file, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(ts)), std::istreambuf_iterator<char>());
        for (size_t at = 0; at + 188 <= data.size(); at += 188) {
            const auto* pkt = reinterpret_cast<const unsigned char*>(&data[at]);
            if (pkt[0] == 0x47 && (pkt[3] & 0x10)) ++loop.packetsPerPid[((pkt[1] & 0x1F) << 8) | pkt[2]];
        }
    }
    return loop;
}

Media::LoopPtr Media::makeLoop(const Channel& ch) {
    // The channel with more tracks is kept apart, so a loop made before it had them is not used.
    const std::string name = std::to_string(ch.id) + (ch.id == kTracksChannel ? "-tracks" : "");
    const fs::path dir = fs::path(root_) / "live" / name;
    // Reading without the lock is enough here, because the folder gets its final name only once
    // complete. The second look, under the lock, finds a loop that another process finished while
    // this one waited.
    if (auto loop = readLoop(dir.string())) return std::make_shared<const Loop>(std::move(*loop));

    // Another simulator sharing this cache may be making the same channel right now.
    FileLock lock((fs::path(root_) / "live" / (".lock-" + std::to_string(ch.id))).string());
    if (auto loop = readLoop(dir.string())) return std::make_shared<const Loop>(std::move(*loop));

    const auto started = std::chrono::steady_clock::now();
    const fs::path work = fs::path(root_) / "live" / (name + ".new-" + uniqueSuffix());
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    { std::ofstream(work / "name.txt") << ch.name; }

    const std::string dur = std::to_string(kLoopSeconds);
    std::vector<std::string> argv = ffmpeg({});
    if (ch.radio) {
        argv.insert(argv.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(ch.toneHz) +
                                     ":beep_factor=2:sample_rate=48000:duration=" + dur,
                                 "-c:a", "aac", "-b:a", "48k", "-ac", "1"});
    } else {
        // Each channel gets its own tint, its own tone and its name across the picture.
        const std::string vf = "hue=h=" + std::to_string(ch.hue) +
                               ",drawbox=x=0:y=(ih-64)/2:w=iw:h=64:color=black@0.6:t=fill"
                               ",drawtext=fontfile=" +
                               std::string(kFont) +
                               ":textfile=name.txt:fontcolor=white:fontsize=30:x=(w-tw)/2:y=(h-th)/2";
        argv.insert(argv.end(),
                    {"-f", "lavfi", "-i", "testsrc2=size=426x240:rate=15:duration=" + dur, "-f", "lavfi",
                     "-i",
                     "sine=frequency=" + std::to_string(ch.toneHz) + ":sample_rate=48000:duration=" + dur});
        // ffmpeg picks one stream of each kind by default, so the second tone, half as high again,
        // and the subtitles must be mapped by hand. The map numbers follow the order of the
        // inputs: picture, tone, second tone, subtitles.
        if (ch.id == kTracksChannel) {
            if (!writeSubtitles(work, "Legenda de demonstração", "subtitles.sup")) {
                std::cerr << "panel_sim: drawing the subtitles of channel " << ch.id << " failed"
                          << std::endl;
                return nullptr;
            }
            argv.insert(argv.end(), {"-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=" + std::to_string(ch.toneHz * 3 / 2) +
                                         ":sample_rate=48000:duration=" + dur,
                                     "-i",
                                     "subtitles.sup",
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-map",
                                     "2:a",
                                     "-map",
                                     "3:s",
                                     "-c:s",
                                     "dvbsub",
                                     "-metadata:s:a:0",
                                     "language=por",
                                     "-metadata:s:a:0",
                                     "title=Principal",
                                     "-metadata:s:a:1",
                                     "language=eng",
                                     "-metadata:s:a:1",
                                     "title=Original",
                                     "-metadata:s:s:0",
                                     "language=por"});
        }
        // A keyframe every 60 frames at 15 frames a second is one every 4 s, equal to
        // kSegmentSeconds, and scene-cut keyframes are off. Segments can only be cut at keyframes,
        // so the frame rate, this number and the segment length must change together.
        argv.insert(argv.end(),
                    {"-vf",         vf,         "-c:v",          "libx264", "-preset", "ultrafast",
                     "-profile:v",  "baseline", "-pix_fmt",      "yuv420p", "-g",      "60",
                     "-keyint_min", "60",       "-sc_threshold", "0",       "-b:v",    "250k",
                     "-maxrate",    "300k",     "-bufsize",      "600k",    "-c:a",    "aac",
                     "-b:a",        "64k",      "-ac",           "1"});
    }
    if (ch.id == kTracksChannel)
        // The playlist muxer would take the subtitles out into a text file of their own; the
        // plain segmenter keeps them in each transport stream segment, as broadcasts carry them.
        argv.insert(argv.end(),
                    {"-f", "segment", "-segment_time", std::to_string(kSegmentSeconds), "-segment_format",
                     "mpegts", "-segment_list", "loop.m3u8", "-segment_list_type", "m3u8", "seg%d.ts"});
    else
        argv.insert(argv.end(), {"-f", "hls", "-hls_time", std::to_string(kSegmentSeconds), "-hls_list_size",
                                 "0", "-hls_segment_filename", "seg%d.ts", "loop.m3u8"});
    const std::string log = (work / "ffmpeg.log").string();
    // The result is parsed as well as the exit code checked, so an unusable loop is not put in the
    // cache. On failure the work folder stays, since it holds the log named in the message.
    if (runProgram(argv, work.string(), log) != 0 || !readLoop(work.string())) {
        std::cerr << "panel_sim: making the stream of channel " << ch.id << " failed, see " << log
                  << std::endl;
        return nullptr;
    }
    fs::rename(work, dir, ec);
    // The rename fails if the target already exists with content. The new copy is then dropped,
    // and the existing one is used if it has a playlist.
    if (ec) {
        fs::remove_all(work, ec);
        if (!fs::exists(dir / "loop.m3u8")) return nullptr;
    }
    std::cerr << "panel_sim: made the stream of channel " << ch.id << " in " << seconds(started) << " s"
              << std::endl;
    // Read again because a Loop stores full paths, and those read before the rename pointed into
    // the work folder.
    auto loop = readLoop(dir.string());
    return loop ? std::make_shared<const Loop>(std::move(*loop)) : nullptr;
}

// The mutex is held only to look up or enter the future, not while ffmpeg runs, so other channels
// are not held up. Callers for the same channel block in get() until the maker is done.
Media::LoopPtr Media::loopOf(const Channel& ch) {
    std::promise<LoopPtr> promise;
    std::shared_future<LoopPtr> future;
    bool mine = false;
    {
        std::lock_guard lock(mutex_);
        auto it = loops_.find(ch.id);
        if (it != loops_.end()) {
            future = it->second;
        } else {
            future = promise.get_future().share();
            loops_[ch.id] = future;
            mine = true;
        }
    }
    if (mine) {
        LoopPtr loop = makeLoop(ch);
        if (!loop) {
            // Forget the failure so that the next request tries again.
            std::lock_guard lock(mutex_);
            // Erased before the promise is fulfilled, so a waiter that gets null and asks again
            // finds no stale entry. Waiters hold their own copy of the future and are not
            // affected.
            loops_.erase(ch.id);
        }
        promise.set_value(loop);
    }
    return future.get();
}

std::string Media::livePlaylist(const Channel& ch, int64_t nowMs) {
    LoopPtr loop = loopOf(ch);
    if (!loop) return {};
    const int64_t n = static_cast<int64_t>(loop->files.size());
    // The number comes from the clock alone, so a restarted server carries on in the same
    // sequence. At nowMs = 1,000,000 the current segment is 250 and the window is 247 to 250.
    const int64_t current = nowMs / (kSegmentSeconds * 1000);
    const int64_t first = std::max<int64_t>(0, current - kWindow + 1);
    double target = kSegmentSeconds;
    // HLS does not allow a segment longer than the target when rounded, so one of 4.2 s raises it
    // to 5.
    for (double d : loop->durations)
        target = std::max(target, std::ceil(d));

    std::ostringstream out;
    out << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" << static_cast<int>(target) << "\n"
        << "#EXT-X-MEDIA-SEQUENCE:" << first
        << "\n"
        // Discontinuities that have already left the window, one per pass through the loop.
        << "#EXT-X-DISCONTINUITY-SEQUENCE:" << (first > 0 ? (first - 1) / n : 0) << "\n";
    out.setf(std::ios::fixed);
    out.precision(3);
    for (int64_t seq = first; seq <= current; ++seq) {
        // The loop starts again here: timestamps jump back, so players must reset.
        if (seq > 0 && seq % n == 0) out << "#EXT-X-DISCONTINUITY\n";
        out << "#EXTINF:" << loop->durations[static_cast<size_t>(seq % n)] << ",\n"
            << ch.id << "/" << seq << ".ts\n";
    }
    return out.str();
}

std::optional<std::string> Media::segment(const Channel& ch, int64_t sequence) {
    if (sequence < 0) return std::nullopt;
    LoopPtr loop = loopOf(ch);
    if (!loop) return std::nullopt;
    const int64_t n = static_cast<int64_t>(loop->files.size());
    // With four files, sequence 250 is file 2 of pass 62. Any sequence from 0 up is answered, not
    // just those in the window, so a player that lags behind still gets its segment.
    std::ifstream in(loop->files[static_cast<size_t>(sequence % n)], std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string ts = bytes.str();
    shiftToPass(ts, sequence / n, loop->loopTicks, loop->packetsPerPid);
    return ts;
}

void Media::prepareInBackground() {
    // The thread is detached and uses `this`, so the Media object must outlive it. A request that
    // comes meanwhile waits for the same result instead of starting a second one.
    std::thread([this] { vodFile(); }).detach();
}

std::string Media::vodFile() {
    std::promise<std::string> promise;
    std::shared_future<std::string> future;
    bool mine = false;
    {
        std::lock_guard lock(mutex_);
        if (vodStarted_) {
            future = vod_;
        } else {
            vod_ = promise.get_future().share();
            future = vod_;
            vodStarted_ = true;
            mine = true;
        }
    }
    if (!mine) return future.get();

    const fs::path file = fs::path(root_) / "vod" / "feature.mp4";
    std::string result;
    {
        FileLock lock((fs::path(root_) / "vod" / ".lock").string());
        // Existence is proof enough of a whole file, since it arrives here by rename.
        if (fs::exists(file)) {
            result = file.string();
        } else {
            const auto started = std::chrono::steady_clock::now();
            const fs::path work = fs::path(root_) / "vod" / ("new-" + uniqueSuffix());
            std::error_code ec;
            fs::remove_all(work, ec);
            fs::create_directories(work, ec);
            // The running clock in the title shows at a glance that seeking and resuming work.
            { std::ofstream(work / "title.txt") << "Teluma · vídeo de demonstração\n%{pts:hms}"; }
            // A keyframe every 30 frames, 2 s, keeps seeks close to the point asked for.
            // +faststart moves the index to the front, so playback can begin before the whole file
            // has been fetched.
            const std::vector<std::string> argv = ffmpeg(
                {"-f",
                 "lavfi",
                 "-i",
                 "testsrc2=size=320x180:rate=15:duration=180",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=330:beep_factor=3:sample_rate=48000:duration=180",
                 "-vf",
                 "drawbox=x=0:y=ih-56:w=iw:h=56:color=black@0.6:t=fill,drawtext=fontfile=" +
                     std::string(kFont) + ":textfile=title.txt:fontcolor=white:fontsize=16:x=(w-tw)/2:y=h-50",
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-pix_fmt",
                 "yuv420p",
                 "-g",
                 "30",
                 "-b:v",
                 "200k",
                 "-maxrate",
                 "250k",
                 "-bufsize",
                 "500k",
                 "-c:a",
                 "aac",
                 "-b:a",
                 "48k",
                 "-ac",
                 "1",
                 "-movflags",
                 "+faststart",
                 "feature.mp4"});
            const std::string log = (work / "ffmpeg.log").string();
            if (runProgram(argv, work.string(), log) == 0) {
                fs::rename(work / "feature.mp4", file, ec);
                if (!ec) {
                    result = file.string();
                    fs::remove_all(work, ec);
                    std::cerr << "panel_sim: made the VOD file in " << seconds(started) << " s" << std::endl;
                }
            } else {
                std::cerr << "panel_sim: making the VOD file failed, see " << log << std::endl;
            }
        }
    }
    if (result.empty()) {
        std::lock_guard lock(mutex_);
        // Reset before the promise is fulfilled, as in loopOf, so the next call tries again while
        // those already waiting receive "".
        vodStarted_ = false;
    }
    promise.set_value(result);
    return result;
}

} // namespace sim
