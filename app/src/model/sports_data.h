// The sports results reply decoded into matches: teams, score, live minute, kick-off time,
// competition and broadcasting channels. A member of another type than expected counts as
// missing; nothing in the reply can make decoding fail other than its outer shape.
#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct JNode;

struct Equipa {
    QString nome;    // short name, else full name, else ""
    QString emblema; // crest address, "" = none
};

struct Jogo {
    enum class Estado { Agendado, AoVivo, Terminado };
    Estado estado = Estado::Agendado;
    Equipa casa;
    Equipa fora;
    // Goals as their text form; the score shows only when both are there.
    std::optional<QString> golosCasa;
    std::optional<QString> golosFora;
    QStringList canais;
    QString comp;
    std::optional<QString> minuto; // text form; absent when missing or null
    QString utc;                   // kick-off, ISO 8601
};

namespace desporto {
// IN_PLAY, LIVE, PAUSED, HALFTIME are live; FINISHED, FT, AET, PEN finished; in any case.
Jogo::Estado estadoDe(const QString& status);
// One match object. A member of another type than expected counts as missing.
Jogo jogoDe(const JNode& o);
// The reply's matches, objects only, in order; nullopt unless it is an object whose `jogos`
// is a list.
std::optional<QList<Jogo>> decodificar(const QByteArray& utf8);
} // namespace desporto
