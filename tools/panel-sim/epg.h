// Programme guides of the demo channels, generated per channel and local day so that the
// guide always surrounds the current time and reads the same on every request.
#pragma once

#include "catalogue.h"

namespace sim {

struct Programme {
    int64_t start = 0; // Unix seconds
    int64_t stop = 0;
    std::string title;
    std::string description;
};

// Programmes of the local day that holds `anyTimeInDay`, midnight to midnight.
std::vector<Programme> dayProgrammes(const Catalogue& cat, const Channel& ch, int64_t anyTimeInDay);

// `get_short_epg`: the current programme and those after it, at most `limit`.
Json shortEpg(const Catalogue& cat, const Channel& ch, int64_t now, int limit);
// `get_simple_data_table`: yesterday, today and tomorrow, with now_playing and has_archive.
Json dataTable(const Catalogue& cat, const Channel& ch, int64_t now);

} // namespace sim
