/*
 * Builds the programme guide on demand and keeps no schedule between calls. dayProgrammes fills
 * one local day of one channel from a generator seeded by channel and day, so both reply builders
 * see the same programmes for the same day. shortEpg joins two days and keeps what has not yet
 * ended, while dataTable lists yesterday, today and tomorrow in full. Both pass each programme
 * through listing, which turns it into the JSON entry clients receive.
 */
#include "epg.h"

#include "rng.h"
#include "text.h"

namespace sim {

namespace {

// The lists are built on the first call and live until the program ends, so the returned reference
// stays valid. Each list needs at least two different titles, because dayProgrammes redraws until
// the title differs from the previous one and would otherwise never finish.
const std::vector<std::string>& titlesOf(Theme t) {
    static const std::vector<std::string> general = {
        "Manhãs Felizes",      "Jornal da Uma",    "Tarde em Família", "Novela: Laços de Sal",
        "Concurso Sabe Tudo",  "Jornal da Noite",  "Cinema à Noite",   "Magazine Cultural",
        "Reportagem Especial", "Madrugada Musical"};
    static const std::vector<std::string> news = {
        "Edição da Manhã", "Edição do Meio-Dia", "Economia Hoje", "Mundo em Foco", "Debate Nacional",
        "Edição da Noite", "Grande Entrevista",  "Última Hora",   "Resumo do Dia", "Tempo e Trânsito"};
    static const std::vector<std::string> sport = {
        "Liga Lusa: Resumo",     "Futebol em Direto", "Grande Prémio",   "Ténis: Torneio da Costa",
        "Mesa Redonda",          "Golos da Jornada",  "Ciclismo: Volta", "Andebol em Direto",
        "Surf: Etapa da Nazaré", "Boletim Desportivo"};
    static const std::vector<std::string> kids = {"Desenhos da Manhã",  "Aventuras do Pirilampo",
                                                  "Contos de Encantar", "Oficina de Artes",
                                                  "Bichos e Companhia", "Hora do Conto"};
    static const std::vector<std::string> docs = {"Planeta Azul",   "Grandes Civilizações",
                                                  "Vida Selvagem",  "Engenharia Extrema",
                                                  "Rotas do Mundo", "Mistérios do Passado"};
    static const std::vector<std::string> music = {
        "Top 20", "Fado ao Vivo", "Concerto da Noite", "Clássicos de Sempre", "Playlist", "Sessão Acústica"};
    static const std::vector<std::string> fun = {"Riso Garantido",     "Concurso Cinco Portas",
                                                 "Conversas da Noite", "Novela: Jardim de Inverno",
                                                 "Apanhados",          "Gala de Sábado"};
    static const std::vector<std::string> regional = {"Notícias da Região", "Feiras e Romarias",
                                                      "Sabores da Terra",   "Agenda Local",
                                                      "Desporto Regional",  "Gente da Terra"};
    static const std::vector<std::string> world = {"Jornal Lusófono",  "Cultura Global",
                                                   "Economia Mundial", "Documentário Internacional",
                                                   "Correspondentes",  "Mundo Hoje"};
    static const std::vector<std::string> life = {"Cozinha Rápida",    "Casa Nova",
                                                  "Moda e Tendências", "Viagens de Sonho",
                                                  "Vinhos e Petiscos", "Jardim em Casa"};
    static const std::vector<std::string> radio = {"Manhãs da Rádio", "Tarde Musical", "Noite de Fado",
                                                   "Discos Pedidos",  "Noite Longa",   "Informação"};
    switch (t) {
    case Theme::General:
        return general;
    case Theme::News:
        return news;
    case Theme::Sport:
        return sport;
    case Theme::Cinema:
        return general; // replaced by film titles below
    case Theme::Kids:
        return kids;
    case Theme::Docs:
        return docs;
    case Theme::Music:
        return music;
    case Theme::Entertainment:
        return fun;
    case Theme::Regional:
        return regional;
    case Theme::World:
        return world;
    case Theme::Lifestyle:
        return life;
    case Theme::Radio:
        return radio;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return general;
}

const std::vector<std::string> kDescriptions = {"Uma emissão com convidados, reportagens e muita conversa.",
                                                "Episódio inédito, com legendas em português.",
                                                "Apresentação de Joana Meireles e Rui Toscano.",
                                                "Em direto dos nossos estúdios em Lisboa.",
                                                "Repetição da emissão de ontem, por pedido dos espectadores.",
                                                "Ação, emoção e uma história que ninguém esquece."};

Json listing(const Channel& ch, const Programme& p, int64_t now, bool table) {
    const std::string epgId = "ch" + std::to_string(ch.id) + ".pt";
    // Json is the ordered variant, so the order of these assignments is the order of keys in the
    // reply.
    Json j;
    // Joins the two numbers as text: channel 12 with start 1700000000 gives "121700000000".
    j["id"] = std::to_string(ch.id) + std::to_string(p.start);
    j["epg_id"] = epgId;
    j["title"] = base64(p.title);
    j["lang"] = "pt";
    j["start"] = localDateTime(p.start);
    j["end"] = localDateTime(p.stop);
    j["description"] = base64(p.description);
    j["channel_id"] = epgId;
    j["start_timestamp"] = std::to_string(p.start);
    j["stop_timestamp"] = std::to_string(p.stop);
    if (table) {
        // The start is inclusive and the stop exclusive, so at 10:30 a programme from 10:00 to
        // 10:30 is no longer playing and the one starting at 10:30 is.
        j["now_playing"] = p.start <= now && now < p.stop ? 1 : 0;
        j["has_archive"] = ch.archive && p.stop <= now ? 1 : 0;
    }
    return j;
}

} // namespace

std::vector<Programme> dayProgrammes(const Catalogue& cat, const Channel& ch, int64_t anyTimeInDay) {
    const int64_t midnight = localMidnight(anyTimeInDay);
    // Adding 26 hours and flooring again finds the next midnight across a clock change.
    const int64_t next = localMidnight(midnight + 26 * 3600);
    // The day number stands in for the exact time, so any moment of the day yields the same
    // schedule. The order of draws matters too: adding or removing one changes everything later
    // that day.
    Rng r(seedOf(static_cast<uint64_t>(ch.id), static_cast<uint64_t>(localDayNumber(anyTimeInDay)), 77));
    // 60 is listed twice to make one-hour programmes twice as likely as any other length.
    static const std::vector<int64_t> lengths = {30, 45, 60, 60, 90, 120};
    std::vector<Programme> out;
    for (int64_t t = midnight; t < next;) {
        Programme p;
        p.start = t;
        // Drawn for cinema channels as well, though the next line replaces it; skipping the draw
        // there would shift their later values.
        int64_t minutes = r.pick(lengths);
        if (ch.theme == Theme::Cinema) minutes = r.chance(70) ? 105 : 45;
        // The last programme is cut at midnight: 90 minutes from 23:30 become 30.
        p.stop = std::min(next, t + minutes * 60);
        // Cinema titles follow the drawn length, not the cut one, so a 105-minute film shortened
        // by midnight is still a film. Other themes redraw while the title repeats the previous
        // programme's.
        if (ch.theme == Theme::Cinema)
            p.title = minutes > 60 ? "Filme: " + cat.movieTitleFor(r.next())
                                   : "Série: episódio " + std::to_string(r.range(1, 12));
        else
            do
                p.title = r.pick(titlesOf(ch.theme));
            while (!out.empty() && p.title == out.back().title);
        p.description = p.title + ". " + r.pick(kDescriptions);
        out.push_back(std::move(p));
        // Starting where the last one stopped leaves no gaps or overlaps.
        t = out.back().stop;
    }
    return out;
}

Json shortEpg(const Catalogue& cat, const Channel& ch, int64_t now, int limit) {
    std::vector<Programme> all = dayProgrammes(cat, ch, now);
    // Tomorrow is added so that a request late in the evening still finds programmes after
    // midnight.
    for (Programme& p : dayProgrammes(cat, ch, localMidnight(now) + 26 * 3600))
        all.push_back(std::move(p));
    Json list = Json::array();
    for (const Programme& p : all) {
        // Ended programmes don't count towards the limit, so the first entry is the one now on
        // air. A limit of zero or less gives an empty list.
        if (p.stop <= now) continue;
        if (static_cast<int>(list.size()) >= limit) break;
        list.push_back(listing(ch, p, now, false));
    }
    // A string paired with a value inside the braces makes the library build an object with that
    // key, not an array.
    return Json{{"epg_listings", std::move(list)}};
}

Json dataTable(const Catalogue& cat, const Channel& ch, int64_t now) {
    const int64_t today = localMidnight(now);
    Json list = Json::array();
    // An hour before midnight lies in yesterday, and flooring it gives that day's start even when
    // the day had 23 or 25 hours. Yesterday supplies ended programmes that can be marked as
    // archived.
    for (int64_t day : {localMidnight(today - 3600), today, localMidnight(today + 26 * 3600)})
        for (const Programme& p : dayProgrammes(cat, ch, day))
            list.push_back(listing(ch, p, now, true));
    return Json{{"epg_listings", std::move(list)}};
}

} // namespace sim
