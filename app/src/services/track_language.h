// The language the user last chose for the sound and for the subtitles, kept in
// `tracks.json` and applied to every later stream that has a track in it. Streams name
// languages in whatever ISO 639 form their muxer used ("pt", "por", "ger", "deu"), and the
// player matches them only literally, so every code is brought to one form first.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TrackLanguage {
  public:
    // ISO 639-2/T in lower case ("de", "ger", "deu" and "de-AT" all give "deu"); "" for no
    // language or one that is not a language ("und", "mis", "zxx", text that is no code).
    static QString normalise(const QString& code);
    // The language's Portuguese name ("Português", "Inglês"), or the code in capitals when it
    // is not one we name.
    static QString displayName(const QString& code);
    // Every form a stream may name the language `code` in ("deu" gives "deu", "ger", "de"), for
    // the player's own literal matching; empty for no language.
    static QStringList forms(const QString& code);

    // Absent until chosen. For subtitles "" is a choice too: none.
    static std::optional<QString> audio;
    static std::optional<QString> subtitle;

    static QString _file();
    static void load(); // never fails; a missing or malformed file leaves nothing chosen
    // Remembered and written at once, only when it changed; a code that is no language
    // changes nothing.
    static void setAudio(const QString& code);
    static void setSubtitle(const QString& code);
    static void setNoSubtitles();
    static void reset(); // tests: forget the choice in memory
};
