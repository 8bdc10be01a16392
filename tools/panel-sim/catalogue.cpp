/*
 * Builds a made-up Portuguese catalogue of live channels, films and series, and turns its entries
 * into the JSON replies of a streaming panel. The constructor fills the vectors once and records
 * the position of each item under its id in index maps, which the lookups then read. Random detail
 * comes from generators seeded with one fixed seed, a stream number and the item's id or position,
 * so an entry looks the same whichever request comes first. The JSON methods are const: they draw
 * plots, names and dates again on each call instead of storing them. They also vary types,
 * spellings and absent keys by id, so a client meets the differences found between real back ends.
 */
#include "catalogue.h"

#include "rng.h"
#include "text.h"

#include <cstdio>
#include <unordered_set>

namespace sim {

namespace {

// Mixed with a stream number and an id or position for each generator. A new value changes titles,
// years, ratings and episode counts throughout, while channel, film and series ids and their
// categories stay, as those follow from position alone.
constexpr uint64_t kSeed = 20240512;
// Catalogue dates are fixed, not relative to today, so replies never change between runs.
constexpr int64_t kCatalogueEpoch = 1735689600; // 2025-01-01 00:00 UTC

// One live category with its channels. The ids are also matched as text elsewhere: channelNumber
// tests "1", "3" and "4", channelsIn tests "13", and addChannels takes "14" for its own category,
// so renumbering a group means changing those too.
struct LiveGroup {
    const char* id;
    const char* name;
    Theme theme;
    // Order matters here. A name's place in its list decides its channel number and, in many
    // groups, whether it has catch-up, and ids run on across the groups, so a name inserted in the
    // middle shifts the id of every channel after it.
    std::vector<const char*> names;
};

// A function-local static, built on the first call and shared by reference afterwards. The order
// of the groups is the order of the categories in liveCategories.
const std::vector<LiveGroup>& liveGroups() {
    static const std::vector<LiveGroup> groups = {
        {"1",
         "Generalistas",
         Theme::General,
         {"Lusa 1", "Lusa 2", "Lusa 3", "Tejo TV", "Canal Atlântico", "Sol Nascente TV", "Lusa Internacional",
          "Canal Mais", "Nova Era TV", "Horizonte 1", "Praça TV", "Canal Aberto"}},
        {"2",
         "Notícias",
         Theme::News,
         {"Notícias 24", "Lusa Notícias", "Info Portugal", "Canal Economia", "Atlântico Notícias", "Mundo 24",
          "Parlamento TV", "Agenda Global", "Boletim 24", "Voz da Cidade", "Rede Notícias", "Manchete TV"}},
        {"3",
         "Desporto",
         Theme::Sport,
         {"Arena Sport 1", "Arena Sport 2", "Arena Sport 3", "Arena Sport 4", "Arena Sport 5",
          "Arena Sport 6", "Golo TV", "Golo TV 2", "Pista Motor", "Ténis Total", "Ringue TV", "Mar e Vela"}},
        {"4",
         "Cinema e Séries",
         Theme::Cinema,
         {"Cine Lusitano", "Cine Lusitano 2", "Sala Escura", "Grande Ecrã", "Série Mais", "Ecrã Clássico",
          "Fita TV", "Cine Ação", "Cine Comédia", "Drama Box", "Noites de Cinema", "Estreias TV"}},
        {"5",
         "Infantil",
         Theme::Kids,
         {"Lua Kids", "Pirilampo", "Bolinha TV", "Canal Pequenos", "Traquinas", "Baloiço", "Arco-Íris",
          "Lápis de Cor", "Mundo Júnior", "Carrossel", "Peões TV", "Fantoche"}},
        {"6",
         "Documentários",
         Theme::Docs,
         {"Planeta Vivo", "Descobrir", "História Viva", "Oceano TV", "Natureza Pura", "Ciência Hoje",
          "Viagens Lusas", "Terra Antiga", "Caminhos", "Explora", "Geografia TV", "Mundo Selvagem"}},
        {"7",
         "Música",
         Theme::Music,
         {"Ritmo TV", "Fado Vivo", "Pop Lusa", "Clássica TV", "Kizomba TV", "Rock Avenida",
          "Música Portuguesa", "Jazz Ribeira", "Dance Mix", "Arraial TV", "Canções TV", "Palco Live"}},
        {"8",
         "Entretenimento",
         Theme::Entertainment,
         {"Riso TV", "Concurso 24", "Novelas Lusas", "Canal Estrelas", "Sofá TV", "Plateia", "Bastidores",
          "Reality Mais", "Gargalhada", "Festa TV", "Show Time", "Canal Família"}},
        {"9",
         "Regionais",
         Theme::Regional,
         {"Minho TV", "Douro Canal", "Beira TV", "Alentejo TV", "Algarve TV", "Açores TV", "Madeira Canal",
          "Ribatejo TV", "Trás-os-Montes TV", "Oeste TV", "Serra da Estrela TV", "Lisboa Local"}},
        {"10",
         "Internacionais",
         Theme::World,
         {"Euro Info", "Brasil Mais", "Angola Canal", "Cabo Verde TV", "Moçambique 1", "Galiza TV",
          "Euro Cultura", "Atlantic News", "Ibéria TV", "Lusofonia TV", "Timor Canal", "Mundo Latino"}},
        {"11",
         "Estilo de Vida",
         Theme::Lifestyle,
         {"Cozinha Lusa", "Casa e Jardim", "Moda TV", "Saúde Mais", "Viajar", "Sabores", "Bem-Estar",
          "Motor Show", "Decor TV", "Pets TV", "Vinhos de Portugal", "Pesca e Caça"}},
        {"12",
         "Rádios Portugal",
         Theme::Radio,
         {"Rádio Encontro", "Rádio Lusitânia", "Rádio Tejo", "Rádio Douro", "Rádio Clássica", "Rádio Fado",
          "Rádio Mar", "Rádio Serra", "Rádio Jovem", "Rádio Notícias", "Rádio Sul", "Rádio Ilhas"}},
        {"13",
         "Antena FM",
         Theme::Radio,
         {"Antena Pop FM", "Lusa FM", "Onda FM", "Mar Azul FM", "Ritmo FM", "Horizonte FM", "Planície FM",
          "Norte FM", "Centro FM", "Baía FM", "Estrela FM", "Farol FM"}},
    };
    return groups;
}

// The station of the first radio category that the second one lists too.
constexpr const char* kSharedStation = "Rádio Encontro";
// A station the server sends without a logo.
constexpr const char* kStationWithoutLogo = "Rádio Ilhas";

// The M and F lists keep Portuguese gender right: titleFrom puts "O" and kAdjM with these nouns,
// "A" and kAdjF with those of kNounsF. A word in the wrong list gives an ungrammatical title, and
// adding or moving words changes which ones the seeded draws select.
const std::vector<std::string> kNounsM = {
    "Farol",   "Segredo", "Caminho", "Regresso", "Silêncio", "Inverno", "Labirinto", "Navio", "Jardim",
    "Destino", "Vento",   "Rio",     "Guardião", "Pacto",    "Relógio", "Espelho",   "Mapa",  "Eco"};
const std::vector<std::string> kNounsF = {
    "Casa",      "Estrada", "Ilha",    "Promessa",   "Viagem", "Sombra", "Noite",  "Carta",
    "Fronteira", "Herança", "Memória", "Tempestade", "Chave",  "Ponte",  "Janela", "Canção"};
// titleFrom compares against the exact text "Último" here and "Última" in kAdjF to put that
// adjective before the noun, so respelling either one needs the same change there.
const std::vector<std::string> kAdjM = {"Perdido", "Esquecido", "Último",  "Proibido",
                                        "Eterno",  "Secreto",   "Distante"};
const std::vector<std::string> kAdjF = {"Perdida", "Esquecida", "Última",  "Proibida",
                                        "Eterna",  "Secreta",   "Distante"};
const std::vector<std::string> kPlaces = {"Lisboa",   "Sagres",  "Alfama",  "Montemor", "Aveiro", "Tavira",
                                          "Monsanto", "Évora",   "Braga",   "Sintra",   "Nazaré", "Viana",
                                          "Mértola",  "Peniche", "Coimbra", "Marvão"};
const std::vector<std::string> kFirst = {"Marta",    "João",    "Inês",   "Rui",    "Beatriz", "Tiago",
                                         "Carolina", "Miguel",  "Sofia",  "Duarte", "Leonor",  "Afonso",
                                         "Catarina", "Gonçalo", "Teresa", "Vasco",  "Helena",  "Nuno"};
const std::vector<std::string> kLast = {"Lobo",      "Vieira",  "Sardinha",  "Pestana", "Quintela", "Barros",
                                        "Amaral",    "Serrão",  "Carvalhal", "Fontes",  "Meireles", "Toscano",
                                        "Valadares", "Brandão", "Cordeiro",  "Nogueira"};
const std::vector<std::string> kEpisodeTitles = {
    "O Início",    "Regresso a Casa",  "A Decisão", "Segredos",       "Sem Saída",      "A Visita",
    "Maré Alta",   "Ponto de Partida", "A Carta",   "Última Chamada", "Contra o Tempo", "O Reencontro",
    "Noite Longa", "Verdades",         "A Escolha", "Desfecho"};

std::string personName(Rng& r) {
    return r.pick(kFirst) + " " + r.pick(kLast);
}

// Draws one of ten title forms, then the words that fill it. The forms use different numbers of
// draws, so whatever a caller draws from the same generator afterwards depends on the form chosen.
// Titles can repeat; buildMovies makes them unique.
std::string titleFrom(Rng& r) {
    switch (r.range(0, 9)) {
    case 0:
        return "O " + r.pick(kNounsM) + " de " + r.pick(kPlaces);
    case 1: {
        // "Última" reads naturally only before the noun.
        const std::string noun = r.pick(kNounsF), adj = r.pick(kAdjF);
        return adj == "Última" ? "A Última " + noun : "A " + noun + " " + adj;
    }
    case 2: {
        // Both words are drawn before the order is decided, because the adjective sets the order:
        // "Farol" with "Perdido" gives "O Farol Perdido", with "Último" it gives "O Último Farol".
        const std::string noun = r.pick(kNounsM), adj = r.pick(kAdjM);
        return adj == "Último" ? "O Último " + noun : "O " + noun + " " + adj;
    }
    case 3:
        return "A " + r.pick(kNounsF) + " de " + r.pick(kPlaces);
    case 4:
        return "Depois da " + r.pick(kNounsF);
    case 5:
        return "Entre o " + r.pick(kNounsM) + " e a " + r.pick(kNounsF);
    case 6:
        return "Operação " + r.pick(kPlaces);
    case 7:
        return r.pick(kPlaces) + ", " + std::to_string(r.range(1940, 1999));
    case 8:
        return "Noites de " + r.pick(kPlaces);
    default:
        return "O " + r.pick(kNounsM) + " da " + r.pick(kNounsF);
    }
}

// Ratings are kept as whole tenths, so the text is exact and has no floating-point rounding: 87
// becomes "8.7" and 60 becomes "6.0".
std::string rating(int tenths) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d", tenths / 10, tenths % 10);
    return buf;
}

// Tenths on a ten-point scale divided by 20 give the five-point scale: 87 becomes 4.35.
double rating5(int tenths) {
    return static_cast<double>(tenths) / 20.0;
}

// The minutes need both the division and the remainder, which apply from left to right: 3725
// seconds give 1 hour, 3725 / 60 % 60 = 2 minutes and 5 seconds, so "01:02:05".
std::string hms(int secs) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

// Joins an opening with a closing after filling in the place and the first name. It takes four
// draws from the caller's generator, so a second call with the same generator normally gives
// another text.
std::string plotFor(Rng& r, const std::string& title) {
    static const std::vector<std::string> openings = {
        "Em {p}, {n} descobre um segredo que a família guardou durante décadas.",
        "{n} regressa a {p} depois de vinte anos e nada está como deixou.",
        "Uma tempestade isola {p} e obriga {n} a enfrentar o passado.",
        "{n}, inspetora da Polícia Judiciária, investiga um desaparecimento em {p}.",
        "Numa pequena aldeia perto de {p}, {n} tenta salvar o negócio da família.",
        "{n} aceita um último trabalho em {p}, mas o plano não corre como previsto."};
    static const std::vector<std::string> closings = {
        "Uma história sobre lealdade, perda e recomeços.", "Entre o riso e a comoção, ninguém sai igual.",
        "Cada escolha tem um preço, e o tempo está a acabar.", "Uma viagem inesperada que muda tudo.",
        "Baseado numa ideia original escrita para a televisão."};
    std::string s = r.pick(openings);
    // Searches from the start again after each replacement until the key is gone. This ends only
    // because no place or first name contains "{p}" or "{n}"; a value holding its own key would
    // loop for ever.
    const auto sub = [&](const std::string& key, const std::string& value) {
        for (size_t pos; (pos = s.find(key)) != std::string::npos;)
            s.replace(pos, key.size(), value);
    };
    sub("{p}", r.pick(kPlaces));
    sub("{n}", r.pick(kFirst));
    (void)title;
    return s + " " + r.pick(closings);
}

// An 11-character video id in the alphabet the video site uses.
std::string fakeVideoId(uint64_t seed) {
    // The digest depends on the seed alone, so a film or series keeps its trailer id across calls.
    // Its encoded form is far longer than the 11 characters kept.
    const std::string h = sha256(std::to_string(seed));
    return base64UrlNoPad(h).substr(0, 11);
}

} // namespace

// buildChannels must run before addChannels, which continues from the last channel's id. The
// built-in groups hold 13 x 12 = 156 channels, and a smaller channelCount does not reduce them.
Catalogue::Catalogue(int movieCount, int seriesCount, int channelCount) {
    buildChannels();
    addChannels(channelCount);
    buildMovies(movieCount);
    buildSeries(seriesCount);
}

// Channel numbers, as operators give them to some channels and not to others: the general
// channels 1–12, sport 301–312 and cinema 401–412; the rest have none.
static int channelNumber(const std::string& categoryId, int indexInGroup) {
    // The index counts from 0 within the group, so the fourth sport channel, index 3, gets 304.
    // The result 0 means no number, and liveStream then leaves "num" out of the entry.
    if (categoryId == "1") return 1 + indexInGroup;
    if (categoryId == "3") return 301 + indexInGroup;
    if (categoryId == "4") return 401 + indexInGroup;
    return 0;
}

void Catalogue::buildChannels() {
    int id = 1001;
    for (const LiveGroup& g : liveGroups()) {
        liveCategories.push_back({g.id, g.name});
        int indexInGroup = 0;
        for (const char* name : g.names) {
            // Seeded with the id before it is advanced two lines below, so the channel's random
            // values belong to its own id.
            Rng r(seedOf(kSeed, 1, static_cast<uint64_t>(id)));
            Channel c;
            c.id = id++;
            c.num = channelNumber(g.id, indexInGroup);
            c.name = name;
            c.categoryId = g.id;
            c.theme = g.theme;
            c.radio = g.theme == Theme::Radio;
            // Catch-up on the big three categories and on every third channel elsewhere; never on radio.
            c.archive = !c.radio && (g.theme == Theme::General || g.theme == Theme::News ||
                                     g.theme == Theme::Sport || indexInGroup % 3 == 0);
            c.hasLogo = c.name != kStationWithoutLogo;
            // Adds up to 200 days to a point 300 days before the epoch, so every channel was added
            // at least 100 days before the catalogue's date.
            c.added = kCatalogueEpoch - 86400 * 300 + static_cast<int64_t>(r.range(0, 86400 * 200));
            // 47 shares no factor with 360, so neighbouring ids get hues 47 degrees apart and 360
            // ids in a row pass without a repeat: 1001 gives 247, 1002 gives 294.
            c.hue = static_cast<int>((c.id * 47) % 360);
            c.toneHz = 220 + static_cast<int>(r.range(0, 20)) * 22;
            // Taken before the push, when size() is the position the channel is about to get. The
            // maps hold positions, not pointers, so they stay right when a vector grows and moves
            // its elements.
            channelIndex_[c.id] = channels.size();
            channels.push_back(std::move(c));
            ++indexInGroup;
        }
    }
}

void Catalogue::addChannels(int total) {
    // The total includes the built-in channels: 200 adds 44, while 156 or less adds nothing.
    // Returning before the category is made means that "Mais Canais" never appears empty.
    if (total <= static_cast<int>(channels.size())) return;
    liveCategories.push_back({"14", "Mais Canais"});
    channels.reserve(static_cast<size_t>(total));
    // Carries on the run of ids, 1157 after the 156 built-in channels, so an id is never given
    // twice. back() relies on buildChannels having filled the vector.
    int id = channels.back().id + 1;
    for (int i = 0; static_cast<int>(channels.size()) < total; ++i) {
        Rng r(seedOf(kSeed, 4, static_cast<uint64_t>(id)));
        Channel c;
        c.id = id++;
        // Uses the channel's own id, as id has already moved on to the next one. The id also keeps
        // the names apart when a place is drawn again, as in "Canal Braga 1157".
        c.name = "Canal " + r.pick(kPlaces) + " " + std::to_string(c.id);
        c.categoryId = "14";
        c.theme = Theme::Entertainment;
        c.archive = i % 3 == 0;
        c.added = kCatalogueEpoch - 86400 * 300 + static_cast<int64_t>(r.range(0, 86400 * 200));
        c.hue = static_cast<int>((c.id * 47) % 360);
        c.toneHz = 220 + static_cast<int>(r.range(0, 20)) * 22;
        channelIndex_[c.id] = channels.size();
        channels.push_back(std::move(c));
    }
}

void Catalogue::buildMovies(int count) {
    vodCategories = {{"101", "Ação"},     {"102", "Comédia"},           {"103", "Drama"},
                     {"104", "Animação"}, {"105", "Documentários"},     {"106", "Terror"},
                     {"107", "Romance"},  {"108", "Ficção Científica"}, {"109", "Cinema Português"},
                     {"110", "Família"},  {"111", "Thriller"},          {"112", "Clássicos"}};
    movies.reserve(static_cast<size_t>(count));
    std::unordered_set<std::string> used;
    used.reserve(static_cast<size_t>(count) * 2);
    // Each film has a generator of its own, seeded by position, so a larger count leaves the
    // earlier films as they were and only adds to the end.
    for (int i = 0; i < count; ++i) {
        Rng r(seedOf(kSeed, 2, static_cast<uint64_t>(i)));
        Movie m;
        m.id = 20001 + i;
        std::string title = titleFrom(r);
        // insert reports whether the title is new and reserves it in the same step. A repeat tries
        // the sequel endings in turn, so the second "Operação Braga" becomes "Operação Braga II"
        // and the third "Operação Braga III".
        if (!used.insert(title).second) {
            // Sequels make repeated titles look natural; past a few, number them plainly.
            static const char* parts[] = {" II", " III", ": O Regresso", ": A Origem"};
            bool placed = false;
            for (const char* p : parts) {
                if (used.insert(title + p).second) {
                    title += p;
                    placed = true;
                    break;
                }
            }
            // Reached from the sixth use of a title, when the plain form and the four endings are
            // taken. The film's id is unique, so the bracketed form is too.
            if (!placed) {
                title += " (" + std::to_string(m.id) + ")";
                used.insert(title);
            }
        }
        m.name = std::move(title);
        // Categories are dealt out in turn, which vodInfo relies on when it works the genre out
        // from the id.
        m.categoryId = vodCategories[static_cast<size_t>(i) % vodCategories.size()].id;
        // Films get older as the position grows. Steps of 5400 seconds less a shift of at most
        // 3600 keep each film at least 1800 seconds older than the one before, so the vector runs
        // from newest to oldest.
        m.added = kCatalogueEpoch - static_cast<int64_t>(i) * 5400 - r.range(0, 3600);
        // One film in three, from the second on (ids 20002, 20005, 20008), sends its date as text
        // in the list; the others send a number.
        m.addedAsText = i % 3 == 1;
        m.year = static_cast<int>(r.range(1972, 2024));
        m.ratingTenths = static_cast<int>(r.range(45, 89));
        m.durationMin = static_cast<int>(r.range(78, 152));
        movieIndex_[m.id] = movies.size();
        movies.push_back(std::move(m));
    }
}

void Catalogue::buildSeries(int count) {
    seriesCategories = {{"201", "Drama"},    {"202", "Comédia"},    {"203", "Policial"},
                        {"204", "Infantil"}, {"205", "Documental"}, {"206", "Novelas"}};
    static const std::vector<std::string> patterns = {
        "Crónicas de {p}", "A Família {l}", "Inspetora {l}",         "Marés de {p}",
        "Os {l}",          "Bairro {a}",    "Turno da Noite em {p}", "Hotel {p}"};
    std::unordered_set<std::string> used;
    int episodeId = 700001;
    // The clamp matters because a negative count cast to size_t would be enormous and reserve
    // would throw. With it, a negative count simply gives no series.
    series.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Rng r(seedOf(kSeed, 3, static_cast<uint64_t>(i)));
        Series s;
        s.id = 5001 + i;
        std::string name;
        // The patterns hold a few hundred names; a catalogue at scale numbers the rest.
        int tries = 0;
        // The patterns give 4 x 16 names with places, 3 x 16 with surnames and 5 with adjectives,
        // 117 in all. After 40 repeats the 41st try adds the series id, such as "Hotel Braga
        // 5123", and the loop ends there whatever insert answers.
        do {
            if (++tries > 40) {
                name = r.pick(patterns) + " " + std::to_string(s.id);
            } else {
                name = r.pick(patterns);
            }
            const auto sub = [&](const std::string& key, const std::string& value) {
                for (size_t pos; (pos = name.find(key)) != std::string::npos;)
                    name.replace(pos, key.size(), value);
            };
            // All three values are drawn on every try, even if the pattern has no place for them,
            // so each try uses the same number of draws.
            sub("{p}", r.pick(kPlaces));
            sub("{l}", r.pick(kLast));
            sub("{a}",
                r.pick(std::vector<std::string>{"Alto", "Esquecido", "Proibido", "Secreto", "Distante"}));
        } while (!used.insert(name).second && tries <= 40);
        s.name = name;
        s.categoryId = seriesCategories[static_cast<size_t>(i) % seriesCategories.size()].id;
        // Steps of three days outweigh the random shift of up to 40000 seconds, so the series too
        // run from the latest changed to the oldest.
        s.lastModified = kCatalogueEpoch - static_cast<int64_t>(i) * 86400 * 3 - r.range(0, 40000);
        s.year = static_cast<int>(r.range(2005, 2024));
        s.ratingTenths = static_cast<int>(r.range(55, 92));

        // Series 7 is a one-off extra (season 0 only); every fourth has extras (season 0) after
        // its numbered seasons; series 11 uses the generic "Episode N" titles some servers send.
        const bool onlyExtras = i == 7;
        const bool withExtras = !onlyExtras && i % 4 == 0;
        const int seasons = onlyExtras ? 0 : static_cast<int>(r.range(1, 4));
        const int minutes = static_cast<int>(r.range(24, 55));
        const auto addEpisode = [&](int season, int number) {
            Episode e;
            // Episode ids run on from 700001 across all series, so a change to the number of
            // episodes in one series shifts the ids in every later one.
            e.id = episodeId++;
            e.season = season;
            e.number = number;
            char code[16];
            // Two digits each, as in "S02E05"; extras come out as season zero, "S00E01".
            std::snprintf(code, sizeof code, "S%02dE%02d", season, number);
            if (i == 11) {
                e.title = "Episode " + std::to_string(number);
            } else if (i % 5 == 2) {
                e.title = r.pick(kEpisodeTitles); // no code at all
            } else {
                e.title = s.name + " " + code + " - " + r.pick(kEpisodeTitles);
            }
            // The base length is drawn once for the series, so its episodes stay close to each
            // other: 40 minutes gives between 2220 and 2640 seconds.
            e.durationSecs = minutes * 60 + static_cast<int>(r.range(-180, 240));
            s.episodes.push_back(std::move(e));
        };
        for (int season = 1; season <= seasons; ++season) {
            const int count = static_cast<int>(r.range(4, 8));
            for (int n = 1; n <= count; ++n)
                addEpisode(season, n);
        }
        // Extras go in after the numbered seasons so that the first stored episode is season 1,
        // episode 1, which seriesItem uses for the running time and the playable address.
        // seriesInfo moves them to the front for its reply.
        if (onlyExtras || withExtras) {
            const int count = onlyExtras ? 3 : static_cast<int>(r.range(1, 2));
            for (int n = 1; n <= count; ++n)
                addEpisode(0, n);
        }
        for (size_t k = 0; k < s.episodes.size(); ++k)
            episodeIndex_[s.episodes[k].id] = {series.size(), k};
        // series.size() is still this series' position here and in the episode index above, so
        // both must be filled before the push below.
        seriesIndex_[s.id] = series.size();
        series.push_back(std::move(s));
    }
}

// Gives a pointer into the catalogue's own vector, or null for an unknown id. The catalogue keeps
// ownership, and the pointer holds only while the catalogue lives and the vector is unchanged.
const Channel* Catalogue::channel(int64_t id) const {
    auto it = channelIndex_.find(id);
    return it == channelIndex_.end() ? nullptr : &channels[it->second];
}

const Movie* Catalogue::movie(int64_t id) const {
    auto it = movieIndex_.find(id);
    return it == movieIndex_.end() ? nullptr : &movies[it->second];
}

const Series* Catalogue::seriesById(int64_t id) const {
    auto it = seriesIndex_.find(id);
    return it == seriesIndex_.end() ? nullptr : &series[it->second];
}

// The pair is either both null or both set, so a caller need test only one. The index holds the
// position of the series, then the position of the episode within it.
std::pair<const Series*, const Episode*> Catalogue::episode(int64_t id) const {
    auto it = episodeIndex_.find(id);
    if (it == episodeIndex_.end()) return {nullptr, nullptr};
    const Series& s = series[it->second.first];
    return {&s, &s.episodes[it->second.second]};
}

// An unknown category gives an empty list. The shared station goes in second place in "13", which
// needs one entry already there, and it is the same Channel object, so its JSON still names the
// category "12" it belongs to.
std::vector<const Channel*> Catalogue::channelsIn(const std::string& categoryId) const {
    std::vector<const Channel*> out;
    for (const Channel& c : channels)
        if (c.categoryId == categoryId) out.push_back(&c);
    // The FM category also carries the first station of the other radio category, as
    // operators often list a station under more than one heading.
    if (categoryId == "13")
        for (const Channel& c : channels)
            if (c.name == kSharedStation) out.insert(out.begin() + 1, &c);
    return out;
}

std::string Catalogue::movieTitleFor(uint64_t seed) const {
    // Keeps the remainder below from dividing by zero when there are no films. Otherwise any seed
    // wraps round to a film, and the same seed gives the same title.
    if (movies.empty()) return "Filme";
    return movies[seed % movies.size()].name;
}

Json Catalogue::liveStream(const Channel& c, const std::string& base) const {
    const std::string id = std::to_string(c.id);
    Json j;
    // The key is left out altogether for a channel without a number, not sent as 0, so a client
    // has to cope with its absence.
    if (c.num > 0) j["num"] = c.num;
    j["name"] = c.name;
    j["stream_type"] = c.radio ? "radio_streams" : "live";
    j["stream_id"] = c.id;
    j["stream_icon"] = c.hasLogo ? base + "/img/logo/" + id + ".png" : "";
    j["epg_channel_id"] = "ch" + id + ".pt";
    j["added"] = std::to_string(c.added);
    j["is_adult"] = 0;
    j["category_id"] = c.categoryId;
    // The same category as a number inside a list. stoi throws on text that does not start with a
    // number, so category ids must stay numeric.
    j["category_ids"] = Json::array({std::stoi(c.categoryId)});
    j["custom_sid"] = "";
    j["tv_archive"] = c.archive ? 1 : 0;
    j["direct_source"] = "";
    j["tv_archive_duration"] = c.archive ? 7 : 0;
    // "Cinema e Séries" is sent as endless MPEG-TS, the form many servers use for every channel.
    const bool endless = !c.radio && c.categoryId == kEndlessTsCategory;
    j["tl_url"] = base + (c.radio ? "/media/radio/" : "/media/live/") + id + (endless ? ".ts" : ".m3u8");
    return j;
}

Json Catalogue::vodStream(const Movie& m, int num, const std::string& base) const {
    const std::string id = std::to_string(m.id);
    Json j;
    j["num"] = num;
    j["name"] = m.name;
    j["stream_type"] = "movie";
    j["stream_id"] = m.id;
    j["stream_icon"] = base + "/img/poster/" + id + ".jpg";
    j["rating"] = rating(m.ratingTenths);
    j["rating_5based"] = rating5(m.ratingTenths);
    if (m.addedAsText)
        j["added"] = std::to_string(m.added);
    else
        j["added"] = m.added;
    j["is_adult"] = 0;
    j["category_id"] = m.categoryId;
    j["container_extension"] = "mp4";
    // JSON null here, but an empty string in the live entries and the film details, so a client
    // must accept both for this key.
    j["custom_sid"] = nullptr;
    j["direct_source"] = "";
    // Newer servers repeat the title and add the year and database id to each entry.
    j["title"] = m.name;
    j["year"] = std::to_string(m.year);
    j["tmdb"] = std::to_string(100000 + m.id);
    j["trailer"] = "";
    j["category_ids"] = Json::array({std::stoi(m.categoryId)});
    j["tl_url"] = base + "/media/vod/" + id + ".mp4";
    return j;
}

Json Catalogue::seriesItem(const Series& s, int num, const std::string& base) const {
    const std::string id = std::to_string(s.id);
    // Seeded by the series id, so the list and the details, which seriesInfo builds by calling
    // this method, show the same plot, cast and date. The draws are taken in sequence: a new one
    // in the middle changes the values after it.
    Rng r(seedOf(kSeed, 4, static_cast<uint64_t>(s.id)));
    Json j;
    j["num"] = num;
    j["name"] = s.name;
    j["series_id"] = s.id;
    j["cover"] = base + "/img/cover/" + id + ".jpg";
    j["plot"] = plotFor(r, s.name);
    j["cast"] = personName(r) + ", " + personName(r) + ", " + personName(r);
    j["director"] = personName(r);
    // Undoes the numbering of buildSeries, where ids start at 5001, to get the genre that goes
    // with categoryId: 5008 is position 7, and 7 % 6 = 1 gives "Comédia". Both places must change
    // together.
    j["genre"] = seriesCategories[static_cast<size_t>(s.id - 5001) % seriesCategories.size()].name;
    // The fixed "0" and "1" do the zero padding: months are 01 to 09 and days 10 to 19, so each
    // date is valid in any year.
    j["releaseDate"] =
        std::to_string(s.year) + "-0" + std::to_string(r.range(1, 9)) + "-1" + std::to_string(r.range(0, 9));
    j["last_modified"] = std::to_string(s.lastModified);
    j["rating"] = rating(s.ratingTenths);
    j["rating_5based"] = rating5(s.ratingTenths);
    j["backdrop_path"] = Json::array({base + "/img/backdrop/" + id + ".jpg"});
    j["youtube_trailer"] = fakeVideoId(static_cast<uint64_t>(s.id));
    j["episode_run_time"] = std::to_string(s.episodes.empty() ? 0 : s.episodes.front().durationSecs / 60);
    j["category_id"] = s.categoryId;
    // The panel points a series entry at its first episode, so it is playable straight away.
    j["tl_url"] = s.episodes.empty()
                      ? std::string()
                      : base + "/media/episode/" + std::to_string(s.episodes.front().id) + ".mp4";
    return j;
}

Json Catalogue::vodInfo(const Movie& m, const std::string& base) const {
    const std::string id = std::to_string(m.id);
    Rng r(seedOf(kSeed, 5, static_cast<uint64_t>(m.id)));
    // Adds less than a minute, so the seconds still round down to the whole minutes sent as
    // "episode_run_time".
    const int secs = m.durationMin * 60 + static_cast<int>(r.range(0, 59));
    Json info;
    info["kinopoisk_url"] = "";
    info["tmdb_id"] = std::to_string(100000 + m.id);
    info["name"] = m.name;
    info["o_name"] = m.name;
    info["cover_big"] = base + "/img/poster/" + id + ".jpg";
    info["movie_image"] = base + "/img/poster/" + id + ".jpg";
    const std::string date = std::to_string(m.year) + "-" + (r.chance(50) ? "0" : "1") +
                             std::to_string(r.range(0, 2)) + "-" + std::to_string(r.range(10, 28));
    info["releasedate"] = date;
    info["episode_run_time"] = m.durationMin;
    info["youtube_trailer"] = fakeVideoId(static_cast<uint64_t>(m.id));
    info["director"] = personName(r);
    info["actors"] = personName(r) + ", " + personName(r);
    info["cast"] = personName(r) + ", " + personName(r) + ", " + personName(r);
    info["description"] = plotFor(r, m.name);
    info["plot"] = plotFor(r, m.name);
    info["age"] = "";
    info["mpaa_rating"] = "";
    info["rating_count_kinopoisk"] = 0;
    info["country"] = r.chance(75) ? "Portugal" : "Portugal, Espanha";
    // The film's position again, from ids starting at 20001: 20014 is position 13, and 13 % 12 = 1
    // gives "Comédia", the category buildMovies dealt to it.
    const size_t cat = static_cast<size_t>(m.id - 20001) % vodCategories.size();
    info["genre"] = vodCategories[cat].name;
    info["backdrop_path"] = Json::array({base + "/img/backdrop/" + id + ".jpg"});
    info["duration_secs"] = secs;
    info["duration"] = hms(secs);
    // Bit rates arrive as numbers from most servers and as text from some.
    if (m.id % 2 == 0)
        info["bitrate"] = 900 + static_cast<int>(r.range(0, 1600));
    else
        info["bitrate"] = std::to_string(900 + r.range(0, 1600));
    info["rating"] = rating(m.ratingTenths);
    if (m.id % 3 == 0)
        info["subtitles"] = Json::array({Json{{"language", "por"}}, Json{{"language", "eng"}}});
    else
        info["subtitles"] = Json::array();

    // Back ends name and type these members differently; six shapes in turn, by id:
    // 0 the full set above; 1 the older keys only (description, release_date, movie_image,
    // actors, the backdrop as one text); 2 a year without a date, no backdrop, an original title of
    // its own; 3 the rating as a number, the trailer as a whole address, subtitles with blanks,
    // repeats and uncommon codes; 4 no movie_data; 5 no trailer, no database id, no backdrop.
    const int shape = m.id % 6;
    // The full set is built first, then each shape removes or rewrites keys. The first film,
    // 20001, leaves 3 when divided by 6, so the run starts at shape 3, and 20004 is the first with
    // the full set.
    if (shape == 1) {
        info.erase("plot");
        // Copied before the old key is erased, since the erase takes the value with it.
        info["release_date"] = info["releasedate"];
        info.erase("releasedate");
        info.erase("cover_big");
        info.erase("cast");
        // The blanks around the address are deliberate: a client has to trim it as well as accept
        // plain text instead of a list.
        info["backdrop_path"] = "  " + base + "/img/backdrop/" + id + ".jpg ";
    } else if (shape == 2) {
        info.erase("releasedate");
        info["year"] = std::to_string(m.year);
        info["backdrop_path"] = Json::array();
        info["o_name"] = "The " + std::to_string(m.id) + " Story";
    } else if (shape == 3) {
        info["rating"] = m.ratingTenths / 10.0;
        info["youtube_trailer"] =
            "https://www.youtube.com/watch?v=" + fakeVideoId(static_cast<uint64_t>(m.id));
        // One entry is bare text among objects, so a reader cannot assume a "language" member. Ids
        // of shape 3 are multiples of three, so this replaces the two-language list set above,
        // which leaves shape 0 alone in sending that one.
        info["subtitles"] =
            Json::array({Json{{"language", "por"}}, Json{{"language", ""}}, Json{{"language", "pob"}}, "eng",
                         Json{{"language", "por"}}, Json{{"language", "xyz"}}});
    } else if (shape == 5) {
        info["youtube_trailer"] = "";
        info["tmdb_id"] = "";
        info.erase("backdrop_path");
    }

    Json data;
    data["stream_id"] = m.id;
    data["name"] = m.name;
    data["added"] = std::to_string(m.added);
    data["category_id"] = m.categoryId;
    data["container_extension"] = "mp4";
    data["custom_sid"] = "";
    data["direct_source"] = "";
    Json j;
    j["info"] = std::move(info);
    // Shape 4 leaves the key out, not empty, so a client has to take the id and the file extension
    // from elsewhere.
    if (shape != 4) j["movie_data"] = std::move(data);
    return j;
}

Json Catalogue::seriesInfo(const Series& s, const std::string& base) const {
    const std::string id = std::to_string(s.id);
    Json j;
    Json seasons = Json::array();
    Json episodes = Json::object();
    // Servers list the seasons by number, so season 0 (the extras) comes first on the wire.
    std::vector<const Episode*> order;
    // Two passes instead of a sort: season 0 first, then the rest, each keeping its stored order.
    // The pointers refer to the episodes of s and live only within this call.
    for (const Episode& e : s.episodes)
        if (e.season == 0) order.push_back(&e);
    for (const Episode& e : s.episodes)
        if (e.season != 0) order.push_back(&e);
    for (const Episode* item : order) {
        const Episode& e = *item;
        const std::string key = std::to_string(e.season);
        // The first episode of a season creates both its list and its season record, so a season
        // without episodes is never listed.
        if (!episodes.contains(key)) {
            episodes[key] = Json::array();
            Json season;
            // Season 1 falls in the series' own year and each later season a year after the one
            // before. max keeps the extras, season 0, in that first year instead of the year
            // before it.
            season["air_date"] = std::to_string(s.year + std::max(0, e.season - 1)) + "-09-15";
            season["episode_count"] = 0;
            // Leaves two digits for the season: season 2 of series 5001 becomes 500102, distinct
            // from every other season's id.
            season["id"] = s.id * 100 + e.season;
            season["name"] = e.season == 0 ? "Especiais" : "Temporada " + key;
            season["overview"] = "";
            season["season_number"] = e.season;
            season["cover"] = base + "/img/cover/" + id + ".jpg";
            season["cover_big"] = base + "/img/cover/" + id + ".jpg";
            seasons.push_back(std::move(season));
        }
        Rng r(seedOf(kSeed, 6, static_cast<uint64_t>(e.id)));
        const std::string eid = std::to_string(e.id);
        Json info;
        info["tmdb_id"] = 300000 + e.id;
        info["releasedate"] =
            std::to_string(s.year + std::max(0, e.season - 1)) + "-10-0" + std::to_string(r.range(1, 9));
        info["plot"] = plotFor(r, s.name);
        // Durations come as seconds (sometimes as text) and as H:MM:SS; a few servers
        // send zero seconds and only the clock form.
        if (e.id % 7 == 3)
            info["duration_secs"] = 0;
        else if (e.id % 2 == 0)
            info["duration_secs"] = std::to_string(e.durationSecs);
        else
            info["duration_secs"] = e.durationSecs;
        // Filled from the true length in every case. For an episode such as 700003, which leaves 3
        // when divided by 7, it is the only usable duration, as the seconds are sent as zero.
        info["duration"] = hms(e.durationSecs);
        info["movie_image"] = base + "/img/still/" + eid + ".jpg";
        info["cover_big"] = base + "/img/still/" + eid + ".jpg";
        info["bitrate"] = 1200;
        info["rating"] = rating(60 + static_cast<int>(r.range(0, 30)));
        info["season"] = e.season;
        Json ep;
        ep["id"] = eid;
        ep["episode_num"] = e.number;
        ep["title"] = e.title;
        ep["container_extension"] = "mp4";
        ep["info"] = std::move(info);
        ep["custom_sid"] = "";
        // Dates episodes a week apart by their number within the season: with 10 episodes in the
        // series, number 3 comes 7 weeks before the last change. The number never exceeds the
        // total, so no episode is newer than the series' own date.
        ep["added"] =
            std::to_string(s.lastModified - (static_cast<int64_t>(s.episodes.size()) - e.number) * 604800);
        ep["season"] = e.season;
        ep["direct_source"] = "";
        ep["tl_url"] = base + "/media/episode/" + eid + ".mp4";
        episodes[key].push_back(std::move(ep));
    }
    // The counts wait until every episode is in its list; the records were created with 0 when
    // their first episode turned up.
    for (Json& season : seasons)
        season["episode_count"] = episodes[std::to_string(season["season_number"].get<int>())].size();

    // Reuses the list entry so that both replies agree. The 1 is only a filler for the position,
    // as "num" is erased below with the other keys that belong to the list.
    Json info = seriesItem(s, 1, base);
    // Some back ends spell the date in lower case in the details.
    if (s.id % 3 == 0) {
        // Applies to ids divisible by three, beginning with 5001. The list reply keeps
        // "releaseDate" for the same series, so a client must read both spellings.
        info["releasedate"] = info["releaseDate"];
        info.erase("releaseDate");
    }
    info.erase("num");
    info.erase("series_id");
    info.erase("tl_url");
    j["seasons"] = std::move(seasons);
    j["info"] = std::move(info);
    j["episodes"] = std::move(episodes);
    return j;
}

} // namespace sim
