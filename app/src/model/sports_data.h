// The sports results reply decoded into matches: teams, score, live minute, kick-off time,
// competition and broadcasting channels. A member of another type than expected counts as
// missing; nothing in the reply can make decoding fail other than its outer shape.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct JNode;

struct Team {
    QString nome;    // short name, else full name, else ""
    QString emblema; // crest address, "" = none
};

struct Match {
    enum class State { Scheduled, Live, Finished };
    State status = State::Scheduled;
    Team home;
    Team away;
    // Goals as their text form; the score shows only when both are there.
    std::optional<QString> goalsHome;
    std::optional<QString> goalsAway;
    QStringList channels;
    QString comp;
    std::optional<QString> minute; // text form; absent when missing or null
    QString utc;                   // kick-off, ISO 8601
};

namespace sports {
// IN_PLAY, LIVE, PAUSED, HALFTIME are live; FINISHED, FT, AET, PEN finished; in any case.
Match::State stateOf(const QString& status);
// One match object. A member of another type than expected counts as missing.
Match matchOf(const JNode& o);
// The reply's matches, objects only, in order; nullopt unless it is an object whose `jogos`
// is a list.
std::optional<QList<Match>> decode(const QByteArray& utf8);
} // namespace sports
