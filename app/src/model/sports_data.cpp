/*
 * Turns a sports results reply into match values. Control runs from `decode`, which checks the
 * outer shape, to `matchOf` for each object in the list, and on to small helpers that check a
 * member's type before reading it. A bad member therefore leaves a default in its match while the
 * rest of the reply still decodes.
 */
#include "model/sports_data.h"

#include "core/json.h"

namespace {
const JNode* member(const JNode& o, QStringView key, JNode::Type kind) {
    const JNode* n = o.get(key);
    return n && n->type == kind ? n : nullptr;
}

QString text(const JNode& o, QStringView key) {
    const JNode* n = member(o, key, JNode::String);
    return n ? n->text : QString();
}

Team teamOf(const JNode* o) {
    Team e;
    if (!o) return e;
    e.nome = text(*o, u"short");
    if (e.nome.isEmpty()) e.nome = text(*o, u"name");
    e.emblema = text(*o, u"crest").trimmed();
    return e;
}

// Takes a value of another type by its text, unlike `text`, so a goal count need not be a JSON
// string. Only missing or null gives nullopt, which keeps "0" goals distinct from no score.
std::optional<QString> present(const JNode* n) {
    if (!n || n->isNull()) return std::nullopt;
    return n->text;
}
} // namespace

namespace sports {

Match::State stateOf(const QString& status) {
    const QString s = status.toUpper();
    if (s == u"IN_PLAY" || s == u"LIVE" || s == u"PAUSED" || s == u"HALFTIME") return Match::State::Live;
    if (s == u"FINISHED" || s == u"FT" || s == u"AET" || s == u"PEN") return Match::State::Finished;
    // Unknown and empty statuses end up here too.
    return Match::State::Scheduled;
}

Match matchOf(const JNode& o) {
    Match j;
    j.status = stateOf(text(o, u"status"));
    j.home = teamOf(member(o, u"home", JNode::Object));
    j.away = teamOf(member(o, u"away", JNode::Object));
    if (const JNode* s = member(o, u"score", JNode::Object)) {
        j.goalsHome = present(s->get(u"h"));
        j.goalsAway = present(s->get(u"a"));
    }
    if (const JNode* chs = member(o, u"chs", JNode::Array))
        for (const JNode& c : chs->items)
            if (c.type == JNode::String) j.channels.append(c.text);
    j.comp = text(o, u"comp");
    j.minute = present(o.get(u"minute"));
    j.utc = text(o, u"utc").trimmed();
    return j;
}

std::optional<QList<Match>> decode(const QByteArray& utf8) {
    const std::optional<JNode> root = parseJson(utf8);
    if (!root || !root->isObject()) return std::nullopt;
    const JNode* list = root->get(u"jogos");
    if (!list || !list->isArray()) return std::nullopt;
    QList<Match> jogos;
    // An upper bound, since elements that are not objects are skipped below.
    jogos.reserve(static_cast<qsizetype>(list->items.size()));
    for (const JNode& item : list->items)
        if (item.isObject()) jogos.append(matchOf(item));
    return jogos;
}

} // namespace sports
