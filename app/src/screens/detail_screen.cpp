/*
 * Turns one catalogue item into the texts, maps and actions of its page. launch starts the
 * fetches, coroutines that store their answers in m_info and m_seasons and then signal the change.
 * The getters keep no copies: they build their values from those members at each call, so they
 * must cope with details that have not arrived. Playback goes through _play to the navigator, and
 * links pass allowed before they reach urlOpener.
 */
#include "screens/detail_screen.h"

#include "model/item_map.h"
#include "panel/gateway.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <cmath>

std::function<void(const QUrl&)> DetailScreenState::urlOpener = [](const QUrl& u) {
    QDesktopServices::openUrl(u);
};

DetailScreenState::DetailScreenState(QObject* parent) : ScreenState(parent) {}

QVariantMap DetailScreenState::itemQml() const {
    return items::toMap(m_item);
}

// Starts no fetch itself; the fetches read the id stored here, so the item must be in place before
// launch.
void DetailScreenState::setItem(const QVariantMap& m) {
    m_item = items::fromMap(m);
    emit itemChanged();
}

void DetailScreenState::launch() {
    if (!launchOnce()) return;
    // The returned tasks are not awaited: a QCoro task starts at the call and runs on after its
    // Task object is dropped, so the details and the seasons load side by side.
    _loadInfo();
    if (_isSeries()) _loadSeasons();
}

QCoro::Task<void> DetailScreenState::_loadInfo() {
    // Taken before the first suspension, since the page can be destroyed while the coroutine
    // waits; no member may be touched after the await until this is checked.
    QPointer<DetailScreenState> self(this);
    // Two plain awaits: g++ 12 mishandles a co_await inside a conditional expression.
    VodInfo v;
    if (_isSeries()) {
        v = co_await Gateway::seriesInfo(m_item.id);
    } else {
        v = co_await Gateway::vodInfo(m_item.id);
    }
    if (!self) co_return; // the page was closed meanwhile
    // Whatever comes back is stored, with no test for failure, so hasInfo turns true even when
    // fields are empty; the getters handle each empty field.
    m_info = std::move(v);
    emit infoChanged();
}

QCoro::Task<void> DetailScreenState::_loadSeasons() {
    QPointer<DetailScreenState> self(this);
    auto r = co_await Gateway::temporadas(m_item.id);
    // A failure leaves the list empty, and the indicator in its place.
    if (!self || !r.isOk()) co_return;
    m_seasons = std::move(*r.value);
    emit seasonsChanged();
}

QString DetailScreenState::posterUrl() const {
    if (m_info && !m_info->cover.isEmpty()) return m_info->cover;
    return m_item.icon.value_or(QString());
}

QString DetailScreenState::backgroundUrl() const {
    // backgroundIsBackdrop is true only when m_info is set, so the dereference needs no check of
    // its own.
    return backgroundIsBackdrop() ? m_info->backdrop : posterUrl();
}

QString DetailScreenState::ratingOf(const QString& rating) {
    bool ok = false;
    const double v = rating.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0) return {};
    return QString::number(v, 'f', 1);
}

QString DetailScreenState::metaText() const {
    if (!m_info) return {};
    QString s = m_info->year;
    if (!m_info->genre.isEmpty()) {
        // The separator goes in only between two parts: "2019" and "Drama" give "2019 · Drama",
        // and a genre alone stands without it.
        if (!s.isEmpty()) s += QStringLiteral(" · ");
        s += m_info->genre;
    }
    return s;
}

QString DetailScreenState::ratingText() const {
    return m_info ? ratingOf(m_info->rating) : QString();
}

QString DetailScreenState::synopsis() const {
    // Empty while the details are loading, so the "unavailable" text appears only once an answer
    // has come without a plot.
    if (!m_info) return {};
    return m_info->plot.isEmpty() ? QStringLiteral("Sinopse indisponível.") : m_info->plot;
}

QString DetailScreenState::dataPt(const QString& date) {
    static const char* const months[] = {"janeiro",  "fevereiro", "março",    "abril",
                                         "maio",     "junho",     "julho",    "agosto",
                                         "setembro", "outubro",   "novembro", "dezembro"};
    const QStringList parts = date.split(QLatin1Char('-'));
    // Text that is not three parts is shown as it came rather than lost.
    if (parts.size() != 3) return date;
    // toInt drops the leading zero ("05" gives 5) and returns 0 for text that is not a number,
    // which the range check below turns away. The check also keeps month - 1 inside the table:
    // "03" reads months[2], "março".
    const int month = parts[1].toInt();
    const int day = parts[2].toInt();
    if (month < 1 || month > 12 || day <= 0) return date;
    return QString::number(day) + QStringLiteral(" de ") + QString::fromUtf8(months[month - 1]) +
           QStringLiteral(" de ") + parts[0];
}

QString DetailScreenState::lingua(const QString& code) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("por"), QStringLiteral("Português")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("pob"), QStringLiteral("Português (BR)")},
        {QStringLiteral("eng"), QStringLiteral("Inglês")},
        {QStringLiteral("en"), QStringLiteral("Inglês")},
        {QStringLiteral("spa"), QStringLiteral("Espanhol")},
        {QStringLiteral("es"), QStringLiteral("Espanhol")},
        {QStringLiteral("fre"), QStringLiteral("Francês")},
        {QStringLiteral("fra"), QStringLiteral("Francês")},
        {QStringLiteral("ger"), QStringLiteral("Alemão")},
        {QStringLiteral("deu"), QStringLiteral("Alemão")},
        {QStringLiteral("ita"), QStringLiteral("Italiano")},
        {QStringLiteral("rus"), QStringLiteral("Russo")},
        {QStringLiteral("jpn"), QStringLiteral("Japonês")},
        {QStringLiteral("chi"), QStringLiteral("Chinês")},
        {QStringLiteral("ara"), QStringLiteral("Árabe")},
        {QStringLiteral("hin"), QStringLiteral("Hindi")},
        {QStringLiteral("kor"), QStringLiteral("Coreano")},
    };
    // The keys are lower case and the code is lowered for the lookup, so "POR" finds "por"; a new
    // key must be lower case too. An unknown "xyz" gives "XYZ".
    return names.value(code.toLower(), code.toUpper());
}

QVariantList DetailScreenState::lines() const {
    QVariantList out;
    if (!m_info) return out;
    // Skips an empty value, so no label is shown without text; the calls below rely on this
    // instead of testing each field.
    const auto add = [&out](const QString& label, const QString& value) {
        if (!value.isEmpty())
            out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    const VodInfo& v = *m_info;
    add(QStringLiteral("Elenco"), v.cast);
    add(QStringLiteral("Realização"), v.director);
    add(QStringLiteral("País"), v.country);
    add(QStringLiteral("Estreia"), v.releaseDate.isEmpty() ? QString() : dataPt(v.releaseDate));
    // The original title is listed only when it differs from the item's name by more than letter
    // case.
    if (v.oName.compare(m_item.name, Qt::CaseInsensitive) != 0)
        add(QStringLiteral("Título original"), v.oName);
    QStringList langs;
    for (const QString& code : v.subtitles)
        langs.append(lingua(code));
    // Without subtitles the join gives "", and add leaves the line out.
    add(QStringLiteral("Legendas"), langs.join(QStringLiteral(", ")));
    return out;
}

// The ids are joined to the prefixes as they are; openLink tests the finished address when a
// button is used.
QVariantList DetailScreenState::links() const {
    QVariantList out;
    if (!m_info) return out;
    if (!m_info->trailer.isEmpty())
        out.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Ver trailer")},
                               {QStringLiteral("iconName"), QStringLiteral("trailer")},
                               {QStringLiteral("address"), kTrailerPrefix + m_info->trailer}});
    if (!m_info->tmdbId.isEmpty())
        out.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Ficha TMDB")},
                               {QStringLiteral("iconName"), QStringLiteral("info")},
                               {QStringLiteral("address"), kMovieDbPrefix + m_info->tmdbId}});
    return out;
}

QStringList DetailScreenState::tags() const {
    QStringList out;
    if (!m_info) return out;
    // A bitrate of 0 or less counts as unknown and gives no tag.
    if (m_info->bitrate > 0) out.append(QString::number(m_info->bitrate) + QStringLiteral(" kbps"));
    if (!m_info->container.isEmpty()) out.append(m_info->container.toUpper());
    return out;
}

QString DetailScreenState::seasonHeading(const XtTemporada& s) {
    const qsizetype n = s.episodios.size();
    // Only exactly 1 takes the singular, so an empty season reads "0 episódios".
    return s.nome() + QStringLiteral(" · ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" episódio") : QStringLiteral(" episódios"));
}

QString DetailScreenState::episodeMeta(const XtEpisode& e) {
    QString s = QStringLiteral("Episódio ") + QString::number(e.number);
    if (!e.duration.isEmpty()) s += QStringLiteral("  ·  ") + e.duration;
    return s;
}

// Keeps every season and episode in stored order, empty seasons included, because playEpisode
// takes positions in m_seasons; filtering or sorting here alone would make a card play another
// episode.
QVariantList DetailScreenState::seasonsQml() const {
    QVariantList out;
    for (const XtTemporada& s : m_seasons) {
        QVariantList episodes;
        for (const XtEpisode& e : s.episodios)
            episodes.append(QVariantMap{{QStringLiteral("title"), e.title},
                                        {QStringLiteral("number"), e.number},
                                        {QStringLiteral("meta"), episodeMeta(e)},
                                        {QStringLiteral("plot"), e.plot},
                                        {QStringLiteral("image"), e.image}});
        out.append(QVariantMap{{QStringLiteral("nome"), s.nome()},
                               {QStringLiteral("ficha"), s.ficha()},
                               {QStringLiteral("heading"), seasonHeading(s)},
                               {QStringLiteral("episodes"), episodes}});
    }
    return out;
}

void DetailScreenState::play() {
    // A series is played by episode, through playEpisode.
    if (_isSeries()) return;
    _play(m_item.name, m_item.url, m_item.id);
}

void DetailScreenState::playEpisode(int season, int episode) {
    // The positions come from QML, so both are checked before they index a list.
    if (season < 0 || season >= m_seasons.size()) return;
    const XtTemporada& s = m_seasons[season];
    if (episode < 0 || episode >= s.episodios.size()) return;
    const XtEpisode& e = s.episodios[episode];
    // The player gets the episode's own id, not the series', so each episode resumes separately.
    _play(m_item.name + QStringLiteral(" · ") + e.title, e.url, e.id);
}

void DetailScreenState::_play(const QString& title, const QString& address, const QString& id) {
    if (address.isEmpty() || !navigator()) return;
    // The art is the poster known at this moment: the item's own picture if the details have not
    // arrived yet.
    navigator()->pushPlayer(title, address, false, id, false,
                            QVariantMap{{QStringLiteral("art"), posterUrl()}});
}

// The prefixes are escaped because "?" and "." have meanings of their own in a pattern.
// anchoredPattern wraps both alternatives as one group, so each must match from the first
// character to the last: the trailer prefix followed by "abc" passes, but "abc&t=5" fails at the
// "&".
bool DetailScreenState::allowed(const QString& address) {
    // The whole address: one of our two page forms and an id of letters, digits, "_" and "-".
    // Anything else (a query, a fragment, another host, a whole address as the id) is refused.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kTrailerPrefix) + QStringLiteral("[A-Za-z0-9_-]+|") +
        QRegularExpression::escape(kMovieDbPrefix) + QStringLiteral("[A-Za-z0-9_-]+")));
    return pattern.match(address).hasMatch();
}

bool DetailScreenState::openLink(const QString& address) {
    // Tested on the raw text, before QUrl parses it; false tells the caller that nothing was
    // opened.
    if (!allowed(address)) return false;
    urlOpener(QUrl(address, QUrl::StrictMode));
    return true;
}
