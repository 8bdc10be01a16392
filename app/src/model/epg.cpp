/*
 * Turns one guide listing from the panel's JSON into an EpgEntry and answers time questions about
 * it. fromListing reads the members in text form, cutting clock times out with hhmm and decoding
 * titles and descriptions with dec. progressAt later works from the stored HH:MM strings alone,
 * while catchupStart needs the raw start or Unix time that just the day guide fills in.
 */
#include "model/epg.h"

#include "core/json.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace {
const QRegularExpression& hhmmPattern() {
    static const QRegularExpression re(QStringLiteral("(\\d{2}):(\\d{2})"));
    return re;
}

// Whole decimal number of a text form; 0 when it is not one.
qint64 integerOf(const std::optional<QString>& t) {
    if (!t) return 0;
    bool ok = false;
    const qint64 v = t->toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

namespace epg {

QString hhmm(const QString& s) {
    const auto m = hhmmPattern().match(s);
    return m.hasMatch() ? m.captured(1) + QLatin1Char(':') + m.captured(2) : QString();
}

// Plain text can look like base64, so any failed check hands back the input untouched. "News"
// passes the alphabet test but decodes to bytes 35 EC 2C, which are not UTF-8, and so stays
// "News".
QString dec(const QString& s) {
    // Padded base64 only (standard or URL-safe letters), no white space.
    if (s.size() % 4 != 0) return s;
    QByteArray b64;
    b64.reserve(s.size());
    int padding = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'=') {
            ++padding;
            if (padding > 2 || i < s.size() - 2) return s;
            b64 += '=';
            continue;
        }
        if (padding) return s; // "=" only at the end
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
            u == '/')
            b64 += char(u);
        else if (u == '-')
            b64 += '+';
        else if (u == '_')
            b64 += '/';
        else
            return s;
    }
    const auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return s;
    // Stateless makes a character cut off at the end count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError()) return s;
    return text.trimmed();
}

} // namespace epg

int EpgEntry::_mins(const QString& t) {
    const auto m = hhmmPattern().match(t);
    if (!m.hasMatch()) return -1;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

// Works in minutes of the day. For 23:30 to 00:30 at 00:15, elapsed is 15 - 1410 + 1440 = 45 and
// length is 30 + 1440 - 1410 = 60, giving 0.75.
double EpgEntry::progressAt(QTime now) const {
    const int s = _mins(start);
    int e = _mins(end);
    if (s < 0 || e < 0) return 0.0;
    const int n = now.hour() * 60 + now.minute();
    int elapsed = n - s;
    if (n < s) elapsed += 1440; // began before midnight
    if (e < s) e += 1440;       // ends after midnight
    const int length = e - s;
    if (length == 0) return 1.0;
    return std::clamp(double(elapsed) / double(length), 0.0, 1.0);
}

QString EpgEntry::catchupStart() const {
    static const QRegularExpression dated(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})[ T](\\d{2}):(\\d{2})"));
    // The panel's own digits are rearranged without conversion: "2024-05-01 20:30:00" becomes
    // "2024-05-01:20-30". Only the timestamp fallback below depends on this PC's time zone.
    if (const auto m = dated.match(startRaw); m.hasMatch())
        return m.captured(1) + QLatin1Char(':') + m.captured(2) + QLatin1Char('-') + m.captured(3);
    if (startTs < 1) return QString();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(startTs).toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3:%4-%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

EpgEntry EpgEntry::fromListing(const JNode& l, bool dayGuide) {
    EpgEntry e;
    e.start = epg::hhmm(l.textOf(u"start").value_or(QString()));
    // The short guide reads "end" only; the day guide falls back to "stop".
    auto endText = l.textOf(u"end");
    if (!endText && dayGuide) endText = l.textOf(u"stop");
    e.end = epg::hhmm(endText.value_or(QString()));
    e.title = epg::dec(l.textOf(u"title").value_or(QString()));
    e.description = epg::dec(l.textOf(u"description").value_or(QString()));
    // Text form lets the number 1 and the string "1" both match; true does not.
    e.nowPlaying = l.textOf(u"now_playing").value_or(QStringLiteral("0")) == QLatin1String("1");
    // Without these fields, a short guide entry gives an empty catchupStart and never counts as
    // past.
    if (dayGuide) {
        e.startRaw = l.textOf(u"start").value_or(QString());
        e.startTs = integerOf(l.textOf(u"start_timestamp"));
        auto stop = l.textOf(u"stop_timestamp");
        if (!stop) stop = l.textOf(u"end_timestamp");
        e.stopTs = integerOf(stop);
    }
    return e;
}
