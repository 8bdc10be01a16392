#include "services/favorites.h"

#include "core/statefile.h"

#include <QFile>

namespace {
QList<Favorites::Entry>& items() {
    static QList<Favorites::Entry> list;
    return list;
}
bool& loaded() {
    static bool b = false;
    return b;
}

// A numeric id 12 in the file becomes the text "12", so it matches the string ids that callers
// pass; the next save writes it back as a string.
std::string textForm(const nlohmann::ordered_json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump(); // numbers keep their JSON text, null becomes "null"
}

// A missing key reads as empty text. The reference points into the entry, so it must not outlive a
// change to the list.
const std::string& member(const Favorites::Entry& e, const char* key) {
    static const std::string empty;
    auto it = e.find(key);
    return it == e.end() ? empty : it->second;
}
} // namespace

QString Favorites::_file() {
    return statefile::path(QStringLiteral("favs.json"));
}

const QList<Favorites::Entry>& Favorites::entries() {
    return items();
}

// The whole text is parsed before an entry is built, so malformed JSON gives an empty list, while
// a stray element in a valid array is merely skipped.
QList<Favorites::Entry> Favorites::_decode(const QByteArray& bytes) {
    QList<Entry> out;
    // Invalid UTF-8 or JSON ends the load; nlohmann reports both as a parse failure.
    const auto j =
        nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) return out;
    for (const auto& element : j) {
        if (!element.is_object()) continue;
        Entry e;
        for (auto it = element.begin(); it != element.end(); ++it)
            e[it.key()] = textForm(it.value());
        out.append(std::move(e));
    }
    return out;
}

QCoro::Task<void> Favorites::load() {
    if (loaded()) co_return;
    // Set before reading, so a missing file also counts as loaded and a second call cannot append
    // the entries twice.
    loaded() = true;
    const auto bytes = statefile::read(_file());
    if (!bytes) co_return;
    items() += _decode(*bytes);
    co_return;
}

bool Favorites::isFav(const QString& kind, const QString& id) {
    const std::string k = kind.toStdString(), i = id.toStdString();
    for (const Entry& e : items())
        if (member(e, "kind") == k && member(e, "id") == i) return true;
    return false;
}

QCoro::Task<void> Favorites::toggle(const XtItem& item) {
    const std::string k = item.kind.toStdString(), i = item.id.toStdString();
    auto& list = items();
    // Only kind and id are compared; a changed name or address still finds the stored entry. If a
    // file holds duplicates, one toggle removes just the first.
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const Entry& e) { return member(e, "kind") == k && member(e, "id") == i; });
    if (found == list.end()) {
        Entry e;
        e["kind"] = k;
        e["id"] = i;
        e["name"] = item.name.toStdString();
        // An absent icon is stored as empty text, which byKind turns back into an absent one.
        e["icon"] = item.icon.value_or(QString()).toStdString();
        e["url"] = item.url.toStdString();
        list.append(std::move(e));
    } else {
        list.erase(found);
    }
    _save();
    co_return;
}

void Favorites::_save() {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const Entry& e : items()) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (const auto& [k, v] : e)
            o[k] = v;
        arr.push_back(std::move(o));
    }
    // A failed write leaves the change in memory; the next successful save catches up.
    statefile::write(_file(), QByteArray::fromStdString(arr.dump()));
}

// Returns copies in stored order, oldest toggle first, so callers may keep them across later
// toggles.
QList<XtItem> Favorites::byKind(const QString& kind) {
    QList<XtItem> out;
    const std::string k = kind.toStdString();
    for (const Entry& e : items()) {
        if (member(e, "kind") != k) continue;
        XtItem it;
        it.kind = kind;
        it.id = QString::fromStdString(member(e, "id"));
        it.name = QString::fromStdString(member(e, "name"));
        const std::string& icon = member(e, "icon");
        if (!icon.empty()) it.icon = QString::fromStdString(icon);
        it.url = QString::fromStdString(member(e, "url"));
        out.append(std::move(it));
    }
    return out;
}

void Favorites::reset() {
    items().clear();
    loaded() = false;
}
