/*
 * Keeps two small values in memory, each with its own JSON file. A channel id is written as soon
 * as it changes, while a volume change updates memory at once and reaches the disk through a
 * restartable timer. Loading ignores absent or malformed data and leaves the current value
 * standing.
 */
#include "services/som.h"

#include "core/statefile.h"

#include <QDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

std::optional<QString> UltimoCanal::id;
double Som::vol = Som::kDefaultVol;

namespace {
QTimer*& pendingTimer() {
    static QTimer* t = nullptr;
    return t;
}

// Parsing runs with exceptions off, so bad JSON comes back as nothing, just like an unreadable
// file.
std::optional<nlohmann::json> readJson(const QString& path) {
    const auto bytes = statefile::read(path);
    if (!bytes) return std::nullopt;
    auto j = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}
} // namespace

QString UltimoCanal::_dir() {
    return statefile::dataDir();
}

QString UltimoCanal::_file() {
    return statefile::path(QStringLiteral("ultimo_canal.json"));
}

void UltimoCanal::carregar() {
    const auto j = readJson(_file());
    if (j && j->is_object()) {
        auto it = j->find("id");
        if (it != j->end() && it->is_string()) id = QString::fromStdString(it->get<std::string>());
    }
}

void UltimoCanal::guardar(const QString& newId) {
    if (id && *id == newId) return;
    id = newId;
    nlohmann::ordered_json j;
    j["id"] = newId.toStdString();
    statefile::write(_file(), QByteArray::fromStdString(j.dump()));
}

void UltimoCanal::reset() {
    id.reset();
}

QString Som::_file() {
    return statefile::path(QStringLiteral("som.json"));
}

void Som::carregar() {
    const auto j = readJson(_file());
    if (j && j->is_object()) {
        auto it = j->find("vol");
        // A stored 150 loads as 100; a non-number leaves the default.
        if (it != j->end() && it->is_number()) vol = std::clamp(it->get<double>(), 0.0, 100.0);
    }
}

void Som::guardar(double v) {
    v = std::clamp(v, 0.0, 100.0);
    if (v <= 0) return;
    // Measured against the last accepted value, so slow drift still counts: from 80, a move to
    // 80.3 is ignored but 80.6 is taken.
    if (std::abs(v - vol) < 0.5) return;
    vol = v;
    QTimer*& t = pendingTimer();
    if (!t) {
        t = new QTimer();
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { gravarJa(); });
    }
    // Starting a running timer restarts it, so dragging a slider causes one write, 700 ms after
    // the last accepted change.
    t->start(kDebounceMs);
}

bool Som::pending() {
    return pendingTimer() && pendingTimer()->isActive();
}

void Som::gravarJa() {
    if (pendingTimer()) pendingTimer()->stop();
    // Always written as a real ("57.0"), whatever the value.
    QByteArray text = "{\"vol\":";
    // Seventeen significant digits let any double read back exactly. 57 prints as "57" and gains
    // ".0"; a form with an exponent is already a real.
    QByteArray num = QByteArray::number(vol, 'g', 17);
    if (!num.contains('.') && !num.contains('e')) num += ".0";
    text += num + "}";
    statefile::write(_file(), text);
}

void Som::reset() {
    // Stopping the timer keeps an earlier change from being written after the reset.
    if (pendingTimer()) pendingTimer()->stop();
    vol = kDefaultVol;
}
