// The favourites file reader: favs.json is ours, but a crash, a disk error or a hand edit can
// leave anything in it, and it is read before the first screen.
//
// Input: the file content, written as favs.json in a data directory of our own, then read by
// Favorites::load. Properties, besides "no crash, no leak, no UB":
//  - the loaded entries are exactly the objects of a top-level array, each with its members as
//    text, in order (checked against the text-form reader, an independent parser); anything that
//    is not JSON loads nothing;
//  - every loaded entry is a favourite for isFav, and byKind returns exactly those of its kind.
#include "core/statefile.h"
#include "fuzz_check.h"
#include "services/favorites.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <simdjson.h>
#include <unistd.h>

namespace {
bool isDepthOrBigNumber(const QString& error) {
    // The reference reader refuses nesting past its guard and integers beyond 64 bits, which the
    // file reader accepts; such files prove nothing either way.
    return error == QString::fromUtf8(simdjson::error_message(simdjson::DEPTH_ERROR)) ||
           error == QString::fromUtf8(simdjson::error_message(simdjson::NUMBER_ERROR));
}

std::string str(const QString& s) {
    return s.toStdString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString root = base + QStringLiteral("/teluma-fuzz-fav-") + QString::number(getpid());
    QDir().mkpath(root + QStringLiteral("/Teluma"));
    setenv("LOCALAPPDATA", root.toUtf8().constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = fuzzBytes(data, size);
    {
        QFile f(statefile::path("favs.json"));
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(content) == content.size());
    }
    Favorites::reset();
    Favorites::load(); // completes at once: nothing in it waits
    const QList<Favorites::Entry>& got = Favorites::entries();

    QString error;
    const auto tree = parseJson(content, &error);
    // nlohmann takes a NUL byte for the end of the text; JSON has none outside strings.
    if (content.contains('\0')) return 0;
    if (!tree) {
        if (!isDepthOrBigNumber(error)) FUZZ_CHECK(got.isEmpty());
        return 0;
    }
    if (!tree->isArray()) {
        FUZZ_CHECK(got.isEmpty());
        return 0;
    }
    qsizetype at = 0;
    for (const JNode& element : tree->items) {
        if (!element.isObject()) continue;
        FUZZ_CHECK(at < got.size());
        const Favorites::Entry& e = got[at++];
        for (const JMember& m : element.members) {
            const JNode& v = m.value;
            auto it = e.find(str(m.key));
            FUZZ_CHECK(it != e.end());
            // A repeated key keeps its last value. Numbers other than plain integers and
            // containers are spelt by each parser in its own way; strings, integers, true, false
            // and null must match exactly.
            if (element.get(m.key) != &v) continue;
            const bool plainInteger = v.type == JNode::Number &&
                                      !v.text.contains(QRegularExpression("[.eE]")) &&
                                      v.text != QLatin1String("-0");
            if (v.type == JNode::String || v.type == JNode::Bool || v.type == JNode::Null || plainInteger)
                FUZZ_CHECK(it->second == str(v.text));
        }
    }
    FUZZ_CHECK(at == got.size());

    for (const Favorites::Entry& e : got) {
        auto kind = e.find("kind"), id = e.find("id");
        const QString k = kind == e.end() ? QString() : QString::fromStdString(kind->second);
        if (kind != e.end() && id != e.end())
            FUZZ_CHECK(Favorites::isFav(k, QString::fromStdString(id->second)));
        // An entry without "kind" reads as kind "" everywhere in the store.
        qsizetype sameKind = 0;
        for (const Favorites::Entry& o : got)
            if ((o.find("kind") == o.end() ? std::string() : o.find("kind")->second) == str(k)) ++sameKind;
        if (kind != e.end()) FUZZ_CHECK(Favorites::byKind(k).size() == sameKind);
    }
    return 0;
}
