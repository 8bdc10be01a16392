/*
 * Decodes the panel's detail and season replies into plain structs. `decodeInfo` and
 * `decodeSeasons` parse the reply, check its outer shape, then read fields through `pick` and
 * `text`, which turn a missing or null member into an empty text. Numbers go through
 * `wholeNumber`, where anything unreadable becomes 0, so an odd field costs that field and not the
 * reply. Seasons are grouped by number while reading and sorted afterwards. The functions share no
 * mutable state.
 */
#include "model/vod_info.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

QString XtTemporada::nome() const {
    return numero == 0 ? QStringLiteral("Especiais") : QStringLiteral("Temporada ") + QString::number(numero);
}

QString XtTemporada::ficha() const {
    return numero == 0 ? QStringLiteral("Esp.") : QStringLiteral("T") + QString::number(numero);
}

namespace details {
namespace {

// The first of `keys` that is present and not null: "else" in the panel's key fallbacks.
const JNode* pick(const JNode& obj, std::initializer_list<const char16_t*> keys) {
    // Presence decides, not content: an empty text under the first key is taken and later keys are
    // not tried.
    for (const char16_t* k : keys) {
        const JNode* n = obj.get(QStringView(k));
        if (n && !n->isNull()) return n;
    }
    return nullptr;
}

// A value's text; "" when it is missing or null, so no field ever shows the word null.
QString text(const JNode* n) {
    return n && !n->isNull() ? n->text : QString();
}

QString text(const JNode& obj, std::initializer_list<const char16_t*> keys) {
    return text(pick(obj, keys));
}

QString beforeDash(const QString& date) {
    // "2019-05-01" gives "2019"; a text without a dash, such as a bare year, passes whole.
    const qsizetype dash = date.indexOf(QLatin1Char('-'));
    return dash < 0 ? date : date.left(dash);
}

// Stands in for a missing `info`, so the same lookups run and find nothing. It has static lifetime
// because the decoders keep references to it.
const JNode kEmptyObject = [] {
    JNode n;
    n.type = JNode::Object;
    n.text = QStringLiteral("{}");
    return n;
}();

} // namespace

qint64 wholeNumber(const QString& t) {
    bool ok = false;
    // A fraction, an empty text or a number beyond 64 bits fails the conversion and gives 0, so
    // callers cannot tell those from a real 0.
    const qint64 n = t.toLongLong(&ok, 10);
    return ok ? n : 0;
}

QString firstOf(const JNode* value) {
    if (!value) return {};
    if (value->isArray()) return value->items.empty() ? QString() : text(&value->items.front()).trimmed();
    if (value->type == JNode::String) return value->text.trimmed();
    return {};
}

QStringList subLangs(const JNode* value) {
    QStringList out;
    if (!value || !value->isArray()) return out;
    for (const JNode& e : value->items) {
        // Elements may be objects with a `language` member or plain texts. The comparison is
        // case-sensitive, so "en" and "EN" both stay.
        const QString lang = (e.isObject() ? text(e.get(u"language")) : text(&e)).trimmed();
        if (!lang.isEmpty() && !out.contains(lang)) out.append(lang);
    }
    return out;
}

QString duracao(const JNode& info) {
    // A missing, unreadable, zero or negative count falls through to the clock text below.
    const qint64 secs = wholeNumber(text(info.get(u"duration_secs")));
    // Halves round away from zero: 90 s is 2 min (written so the largest number cannot overflow).
    if (secs > 0) return QString::number(secs / 60 + (secs % 60 >= 30 ? 1 : 0)) + QStringLiteral(" min");
    // Three parts are required: "01:35:20" gives 60 + 35 = "95 min" with the seconds dropped,
    // while "95:00" gives "".
    const QStringList parts = text(info.get(u"duration")).trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3) return {};
    // A clock whose minutes do not fit a number is no duration (the panel's text is outside input).
    qint64 minutes = 0;
    if (__builtin_mul_overflow(wholeNumber(parts[0]), qint64(60), &minutes) ||
        __builtin_add_overflow(minutes, wholeNumber(parts[1]), &minutes))
        return {};
    return minutes > 0 ? QString::number(minutes) + QStringLiteral(" min") : QString();
}

QString tituloEp(const JNode* title, qint64 number) {
    // A season/episode code (S01E02, s1 e2) and everything before it, with one dash or colon
    // after it; then a title that says no more than "Episode 5" is no title at all.
    static const QRegularExpression code(QStringLiteral("^.*?\\bS\\d{1,4}\\s*E\\d{1,4}\\b\\s*[-–:]?\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression generic(QStringLiteral("^Episode\\s*\\d*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString s = text(title).trimmed();
    const QRegularExpressionMatch m = code.match(s);
    if (m.hasMatch()) s = s.mid(m.capturedEnd()).trimmed();
    // With number 5, both "S01E05" (nothing left after the code) and "Episode 5" end as "Episódio
    // 5".
    if (!s.isEmpty() && !generic.match(s).hasMatch()) return s;
    return QStringLiteral("Episódio ") + QString::number(number);
}

std::optional<VodInfo> decodeInfo(const QByteArray& utf8, bool series) {
    const std::optional<JNode> body = parseJson(utf8);
    if (!body) return std::nullopt;
    // Valid JSON that is not an object leaves `info` null and decodes to empty details. A present
    // `info` must be an object; even null is refused below.
    const JNode* info = body->isObject() ? body->get(u"info") : nullptr;
    if (info && !info->isObject()) return std::nullopt;
    const JNode& in = info ? *info : kEmptyObject;

    VodInfo v;
    v.genre = text(in, {u"genre"}).trimmed();
    v.rating = text(in, {u"rating"});
    v.director = text(in, {u"director"}).trimmed();
    // Series stop here: the movie fields keep their empty defaults and `movie_data` is not looked
    // at.
    if (series) {
        v.plot = text(in, {u"plot"}).trimmed();
        v.year = beforeDash(text(in, {u"releaseDate", u"releasedate"}));
        v.cover = text(in, {u"cover"});
        v.cast = text(in, {u"cast"}).trimmed();
        return v;
    }
    v.plot = text(in, {u"plot", u"description"}).trimmed();
    v.year = beforeDash(text(in, {u"releasedate", u"release_date", u"year"}));
    v.cover = text(in, {u"cover_big", u"movie_image"});
    v.cast = text(in, {u"cast", u"actors"}).trimmed();
    v.backdrop = firstOf(in.get(u"backdrop_path"));
    v.country = text(in, {u"country"}).trimmed();
    v.oName = text(in, {u"o_name"}).trimmed();
    v.releaseDate = text(in, {u"releasedate", u"release_date"}).trimmed();
    v.trailer = text(in, {u"youtube_trailer"}).trimmed();
    v.tmdbId = text(in, {u"tmdb_id"}).trimmed();
    v.subtitles = subLangs(in.get(u"subtitles"));
    v.bitrate = wholeNumber(text(in, {u"bitrate"}));

    const JNode* data = body->isObject() ? body->get(u"movie_data") : nullptr;
    // Unlike `info`, a null `movie_data` is accepted and just leaves the container empty.
    if (data && !data->isObject() && !data->isNull()) return std::nullopt;
    if (data && data->isObject()) v.container = text(*data, {u"container_extension"}).trimmed();
    return v;
}

Result<QList<XtTemporada>> decodeSeasons(const QByteArray& utf8) {
    QString error;
    const std::optional<JNode> body = parseJson(utf8, &error);
    if (!body) return Result<QList<XtTemporada>>::fail(error);
    if (!body->isObject()) return Result<QList<XtTemporada>>::fail(QStringLiteral("resposta inesperada"));

    QList<XtTemporada> seasons; // in the order their keys first appear
    // Season number to position in `seasons`. Positions hold because the list only grows until the
    // sorting below, after which the index is no longer used.
    QHash<qint64, qsizetype> index;
    const JNode* episodes = body->get(u"episodes");
    // A reply without an `episodes` object still succeeds, with an empty list.
    if (episodes && episodes->isObject()) {
        for (const JMember& m : episodes->members) {
            if (!m.value.isArray()) continue;
            // Several keys that are not numbers all join the specials.
            const qint64 numero = wholeNumber(m.key);
            for (const JNode& e : m.value.items) {
                if (!e.isObject()) continue;
                const JNode* infoMember = e.get(u"info");
                const JNode& info = infoMember && infoMember->isObject() ? *infoMember : kEmptyObject;
                XtEpisode ep;
                ep.number = wholeNumber(text(e.get(u"episode_num")));
                // Needs `ep.number` set first, since the fallback title is built from it.
                ep.title = tituloEp(e.get(u"title"), ep.number);
                ep.url = text(e.get(u"tl_url"));
                ep.id = text(e.get(u"id"));
                ep.plot = text(info.get(u"plot")).trimmed();
                ep.image = text(info, {u"movie_image", u"cover_big"}).trimmed();
                ep.duration = duracao(info);
                auto at = index.find(numero);
                // A season is created by its first usable episode, so an empty list under a key
                // adds no season. The size before the append is the new season's position.
                if (at == index.end()) {
                    at = index.insert(numero, seasons.size());
                    seasons.append(XtTemporada{numero, {}});
                }
                seasons[*at].episodios.append(std::move(ep));
            }
        }
    }
    // Stable, so episodes sharing a number, such as several unreadable ones at 0, keep the reply's
    // order.
    for (XtTemporada& s : seasons)
        std::stable_sort(s.episodios.begin(), s.episodios.end(),
                         [](const XtEpisode& a, const XtEpisode& b) { return a.number < b.number; });
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const XtTemporada& a, const XtTemporada& b) { return a.numero < b.numero; });
    // The specials follow the numbered seasons; alone, they are the only season.
    if (seasons.size() >= 2) {
        // Searched for rather than taken from the front, because a negative key sorts before 0.
        // The rotation moves that one season to the end and keeps the others in order: 0, 1, 2
        // becomes 1, 2, 0.
        auto specials =
            std::find_if(seasons.begin(), seasons.end(), [](const XtTemporada& s) { return s.numero == 0; });
        if (specials != seasons.end()) std::rotate(specials, specials + 1, seasons.end());
    }
    return Result<QList<XtTemporada>>::ok(std::move(seasons));
}

} // namespace details
