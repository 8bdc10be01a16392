// Football fixtures for the "Resultados" section: some live, some later today or tomorrow,
// some finished. Kick-off times follow the clock so that live matches exist at any hour.
#pragma once

#include "catalogue.h"

namespace sim {

struct Team {
    std::string name;
    std::string shortName;
    int hue;
};

const std::vector<Team>& teams();
// The `jogos` reply; `base` is the simulator's origin (crest images live there).
Json sportsReply(const Catalogue& cat, int64_t now, const std::string& base);

} // namespace sim
