/*
 * Turns a fixed table of fixtures into a JSON reply for the moment it is asked. Kick-offs are
 * offsets from the current time, so a row keeps its status however long the simulator runs. Teams
 * and match ids follow from the row number and the local day, while one random generator seeded by
 * that day supplies the scores and channel counts.
 */
#include "sports.h"

#include "rng.h"
#include "text.h"

namespace sim {

const std::vector<Team>& teams() {
    // The position in this table is also the number in the crest address, so reordering rows
    // changes both the crest addresses and the pairings.
    static const std::vector<Team> t = {
        {"Atlético do Tejo", "Tejo", 0},
        {"Sporting de Vale Verde", "Vale Verde", 130},
        {"FC Serra Alta", "Serra Alta", 210},
        {"União Ribeirinha", "Ribeirinha", 35},
        {"Clube Naval Atlântico", "Naval", 195},
        {"Desportivo de Montemor", "Montemor", 280},
        {"Académico do Mondego", "Mondego", 0},
        {"Estrela do Sul", "Estrela", 55},
        {"Juventude de Sagres", "Sagres", 160},
        {"Recreativo da Nazaré", "Nazaré", 240},
        {"Olímpico de Braga Norte", "Braga Norte", 320},
        {"Marítimo das Ilhas", "Ilhas", 100},
    };
    return t;
}

Json sportsReply(const Catalogue& cat, int64_t now, const std::string& base) {
    (void)cat;
    // Round to five minutes so that repeated calls within a refresh give the same fixtures.
    const int64_t slot = now / 300 * 300;
    struct Fixture {
        int64_t kickoffOffsetMin; // relative to now
        const char* status;
        const char* comp;
        bool noMinute;
    };
    static const std::vector<Fixture> fixtures = {
        {-37, "IN_PLAY", "Liga Lusa", false},        {-71, "IN_PLAY", "Liga Lusa", false},
        {-50, "HALFTIME", "Taça Atlântica", true},   {-20, "LIVE", "Taça Atlântica", true},
        {45, "TIMED", "Liga Lusa", false},           {150, "SCHEDULED", "Liga Lusa", false},
        {60 * 26, "TIMED", "Taça Atlântica", false}, {60 * 50, "SCHEDULED", "Supertaça Ibérica", false},
        {-180, "FINISHED", "Liga Lusa", false},      {-240, "ft", "Liga Lusa", false},
        {-60 * 22, "AET", "Taça Atlântica", false},  {-60 * 26, "PEN", "Supertaça Ibérica", false},
    };
    static const std::vector<std::string> channels = {"Arena Sport 1", "Arena Sport 2", "Arena Sport 3",
                                                      "Golo TV",       "Golo TV 2",     "Lusa 1"};
    const auto& t = teams();
    // Draws are taken in row order from this one generator, so adding or skipping a draw shifts
    // the scores and channel counts of later rows.
    Rng r(seedOf(static_cast<uint64_t>(localDayNumber(now)), 11, 0));
    Json jogos = Json::array();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Fixture& f = fixtures[i];
        const size_t home = (i * 2) % t.size();
        // With an even number of teams, home is even and away is odd, so the two differ. On a day
        // with remainder 1, row 5 gives home 10 and away 13 % 12 = 1.
        const size_t away = (i * 2 + 1 + static_cast<size_t>(localDayNumber(now) % 3) * 2) % t.size();
        const auto team = [&](size_t k) {
            return Json{{"name", t[k].name},
                        {"short", t[k].shortName},
                        {"crest", base + "/img/crest/" + std::to_string(k) + ".png"}};
        };
        Json m;
        // Day 20123, row 4 gives 900000 + 12300 + 4 = 912304. The factor 100 keeps neighbouring
        // days apart for up to 100 rows.
        m["id"] = 900000 + static_cast<int>(localDayNumber(now) % 1000) * 100 + static_cast<int>(i);
        m["comp"] = f.comp;
        m["status"] = f.status;
        m["utc"] = isoUtc(slot + f.kickoffOffsetMin * 60);
        m["home"] = team(home);
        m["away"] = team(away == home ? (away + 1) % t.size() : away);
        const std::string st = f.status;
        const bool live = st == "IN_PLAY" || st == "LIVE" || st == "HALFTIME";
        // Decided by the offset rather than the text, so FINISHED, ft, AET and PEN all count.
        const bool finished = !live && f.kickoffOffsetMin < 0;
        // Past 45 minutes, 15 are taken off for the break: 37 stays 37, 71 becomes 56.
        if (live && !f.noMinute)
            m["minute"] = std::min<int64_t>(90, -f.kickoffOffsetMin - (-f.kickoffOffsetMin > 45 ? 15 : 0));
        else
            m["minute"] = nullptr;
        if (live || finished)
            m["score"] = Json{{"h", r.range(0, 3)}, {"a", r.range(0, 3)}};
        else
            m["score"] = Json{{"h", nullptr}, {"a", nullptr}};
        Json chs = Json::array();
        const int64_t count = r.range(0, 2);
        for (int64_t k = 0; k < count; ++k)
            chs.push_back(channels[(i + static_cast<size_t>(k) * 2) % channels.size()]);
        m["chs"] = std::move(chs);
        jogos.push_back(std::move(m));
    }
    return Json{{"jogos", std::move(jogos)}};
}

} // namespace sim
