// Movie and series details and seasons decoded from the shapes back ends send, the detail
// page's texts and link rule, and the poster grid's sort and filter, as tables of cases.
#include "model/vod_info.h"
#include "screens/detail_screen.h"
#include "screens/poster_section.h"

#include <QTest>

namespace {
// Pastes infoMembers inside "info" and rest after its closing brace, so rest must begin with a
// comma: rest ',"movie_data":null' gives {"info":{},"movie_data":null}. The false argument asks
// for the movie rules; the series tests pass true. If decoding fails, the returned record carries
// "<failed>" as its plot, so a plot row shows the failure as its actual value.
VodInfo movie(const QByteArray& infoMembers, const QByteArray& rest = {}) {
    const auto v = details::decodeInfo("{\"info\":{" + infoMembers + "}" + rest + "}", false);
    VodInfo failed;
    failed.plot = QStringLiteral("<failed>");
    return v.value_or(failed);
}

// A catalogue of (name, added) pairs, as a panel would list them.
XtCatalogue catalogueOf(const QList<std::pair<QString, qint64>>& entries) {
    // Ids count from 1 in list order, while the order vectors hold row indexes from 0, so the
    // entry at index 2 has stream_id 3. Names are pasted in unescaped: a case must not use a quote
    // or a backslash.
    QByteArray json = "[";
    int id = 1;
    for (const auto& [name, added] : entries) {
        // Beyond one byte there is already an entry after the bracket, so a comma is due; this
        // keeps an empty list as "[]".
        if (json.size() > 1) json += ',';
        json += "{\"stream_id\":" + QByteArray::number(id++) + ",\"name\":\"" + name.toUtf8() +
                "\",\"added\":\"" + QByteArray::number(added) + "\"}";
    }
    json += "]";
    return *XtCatalogue::decode(QStringLiteral("movie"), json).value;
}

// Turns row indexes back into names so that a failed comparison prints readable lists. For rows b,
// a, c the order {2, 0} gives c, b.
QStringList namesIn(const XtCatalogue& c, const std::vector<quint32>& order) {
    QStringList out;
    for (quint32 i : order)
        out << c.name(i);
    return out;
}
} // namespace

// QTest runs the private slots in turn, and a slot with a matching _data slot runs once for each
// row of that table. The cases fall into three groups: decoding records and seasons, the detail
// page's texts and links, and ordering the poster grid.
class TestDetails : public QObject {
    Q_OBJECT
  private slots:
    // Every fallback key and type rule of the movie record, one row each.
    void movieFields_data() {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QByteArray>("rest");
        // Root members placed beside "info", for fields that are not read from "info" itself.
        QTest::addColumn<QString>("field");
        // A QVariant lets one table hold both the text fields and the numeric bitrate.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plot trimmed") << QByteArray("\"plot\":\"  Uma história \"") << QByteArray() << "plot"
                                      << QVariant("Uma história");
        QTest::newRow("description when plot is null")
            << QByteArray("\"plot\":null,\"description\":\"D\"") << QByteArray() << "plot" << QVariant("D");
        // The fallback depends on null, not on emptiness. With the same description as in the row
        // above, an empty plot still wins.
        QTest::newRow("empty plot is kept (not missing)")
            << QByteArray("\"plot\":\"\",\"description\":\"D\"") << QByteArray() << "plot" << QVariant("");
        // One date feeds two fields: the year is its leading "2019", while the next row expects
        // the whole date in releaseDate.
        QTest::newRow("year from releasedate")
            << QByteArray("\"releasedate\":\"2019-05-03\"") << QByteArray() << "year" << QVariant("2019");
        QTest::newRow("release date from releasedate")
            << QByteArray("\"releasedate\":\"2019-05-03\"") << QByteArray() << "releaseDate"
            << QVariant("2019-05-03");
        QTest::newRow("year alone") << QByteArray("\"year\":2019") << QByteArray() << "year"
                                    << QVariant("2019");
        // The derivation goes one way only: a date gives a year, but a year alone must not turn
        // into a date.
        QTest::newRow("year alone, no release date")
            << QByteArray("\"year\":\"2019\"") << QByteArray() << "releaseDate" << QVariant("");
        QTest::newRow("release_date fallback")
            << QByteArray("\"release_date\":\"2001-02-03\"") << QByteArray() << "year" << QVariant("2001");
        // The trailing zero must survive, so the number's own text is kept; a trip through a
        // double would give 7.5.
        QTest::newRow("rating as number, as sent")
            << QByteArray("\"rating\":7.50") << QByteArray() << "rating" << QVariant("7.50");
        // cover_big comes before movie_image here, and its blanks stay, unlike those of plot, cast
        // and backdrop.
        QTest::newRow("cover_big, untrimmed") << QByteArray("\"cover_big\":\" a \",\"movie_image\":\"b\"")
                                              << QByteArray() << "cover" << QVariant(" a ");
        QTest::newRow("movie_image fallback")
            << QByteArray("\"movie_image\":\"b\"") << QByteArray() << "cover" << QVariant("b");
        QTest::newRow("actors fallback")
            << QByteArray("\"actors\":\" A, B \"") << QByteArray() << "cast" << QVariant("A, B");
        // backdrop_path may be an array or plain text. From an array the first element is taken
        // and trimmed; an empty array gives an empty text.
        QTest::newRow("backdrop array: first, trimmed")
            << QByteArray("\"backdrop_path\":[\" x \",\"y\"]") << QByteArray() << "backdrop" << QVariant("x");
        QTest::newRow("backdrop empty array")
            << QByteArray("\"backdrop_path\":[]") << QByteArray() << "backdrop" << QVariant("");
        QTest::newRow("backdrop text")
            << QByteArray("\"backdrop_path\":\" z \"") << QByteArray() << "backdrop" << QVariant("z");
        // Numbers are not turned into text for this field, although rating and tmdb_id accept
        // them.
        QTest::newRow("backdrop number")
            << QByteArray("\"backdrop_path\":5") << QByteArray() << "backdrop" << QVariant("");
        QTest::newRow("bitrate number")
            << QByteArray("\"bitrate\":4500") << QByteArray() << "bitrate" << QVariant(qint64(4500));
        QTest::newRow("bitrate text")
            << QByteArray("\"bitrate\":\"1200\"") << QByteArray() << "bitrate" << QVariant(qint64(1200));
        QTest::newRow("bitrate letters")
            << QByteArray("\"bitrate\":\"abc\"") << QByteArray() << "bitrate" << QVariant(qint64(0));
        // Only whole numbers count as a bitrate: 4500.5 gives 0 and is not cut down to 4500.
        QTest::newRow("bitrate fraction")
            << QByteArray("\"bitrate\":4500.5") << QByteArray() << "bitrate" << QVariant(qint64(0));
        // Both places carry an extension. The one in movie_data is used, trimmed, and the "avi"
        // inside info is ignored.
        QTest::newRow("container from movie_data")
            << QByteArray("\"container_extension\":\"avi\"")
            << QByteArray(",\"movie_data\":{\"container_extension\":\" mkv \"}") << "container"
            << QVariant("mkv");
        // A null movie_data counts as absent, whereas an array in its place makes the whole record
        // fail, as failedRecords checks.
        QTest::newRow("movie_data null")
            << QByteArray() << QByteArray(",\"movie_data\":null") << "container" << QVariant("");
        QTest::newRow("null genre is empty")
            << QByteArray("\"genre\":null") << QByteArray() << "genre" << QVariant("");
        QTest::newRow("tmdb id as number")
            << QByteArray("\"tmdb_id\":603") << QByteArray() << "tmdbId" << QVariant("603");
    }
    void movieFields() {
        QFETCH(QByteArray, members);
        QFETCH(QByteArray, rest);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const VodInfo v = movie(members, rest);
        // Maps the row's field name to the decoded member. A new field must be added here before a
        // row can name it, because an unknown key yields an invalid QVariant that matches no
        // expected value.
        const QVariantMap got{
            {"plot", v.plot},         {"year", v.year},       {"releaseDate", v.releaseDate},
            {"rating", v.rating},     {"cover", v.cover},     {"cast", v.cast},
            {"backdrop", v.backdrop}, {"bitrate", v.bitrate}, {"container", v.container},
            {"genre", v.genre},       {"tmdbId", v.tmdbId}};
        QCOMPARE(got.value(field), expected);
    }

    void subtitles() {
        const VodInfo v = movie(R"("subtitles":[{"language":" por "},{"language":""},"eng",{"language":"por"},
                                   {"x":1},{"language":"POR"}])");
        // Traced through the list: " por " is trimmed, the empty language is skipped, the bare
        // text "eng" is accepted, the second "por" is a duplicate, and the object without a
        // language adds nothing. Duplicates are compared with case, so "POR" stays. The order is
        // that of first appearance.
        QCOMPARE(v.subtitles, (QStringList{"por", "eng", "POR"}));
        QCOMPARE(movie(R"("subtitles":"por")").subtitles, QStringList());
    }

    void failedRecords() {
        // A member that is present with the wrong type fails the record. For info this includes
        // null, unlike movie_data, where null is accepted.
        QVERIFY(!details::decodeInfo("{\"info\":[]}", false));
        QVERIFY(!details::decodeInfo("{\"info\":null}", false));
        QVERIFY(!details::decodeInfo("{\"info\":{},\"movie_data\":[]}", false));
        QVERIFY(!details::decodeInfo("not json", true));
        // No info at all is an empty record, not a failure; series never read movie_data.
        QCOMPARE(*details::decodeInfo("{}", false), VodInfo::empty());
        // The same document that fails as a movie four checks earlier is accepted with the series
        // flag.
        QVERIFY(details::decodeInfo("{\"info\":{},\"movie_data\":[]}", true));
    }

    void seriesRecord() {
        const auto v = details::decodeInfo(R"({"info":{"plot":" P ","releasedate":"2015-01-02","cover":"c",
            "cast":"A","description":"no","backdrop_path":["b"],"country":"PT","youtube_trailer":"t"}})",
                                           true);
        QVERIFY(v);
        QCOMPARE(v->plot, QString("P"));
        // For a series, releasedate supplies the year only: releaseDate must stay empty below,
        // while the movie record fills both from the same member.
        QCOMPARE(v->year, QString("2015"));
        QCOMPARE(v->cover, QString("c"));
        // The series record takes none of the movie-only members.
        QCOMPARE(v->backdrop, QString());
        QCOMPARE(v->country, QString());
        QCOMPARE(v->trailer, QString());
        QCOMPARE(v->releaseDate, QString());
        // With both spellings present, releaseDate takes precedence over releasedate, so the year
        // is 2020 and not 1999.
        const auto upper =
            details::decodeInfo(R"({"info":{"releaseDate":"2020","releasedate":"1999"}})", true);
        QCOMPARE(upper->year, QString("2020"));
    }

    void seasonOrder_data() {
        QTest::addColumn<QByteArray>("episodes");
        QTest::addColumn<QStringList>("names");
        // Each season in the table needs at least one episode object, otherwise it would not
        // appear in the result.
        const QByteArray ep = R"([{"episode_num":1,"title":"x"}])";
        // Numbered seasons ascend whatever order the reply lists them in, and season 0, shown as
        // "Especiais", goes last although its number is the lowest.
        QTest::newRow("2, 1, 0") << QByteArray("{\"2\":" + ep + ",\"1\":" + ep + ",\"0\":" + ep + "}")
                                 << QStringList{"Temporada 1", "Temporada 2", "Especiais"};
        QTest::newRow("0, 1") << QByteArray("{\"0\":" + ep + ",\"1\":" + ep + "}")
                              << QStringList{"Temporada 1", "Especiais"};
        QTest::newRow("0 alone") << QByteArray("{\"0\":" + ep + "}") << QStringList{"Especiais"};
        // Both "a" and "b" count as season 0 and end up in a single entry, so three keys give two
        // seasons.
        QTest::newRow("keys that are not numbers join the specials")
            << QByteArray("{\"a\":" + ep + ",\"3\":" + ep + ",\"b\":" + ep + "}")
            << QStringList{"Temporada 3", "Especiais"};
        // A season is made by its first episode: an array without objects makes none.
        QTest::newRow("not arrays, not objects are skipped")
            << QByteArray("{\"1\":{},\"2\":" + ep + ",\"3\":[5,null]}") << QStringList{"Temporada 2"};
        // An array instead of the keyed object still decodes successfully, but yields no seasons
        // at all.
        QTest::newRow("episodes as an array") << QByteArray("[" + ep + "]") << QStringList{};
    }
    void seasonOrder() {
        QFETCH(QByteArray, episodes);
        QFETCH(QStringList, names);
        const auto r = details::decodeSeasons("{\"episodes\":" + episodes + "}");
        QVERIFY(r.isOk());
        QStringList got;
        for (const XtTemporada& s : *r.value)
            got << s.nome();
        QCOMPARE(got, names);
    }

    void seasonFailuresAndEpisodes() {
        // A root that is not an object is an error, just as truncated JSON is; a missing season
        // list is a different matter from a malformed reply.
        QVERIFY(!details::decodeSeasons("[]").isOk());
        QVERIFY(!details::decodeSeasons("{").isOk());
        // The episodes carry the numbers 3, none, none and 2, out of order and partly as text, so
        // the sorted result is 0, 0, 2, 3. The second one has an array as its info, which must not
        // fail the reply.
        const auto r = details::decodeSeasons(R"({"episodes":{"1":[
            {"episode_num":"3","title":"Show S01E03 - The Trip","id":"9","tl_url":"u",
             "info":{"plot":" p ","cover_big":" c ","duration_secs":"90"}},
            {"title":"","info":[]},
            {"title":"Episode 7"},
            {"episode_num":2,"info":{"movie_image":"m","cover_big":"c","duration":"01:35:10","duration_secs":0}}]}})");
        QVERIFY(r.isOk());
        const QList<XtEpisode>& e = r.value->first().episodios;
        QCOMPARE(e.size(), 4);
        // Ascending by number; the two without a number are both 0.
        QCOMPARE(e[0].number, 0);
        QCOMPARE(e[1].number, 0);
        // An empty title and the generic "Episode 7" are both replaced by a title built from the
        // episode's own number, which is 0 here; the 7 is not used. Comparing sets avoids relying
        // on the order of two equal numbers.
        QCOMPARE(QSet<QString>({e[0].title, e[1].title}), QSet<QString>({"Episódio 0", "Episódio 0"}));
        QCOMPARE(e[2].title, QString("Episódio 2"));
        // Episodes prefer movie_image to cover_big, the reverse of the movie record's rule. The
        // last episode has only cover_big and falls back to it, trimmed.
        QCOMPARE(e[2].image, QString("m"));
        // Zero seconds means unknown, so the clock text is used: 01:35:10 is 60 + 35 = 95 minutes,
        // with the seconds dropped.
        QCOMPARE(e[2].duration, QString("95 min"));
        QCOMPARE(e[3].title, QString("The Trip"));
        QCOMPARE(e[3].plot, QString("p"));
        QCOMPARE(e[3].image, QString("c"));
        // 90 seconds are 1.5 minutes and round up to 2.
        QCOMPARE(e[3].duration, QString("2 min"));
        QCOMPARE(e[3].id, QString("9"));
        QCOMPARE(e[3].url, QString("u"));
    }

    // The episode number is 5 in every row, so an expected "Episódio 5" means that the title was
    // rejected and the number took its place.
    void episodeTitles_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code and dash") << QByteArray("\"Show Name S01E03 - The Trip\"") << "The Trip";
        QTest::newRow("code alone") << QByteArray("\"S02E05\"") << "Episódio 5";
        QTest::newRow("spaced lower-case code") << QByteArray("\"s1 e2: Começo\"") << "Começo";
        QTest::newRow("en dash") << QByteArray("\"S1E2 – Fim\"") << "Fim";
        // The 7 in the text is ignored in favour of episode_num, which is 5.
        QTest::newRow("generic") << QByteArray("\"Episode 7\"") << "Episódio 5";
        QTest::newRow("generic, no number") << QByteArray("\"episode\"") << "Episódio 5";
        QTest::newRow("no code, trimmed") << QByteArray("\"  O Regresso \"") << "O Regresso";
        // The code must start at a word boundary. Here an X stands before the S, so the title is
        // kept whole.
        QTest::newRow("code inside a word is no code") << QByteArray("\"XS01E03 Y\"") << "XS01E03 Y";
        QTest::newRow("missing") << QByteArray() << "Episódio 5";
        QTest::newRow("null") << QByteArray("null") << "Episódio 5";
        // A numeric title is used as its text and is not treated as missing.
        QTest::newRow("number") << QByteArray("42") << "42";
    }
    void episodeTitles() {
        QFETCH(QByteArray, title);
        QFETCH(QString, expected);
        // An empty column leaves the title member out altogether, which keeps the "missing" row
        // distinct from the "null" row.
        const QByteArray ep =
            title.isEmpty() ? "{\"episode_num\":5}" : "{\"episode_num\":5,\"title\":" + title + "}";
        const auto r = details::decodeSeasons("{\"episodes\":{\"1\":[" + ep + "]}}");
        QVERIFY(r.isOk());
        QCOMPARE(r.value->first().episodios.first().title, expected);
    }

    void durations_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("expected");
        QTest::newRow("90 s") << QByteArray(R"({"duration_secs":90})") << "2 min";
        // A positive count of seconds is shown even when it rounds down to 0 minutes. A clock that
        // comes to 0 minutes, such as 00:00:59 below, gives an empty text instead.
        QTest::newRow("20 s") << QByteArray(R"({"duration_secs":"20"})") << "0 min";
        QTest::newRow("0 s, clock") << QByteArray(R"({"duration_secs":0,"duration":"01:35:10"})") << "95 min";
        // A clock needs three parts: "95:00" could be minutes or hours, and gives nothing.
        QTest::newRow("two parts") << QByteArray(R"({"duration":"95:00"})") << "";
        QTest::newRow("zero clock") << QByteArray(R"({"duration":"00:00:59"})") << "";
        // "45.5" is not a whole number, so the seconds are passed over and the clock decides.
        QTest::newRow("secs not a number")
            << QByteArray(R"({"duration_secs":"45.5","duration":"0:45:00"})") << "45 min";
        QTest::newRow("nothing") << QByteArray("{}") << "";
        // Found by the fuzzer: hours whose minutes overflow, and the largest seconds.
        QTest::newRow("clock too long") << QByteArray(R"({"duration":"2222000861293337701:00:00"})") << "";
        // The largest signed 64-bit value divided by 60 is 153722867280912930, remainder 7, which
        // rounds down. Rounding by adding 30 before the division would overflow. In the row above,
        // it is hours times 60 that exceeds 64 bits.
        QTest::newRow("largest secs")
            << QByteArray(R"({"duration_secs":"9223372036854775807"})") << "153722867280912930 min";
    }
    void durations() {
        QFETCH(QByteArray, info);
        QFETCH(QString, expected);
        // duracao takes the episode's info node itself, so the rows are parsed without a season
        // around them.
        QCOMPARE(details::duracao(*parseJson(info)), expected);
    }

    // ---- The detail page's texts ----

    void texts() {
        // Only a bare, valid year-month-day is rewritten. A trailing time, month 13 or a missing
        // day returns the input unchanged, so the page still shows what the panel sent.
        QCOMPARE(DetailScreenState::dataPt("2021-03-05"), QString("5 de março de 2021"));
        QCOMPARE(DetailScreenState::dataPt("2021-03-05 10:00:00"), QString("2021-03-05 10:00:00"));
        QCOMPARE(DetailScreenState::dataPt("2021-13-05"), QString("2021-13-05"));
        QCOMPARE(DetailScreenState::dataPt("2021-03"), QString("2021-03"));
        // Language codes are matched without regard to case, and an unknown code is shown in
        // capitals.
        QCOMPARE(DetailScreenState::lingua("POR"), QString("Português"));
        QCOMPARE(DetailScreenState::lingua("pob"), QString("Português (BR)"));
        QCOMPARE(DetailScreenState::lingua("xyz"), QString("XYZ"));
        // Ratings are shown with exactly one decimal: 7.46 rounds to 7.5, and 8 becomes 8.0.
        QCOMPARE(DetailScreenState::ratingOf("7.46"), QString("7.5"));
        QCOMPARE(DetailScreenState::ratingOf("8"), QString("8.0"));
        for (const char* none : {"0", "", "abc", "-1", "nan", "inf"})
            QCOMPARE(DetailScreenState::ratingOf(none), QString());
        QCOMPARE((XtTemporada{2, {}}.ficha()), QString("T2"));
        QCOMPARE((XtTemporada{0, {}}.ficha()), QString("Esp."));
        XtTemporada one{0, {XtEpisode{}}};
        // One episode takes the singular; the ten default-made episodes below take the plural.
        QCOMPARE(DetailScreenState::seasonHeading(one), QString("Especiais · 1 episódio"));
        XtTemporada ten{1, QList<XtEpisode>(10)};
        QCOMPARE(DetailScreenState::seasonHeading(ten), QString("Temporada 1 · 10 episódios"));
        XtEpisode e;
        e.number = 3;
        // Without a duration the separator must go too, leaving no dangling dot.
        QCOMPARE(DetailScreenState::episodeMeta(e), QString("Episódio 3"));
        e.duration = QStringLiteral("45 min");
        QCOMPARE(DetailScreenState::episodeMeta(e), QString("Episódio 3  ·  45 min"));
    }

    // An address is allowed when one of the two prefixes is followed by a non-empty id made of
    // ASCII letters, digits, dashes and underscores. The rows vary one part of that rule at a
    // time.
    void linkRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        const QString yt = DetailScreenState::kTrailerPrefix;
        const QString db = DetailScreenState::kMovieDbPrefix;
        QTest::newRow("trailer id") << yt + "dQw4w9WgXcQ" << true;
        QTest::newRow("movie id") << db + "603" << true;
        QTest::newRow("dash and underscore") << yt + "a_b-c" << true;
        QTest::newRow("query") << yt + "abc?x=1" << false;
        QTest::newRow("ampersand") << yt + "abc&list=1" << false;
        QTest::newRow("space") << yt + "ab c" << false;
        // In a regular expression "$" also matches just before a final newline, so an id check
        // that ends with it would let this row through.
        QTest::newRow("newline at the end") << db + "603\n" << false;
        QTest::newRow("whole address as id") << yt + "https://www.youtube.com/watch?v=abc" << false;
        QTest::newRow("empty id") << db << false;
        QTest::newRow("other host") << "https://example.com/movie/1" << false;
        QTest::newRow("plain http") << "http://www.themoviedb.org/movie/603" << false;
        // The é is a letter in Unicode, so a general letter test would accept it; the id must be
        // ASCII.
        QTest::newRow("non-ASCII letter") << db + "60é" << false;
    }
    void linkRule() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QList<QUrl> opened;
        // The opener is replaced by one that records the address, so no browser starts. It must be
        // set before openLink is called.
        DetailScreenState::urlOpener = [&](const QUrl& u) { opened << u; };
        DetailScreenState st;
        QCOMPARE(st.openLink(address), allowed);
        // The returned bool alone does not prove that nothing was opened, so the calls are counted
        // as well.
        QCOMPARE(opened.size(), allowed ? 1 : 0);
        if (allowed) QCOMPARE(opened.first().toString(), address);
    }

    // ---- The grid's sort and filter ----

    void sortAndFilter() {
        const XtCatalogue c = catalogueOf({{"banana", 300}, {"Ácido", 0}, {"ANA", 100}, {"zebra", 200}});
        // The lower-case names are indexed by catalogue row, so they must come from the same
        // catalogue as the order vectors they are used with.
        const auto lower = posters::lowerNames(c);
        std::vector<quint32> order{0, 1, 2, 3};
        // sortOrder rearranges the indexes in place and the catalogue itself stays as it is; each
        // call here starts from the previous result.
        posters::sortOrder(c, lower.get(), order, "novos");
        QCOMPARE(namesIn(c, order), (QStringList{"banana", "zebra", "ANA", "Ácido"})); // undated last
        posters::sortOrder(c, lower.get(), order, "antigos");
        QCOMPARE(namesIn(c, order), (QStringList{"Ácido", "ANA", "zebra", "banana"})); // undated first
        posters::sortOrder(c, lower.get(), order, "nome");
        // Code unit order: an accented initial after z.
        QCOMPARE(namesIn(c, order), (QStringList{"ANA", "banana", "zebra", "Ácido"}));
        // The filter finds the text anywhere in the name, hence "banana", and keeps the order it
        // is given.
        QCOMPARE(namesIn(c, posters::filtered(*lower, order, "ana")), (QStringList{"ANA", "banana"}));
        // The search text is not trimmed: no name contains a blank followed by "ana".
        QCOMPARE(namesIn(c, posters::filtered(*lower, order, " ana")), QStringList{});
        // The search text is lower-cased like the names, accents included, so "ÁC" finds "Ácido".
        // An accent still has to match.
        QCOMPARE(namesIn(c, posters::filtered(*lower, order, "ÁC")), QStringList{"Ácido"});
        QCOMPARE(posters::filtered(*lower, order, "").size(), size_t(4));
    }

    // When all dates are missing, a date sort must leave the current order alone.
    void undatedCatalogueKeepsItsOrder() {
        const XtCatalogue c = catalogueOf({{"b", 0}, {"a", 0}, {"c", 0}});
        const auto lower = posters::lowerNames(c);
        std::vector<quint32> order{0, 1, 2};
        posters::sortOrder(c, lower.get(), order, "novos");
        QCOMPARE(namesIn(c, order), (QStringList{"b", "a", "c"}));
        // Sorting by name first changes the order to a, b, c. The date sort then has to keep that
        // order and not go back to the catalogue's b, a, c.
        posters::sortOrder(c, lower.get(), order, "nome");
        posters::sortOrder(c, lower.get(), order, "antigos");
        QCOMPARE(namesIn(c, order), (QStringList{"a", "b", "c"}));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include must follow because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDetails)
#include "test_details.moc"
