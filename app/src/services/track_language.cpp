#include "services/track_language.h"

#include "core/statefile.h"

#include <QHash>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

std::optional<QString> TrackLanguage::audio;
std::optional<QString> TrackLanguage::subtitle;

namespace {

struct Language {
    const char* one;    // ISO 639-1, "" when it has none
    const char* terse;  // ISO 639-2/T, the form kept
    const char* biblio; // ISO 639-2/B when it differs, else ""
    const char* name;   // in Portuguese, "" when not named
};

// The languages a television stream is likely to carry, and every ISO 639-2 B code that differs
// from its T code.
constexpr Language kLanguages[] = {
    {"pt", "por", "", "Português"},     {"en", "eng", "", "Inglês"},      {"es", "spa", "", "Espanhol"},
    {"fr", "fra", "fre", "Francês"},    {"de", "deu", "ger", "Alemão"},   {"it", "ita", "", "Italiano"},
    {"nl", "nld", "dut", "Neerlandês"}, {"ca", "cat", "", "Catalão"},     {"gl", "glg", "", "Galego"},
    {"eu", "eus", "baq", "Basco"},      {"ro", "ron", "rum", "Romeno"},   {"pl", "pol", "", "Polaco"},
    {"cs", "ces", "cze", "Checo"},      {"sk", "slk", "slo", "Eslovaco"}, {"hu", "hun", "", "Húngaro"},
    {"el", "ell", "gre", "Grego"},      {"tr", "tur", "", "Turco"},       {"ru", "rus", "", "Russo"},
    {"uk", "ukr", "", "Ucraniano"},     {"bg", "bul", "", "Búlgaro"},     {"sr", "srp", "", "Sérvio"},
    {"hr", "hrv", "", "Croata"},        {"sl", "slv", "", "Esloveno"},    {"mk", "mkd", "mac", "Macedónio"},
    {"sq", "sqi", "alb", "Albanês"},    {"hy", "hye", "arm", "Arménio"},  {"ka", "kat", "geo", "Georgiano"},
    {"sv", "swe", "", "Sueco"},         {"da", "dan", "", "Dinamarquês"}, {"no", "nor", "", "Norueguês"},
    {"nb", "nob", "", "Norueguês"},     {"nn", "nno", "", "Norueguês"},   {"fi", "fin", "", "Finlandês"},
    {"is", "isl", "ice", "Islandês"},   {"ga", "gle", "", "Irlandês"},    {"cy", "cym", "wel", "Galês"},
    {"ar", "ara", "", "Árabe"},         {"he", "heb", "", "Hebraico"},    {"fa", "fas", "per", "Persa"},
    {"hi", "hin", "", "Hindi"},         {"ur", "urd", "", "Urdu"},        {"bn", "ben", "", "Bengali"},
    {"zh", "zho", "chi", "Chinês"},     {"ja", "jpn", "", "Japonês"},     {"ko", "kor", "", "Coreano"},
    {"vi", "vie", "", "Vietnamita"},    {"th", "tha", "", "Tailandês"},   {"id", "ind", "", "Indonésio"},
    {"ms", "msa", "may", "Malaio"},     {"my", "mya", "bur", "Birmanês"}, {"bo", "bod", "tib", "Tibetano"},
    {"mi", "mri", "mao", "Maori"},      {"sw", "swa", "", "Suaíli"},      {"af", "afr", "", "Africânder"},
    {"lt", "lit", "", "Lituano"},       {"lv", "lav", "", "Letão"},       {"et", "est", "", "Estónio"},
    {"la", "lat", "", "Latim"},         {"", "cnr", "", "Montenegrino"},
};

// Codes that say "no particular language".
constexpr const char* kNoLanguage[] = {"und", "mis", "mul", "zxx", "qaa"};

struct Tables {
    QHash<QString, const Language*> byCode; // every form of every code
    Tables() {
        for (const Language& l : kLanguages) {
            if (*l.one) byCode.insert(QString::fromLatin1(l.one), &l);
            byCode.insert(QString::fromLatin1(l.terse), &l);
            if (*l.biblio) byCode.insert(QString::fromLatin1(l.biblio), &l);
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

void save() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (TrackLanguage::audio) j["audio"] = TrackLanguage::audio->toStdString();
    if (TrackLanguage::subtitle) j["subtitle"] = TrackLanguage::subtitle->toStdString();
    statefile::write(TrackLanguage::_file(), QByteArray::fromStdString(j.dump()));
}

} // namespace

QString TrackLanguage::normalise(const QString& code) {
    // "pt-BR", "en_US": the language is what comes before the region.
    QString c = code.trimmed().toLower();
    const qsizetype cut = c.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut >= 0) c.truncate(cut);
    if (c.size() < 2 || c.size() > 3) return {};
    for (QChar ch : c)
        if (ch < QLatin1Char('a') || ch > QLatin1Char('z')) return {};
    for (const char* none : kNoLanguage)
        if (c == QLatin1String(none)) return {};
    if (const Language* l = tables().byCode.value(c)) return QString::fromLatin1(l->terse);
    // A three-letter code we do not list is taken as it is; two letters we cannot map are not.
    return c.size() == 3 ? c : QString();
}

QString TrackLanguage::displayName(const QString& code) {
    const QString c = normalise(code);
    if (c.isEmpty()) return {};
    if (const Language* l = tables().byCode.value(c); l && *l->name) return QString::fromUtf8(l->name);
    return c.toUpper();
}

QStringList TrackLanguage::forms(const QString& code) {
    const QString c = normalise(code);
    if (c.isEmpty()) return {};
    const Language* l = tables().byCode.value(c);
    if (!l) return {c};
    QStringList out{QString::fromLatin1(l->terse)};
    if (*l->biblio) out << QString::fromLatin1(l->biblio);
    if (*l->one) out << QString::fromLatin1(l->one);
    return out;
}

QString TrackLanguage::_file() {
    return statefile::path(QStringLiteral("tracks.json"));
}

void TrackLanguage::load() {
    const auto bytes = statefile::read(_file());
    if (!bytes) return;
    const auto j =
        nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    if (auto it = j.find("audio"); it != j.end() && it->is_string()) {
        const QString a = normalise(QString::fromStdString(it->get<std::string>()));
        if (!a.isEmpty()) audio = a;
    }
    if (auto it = j.find("subtitle"); it != j.end() && it->is_string()) {
        const QString raw = QString::fromStdString(it->get<std::string>());
        const QString s = normalise(raw);
        // "" is the choice of no subtitles; a text that is no language is no choice.
        if (raw.isEmpty() || !s.isEmpty()) subtitle = s;
    }
}

void TrackLanguage::setAudio(const QString& code) {
    const QString c = normalise(code);
    if (c.isEmpty() || audio == c) return;
    audio = c;
    save();
}

void TrackLanguage::setSubtitle(const QString& code) {
    const QString c = normalise(code);
    if (c.isEmpty() || subtitle == c) return;
    subtitle = c;
    save();
}

void TrackLanguage::setNoSubtitles() {
    if (subtitle && subtitle->isEmpty()) return;
    subtitle = QString();
    save();
}

void TrackLanguage::reset() {
    audio.reset();
    subtitle.reset();
}
