#include "model/sports_data.h"

#include "core/json.h"

namespace {
const JNode* membro(const JNode& o, QStringView chave, JNode::Type tipo) {
    const JNode* n = o.get(chave);
    return n && n->type == tipo ? n : nullptr;
}

QString texto(const JNode& o, QStringView chave) {
    const JNode* n = membro(o, chave, JNode::String);
    return n ? n->text : QString();
}

Equipa equipaDe(const JNode* o) {
    Equipa e;
    if (!o) return e;
    e.nome = texto(*o, u"short");
    if (e.nome.isEmpty()) e.nome = texto(*o, u"name");
    e.emblema = texto(*o, u"crest").trimmed();
    return e;
}

std::optional<QString> presente(const JNode* n) {
    if (!n || n->isNull()) return std::nullopt;
    return n->text;
}
} // namespace

namespace desporto {

Jogo::Estado estadoDe(const QString& status) {
    const QString s = status.toUpper();
    if (s == u"IN_PLAY" || s == u"LIVE" || s == u"PAUSED" || s == u"HALFTIME") return Jogo::Estado::AoVivo;
    if (s == u"FINISHED" || s == u"FT" || s == u"AET" || s == u"PEN") return Jogo::Estado::Terminado;
    return Jogo::Estado::Agendado;
}

Jogo jogoDe(const JNode& o) {
    Jogo j;
    j.estado = estadoDe(texto(o, u"status"));
    j.casa = equipaDe(membro(o, u"home", JNode::Object));
    j.fora = equipaDe(membro(o, u"away", JNode::Object));
    if (const JNode* s = membro(o, u"score", JNode::Object)) {
        j.golosCasa = presente(s->get(u"h"));
        j.golosFora = presente(s->get(u"a"));
    }
    if (const JNode* chs = membro(o, u"chs", JNode::Array))
        for (const JNode& c : chs->items)
            if (c.type == JNode::String) j.canais.append(c.text);
    j.comp = texto(o, u"comp");
    j.minuto = presente(o.get(u"minute"));
    j.utc = texto(o, u"utc").trimmed();
    return j;
}

std::optional<QList<Jogo>> decodificar(const QByteArray& utf8) {
    const std::optional<JNode> raiz = parseJson(utf8);
    if (!raiz || !raiz->isObject()) return std::nullopt;
    const JNode* lista = raiz->get(u"jogos");
    if (!lista || !lista->isArray()) return std::nullopt;
    QList<Jogo> jogos;
    jogos.reserve(static_cast<qsizetype>(lista->items.size()));
    for (const JNode& item : lista->items)
        if (item.isObject()) jogos.append(jogoDe(item));
    return jogos;
}

} // namespace desporto
