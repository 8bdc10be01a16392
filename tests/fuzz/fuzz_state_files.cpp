// The readers of the small state files (ultimo_canal.json, som.json, tracks.json). Anything may be in them
// after a crash, a disk error or a curious user, and they are read before the first screen.
//
// Input: the file content. It is written as both files in a data directory of our own (on a
// memory file system when there is one), then the stores load it through their real loaders.
// Properties, besides "no crash, no leak, no UB": the volume stays a number from 0 to 100, a
// remembered channel is only ever taken from a JSON string, and a remembered language is
// always in its one normal form.
#include "core/statefile.h"
#include "fuzz_check.h"
#include "services/som.h"
#include "services/track_language.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {
QString writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(content) == content.size());
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString root = base + QStringLiteral("/teluma-fuzz-") + QString::number(getpid());
    QDir().mkpath(root + QStringLiteral("/Teluma"));
    setenv("LOCALAPPDATA", root.toUtf8().constData(), 1);
    if (TrackLanguage::audio)
        FUZZ_CHECK(TrackLanguage::normalise(*TrackLanguage::audio) == *TrackLanguage::audio);
    if (TrackLanguage::subtitle && !TrackLanguage::subtitle->isEmpty())
        FUZZ_CHECK(TrackLanguage::normalise(*TrackLanguage::subtitle) == *TrackLanguage::subtitle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = fuzzBytes(data, size);
    writeFile(statefile::path("ultimo_canal.json"), content);
    writeFile(statefile::path("som.json"), content);
    writeFile(TrackLanguage::_file(), content);

    UltimoCanal::reset();
    UltimoCanal::carregar();
    Som::reset();
    Som::carregar();
    TrackLanguage::reset();
    TrackLanguage::load();

    FUZZ_CHECK(std::isfinite(Som::vol) && Som::vol >= 0.0 && Som::vol <= 100.0);
    if (UltimoCanal::id) {
        const auto j =
            nlohmann::json::parse(content.constData(), content.constData() + content.size(), nullptr, false);
        FUZZ_CHECK(j.is_object() && j.contains("id") && j["id"].is_string());
    }
    if (TrackLanguage::audio)
        FUZZ_CHECK(TrackLanguage::normalise(*TrackLanguage::audio) == *TrackLanguage::audio);
    if (TrackLanguage::subtitle && !TrackLanguage::subtitle->isEmpty())
        FUZZ_CHECK(TrackLanguage::normalise(*TrackLanguage::subtitle) == *TrackLanguage::subtitle);
    return 0;
}
