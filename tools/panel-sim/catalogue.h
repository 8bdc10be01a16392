// The simulator's demo catalogue: live channels and radio stations, movies, series with
// their seasons and episodes. Everything is derived from a fixed seed so that every run, on
// every machine, serves the same names, ids and numbers; tests may rely on them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

using Json = nlohmann::ordered_json;

struct Category {
    std::string id;
    std::string name;
};

enum class Theme {
    General,
    News,
    Sport,
    Cinema,
    Kids,
    Docs,
    Music,
    Entertainment,
    Regional,
    World,
    Lifestyle,
    Radio
};

// Channels of this category are served as endless MPEG-TS instead of HLS.
inline constexpr const char* kEndlessTsCategory = "4";
// The channel that carries two sound tracks in two languages (Portuguese first, then English)
// and a subtitle track, for the players' track choice; one of the endless MPEG-TS ones.
inline constexpr int kTracksChannel = 1041;

struct Channel {
    int id = 0;
    int num = 0; // channel number; 0 = none (no `num` member)
    std::string name;
    std::string categoryId;
    Theme theme = Theme::General;
    bool radio = false;
    bool archive = false;
    bool hasLogo = true;
    int64_t added = 0;
    int hue = 0;      // tint of its picture and logo, in degrees
    int toneHz = 440; // pitch of its sound
};

struct Movie {
    int id = 0;
    std::string name;
    std::string categoryId;
    int64_t added = 0;
    bool addedAsText = false; // some servers send numbers as numeric strings
    int year = 2000;
    int ratingTenths = 70; // 7.0
    int durationMin = 100;
};

struct Episode {
    int id = 0;
    int season = 1;
    int number = 1;
    std::string title; // as the server sends it (often with a season/episode code)
    int durationSecs = 2700;
};

struct Series {
    int id = 0;
    std::string name;
    std::string categoryId;
    int64_t lastModified = 0;
    int year = 2015;
    int ratingTenths = 75;
    std::vector<Episode> episodes; // ordered by season (season 0 last), then number
};

class Catalogue {
  public:
    // How many movies and series to generate (the benchmark catalogue is much larger).
    // `channelCount` above the demo's 156 adds numbered channels in one more category.
    explicit Catalogue(int movieCount, int seriesCount = 42, int channelCount = 0);

    std::vector<Category> liveCategories, vodCategories, seriesCategories;
    std::vector<Channel> channels;
    std::vector<Movie> movies;
    std::vector<Series> series;

    const Channel* channel(int64_t id) const;
    const Movie* movie(int64_t id) const;
    const Series* seriesById(int64_t id) const;
    // The series an episode belongs to, with the episode.
    std::pair<const Series*, const Episode*> episode(int64_t id) const;
    // Members of one live category: a station may be listed under two radio categories.
    std::vector<const Channel*> channelsIn(const std::string& categoryId) const;

    // Reply bodies. `base` is the simulator's own https origin, used in every address.
    Json liveStream(const Channel& c, const std::string& base) const;
    Json vodStream(const Movie& m, int num, const std::string& base) const;
    Json seriesItem(const Series& s, int num, const std::string& base) const;
    Json vodInfo(const Movie& m, const std::string& base) const;
    Json seriesInfo(const Series& s, const std::string& base) const;

    // Names for the programme guide and the sports fixtures.
    std::string movieTitleFor(uint64_t seed) const;

  private:
    std::unordered_map<int64_t, size_t> channelIndex_, movieIndex_, seriesIndex_;
    std::unordered_map<int64_t, std::pair<size_t, size_t>> episodeIndex_;
    void buildChannels();
    void addChannels(int total);
    void buildMovies(int count);
    void buildSeries(int count);
};

} // namespace sim
