// The names the player hands to mpv, each spelt once. mpv takes them as plain strings and a
// misspelt one only shows at run time (an option refused, a write that does nothing, a change
// never reported), so code and tests name them through these constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mpv/client.h>

// Properties and options (most mpv options are also properties, written the same way).
namespace mpvprop {

// Observed while playing.
inline constexpr char kPause[] = "pause";
inline constexpr char kVolume[] = "volume";
inline constexpr char kMute[] = "mute";
inline constexpr char kTimePos[] = "time-pos";
inline constexpr char kDuration[] = "duration";
inline constexpr char kSeekable[] = "seekable";
inline constexpr char kPausedForCache[] = "paused-for-cache";
// With keep-open a stream that ends stays on its last picture, paused, and says so here.
inline constexpr char kEofReached[] = "eof-reached";

// The stream's tracks (a node: one map per track) and the chosen ones.
inline constexpr char kTrackList[] = "track-list";
inline constexpr char kAid[] = "aid";
inline constexpr char kSid[] = "sid";
inline constexpr char kAlang[] = "alang"; // languages preferred when a file's tracks are chosen
inline constexpr char kSlang[] = "slang";

// Read by the renderer to tell a frame with video from an empty one.
inline constexpr char kWidth[] = "width";

// Read for the stream information panel.
inline constexpr char kVideoCodec[] = "video-codec";
inline constexpr char kVideoWidth[] = "video-params/w";
inline constexpr char kVideoHeight[] = "video-params/h";
inline constexpr char kEstimatedFps[] = "estimated-vf-fps";
inline constexpr char kContainerFps[] = "container-fps";
inline constexpr char kVideoBitrate[] = "video-bitrate";
inline constexpr char kAudioCodec[] = "audio-codec-name";
inline constexpr char kAudioBitrate[] = "audio-bitrate";
inline constexpr char kFrameDrops[] = "frame-drop-count";
inline constexpr char kDecoderDrops[] = "decoder-frame-drop-count";

// Written by the player screen's opening sequence.
inline constexpr char kHttpProxy[] = "http-proxy";
inline constexpr char kHwdec[] = "hwdec";
inline constexpr char kDeinterlace[] = "deinterlace";
inline constexpr char kVf[] = "vf";
inline constexpr char kLavfAnalyzeDuration[] = "demuxer-lavf-analyzeduration";
inline constexpr char kLavfProbeSize[] = "demuxer-lavf-probesize";
inline constexpr char kLavfOptions[] = "demuxer-lavf-o"; // options of the demuxer itself

// Set before the core starts.
inline constexpr char kConfig[] = "config";
inline constexpr char kLoadScripts[] = "load-scripts";
inline constexpr char kOsc[] = "osc";
inline constexpr char kYtdl[] = "ytdl";
inline constexpr char kLoadStatsOverlay[] = "load-stats-overlay";
inline constexpr char kLoadOsdConsole[] = "load-osd-console";
inline constexpr char kLoadAutoProfiles[] = "load-auto-profiles";
inline constexpr char kTerminal[] = "terminal";
inline constexpr char kInputDefaultBindings[] = "input-default-bindings";
inline constexpr char kInputVoKeyboard[] = "input-vo-keyboard";
inline constexpr char kVo[] = "vo";
inline constexpr char kCurrentVo[] = "current-vo"; // the video output in use, empty without one
inline constexpr char kAo[] = "ao";
inline constexpr char kGpuHwdecInterop[] = "gpu-hwdec-interop";
inline constexpr char kKeepOpen[] = "keep-open";
inline constexpr char kDemuxerTerminationTimeout[] = "demuxer-termination-timeout";
inline constexpr char kNetworkTimeout[] = "network-timeout";
inline constexpr char kTlsVerify[] = "tls-verify";
inline constexpr char kTlsCaFile[] = "tls-ca-file";
inline constexpr char kSubFontSize[] = "sub-font-size";
inline constexpr char kSubScaleByWindow[] = "sub-scale-by-window";
inline constexpr char kSubBold[] = "sub-bold";
inline constexpr char kSubColor[] = "sub-color";
inline constexpr char kSubBackColor[] = "sub-back-color";
inline constexpr char kSubBorderColor[] = "sub-border-color";
inline constexpr char kSubBorderSize[] = "sub-border-size";
inline constexpr char kSubShadowColor[] = "sub-shadow-color";
inline constexpr char kSubShadowOffset[] = "sub-shadow-offset";
inline constexpr char kSubBlur[] = "sub-blur";
inline constexpr char kSubMarginX[] = "sub-margin-x";
inline constexpr char kSubMarginY[] = "sub-margin-y";
inline constexpr char kSubAlignX[] = "sub-align-x";
inline constexpr char kSubSpacing[] = "sub-spacing";

// The properties the player observes. mpv hands each one's id back as the reply id of its
// change events, and the player dispatches the change by that id (never by comparing names).
enum class Observed : std::uint64_t {
    Pause = 1,
    Volume,
    Mute,
    TimePos,
    Duration,
    Seekable,
    PausedForCache,
    EofReached,
    TrackList,
};

struct ObservedProperty {
    Observed id;
    const char* name;
    mpv_format format;
};

// Indexed by id - 1.
inline constexpr ObservedProperty kObserved[] = {
    {Observed::Pause, kPause, MPV_FORMAT_FLAG},
    {Observed::Volume, kVolume, MPV_FORMAT_DOUBLE},
    {Observed::Mute, kMute, MPV_FORMAT_FLAG},
    {Observed::TimePos, kTimePos, MPV_FORMAT_DOUBLE},
    {Observed::Duration, kDuration, MPV_FORMAT_DOUBLE},
    {Observed::Seekable, kSeekable, MPV_FORMAT_FLAG},
    {Observed::PausedForCache, kPausedForCache, MPV_FORMAT_FLAG},
    {Observed::EofReached, kEofReached, MPV_FORMAT_FLAG},
    {Observed::TrackList, kTrackList, MPV_FORMAT_NODE},
};

constexpr const ObservedProperty& observed(Observed id) {
    return kObserved[static_cast<std::size_t>(id) - 1];
}

constexpr bool observedTableInOrder() {
    for (std::size_t i = 0; i < std::size(kObserved); ++i)
        if (static_cast<std::size_t>(kObserved[i].id) != i + 1) return false;
    return true;
}
static_assert(observedTableInOrder(), "kObserved must list the ids in order, from 1");

} // namespace mpvprop

// Commands and their arguments.
namespace mpvcmd {

inline constexpr char kLoadfile[] = "loadfile";
inline constexpr char kStop[] = "stop";
inline constexpr char kSeek[] = "seek";
inline constexpr char kSeekRelative[] = "relative";
inline constexpr char kSeekAbsolute[] = "absolute";
inline constexpr char kReplace[] = "replace";
// A per-file option of loadfile: where the file starts.
inline constexpr char kStartAt[] = "start=";
// Another: a live playlist opened again starts at its newest segment, so one that stopped
// moving shows a few seconds of old picture at most before it is noticed again.
inline constexpr char kLiveEdge[] = "demuxer-lavf-o=live_start_index=-1";
// The hook mpv runs once a stream is open, before its tracks are chosen and its decoders and
// video output made.
inline constexpr char kHookPreloaded[] = "on_preloaded";

} // namespace mpvcmd
