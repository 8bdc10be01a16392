#include "services/brand.h"

#include "core/json.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "services/brand_qml.h"
#include "services/theme.h"
#include "services/win_titulo.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

std::optional<QString> Brand::nome;
std::optional<QColor> Brand::acento;
std::optional<QString> Brand::logo;
// The address whose image is in the logo file. While it equals `logo` there is nothing to
// download.
std::optional<QString> Brand::logoOk;
std::optional<QString> Brand::suporte;
std::optional<QString> Brand::imagemLogo;
int Brand::versao = 0;
int Brand::versionLogo = 0;

QString Brand::_ficheiro() {
    return statefile::path(QStringLiteral("brand.json"));
}
QString Brand::_ficheiroLogo() {
    return statefile::path(QStringLiteral("brand_logo.img"));
}

// Text that is blank after trimming counts as absent, so callers test only for a missing value.
std::optional<QString> Brand::_texto(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString t = value->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

std::optional<QColor> Brand::cor(const std::optional<QString>& value) {
    auto t = _texto(value);
    if (!t) return std::nullopt;
    QString s = t->remove(QLatin1Char('#')).trimmed();
    if (s.size() == 6) s.prepend(QStringLiteral("FF"));
    if (s.size() != 8) return std::nullopt;
    for (QChar c : s)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127) return std::nullopt;
    const quint32 argb = s.toUInt(nullptr, 16);
    const int alpha = int(argb >> 24);
    if (alpha < 32) return std::nullopt;
    return QColor::fromRgb(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), alpha);
}

QString Brand::hex(const QColor& c) {
    auto two = [](double channel) {
        return QStringLiteral("%1").arg(qRound(channel * 255), 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + two(c.redF()) + two(c.greenF()) + two(c.blueF());
}

bool Brand::pareceImagem(const QByteArray& b) {
    if (b.size() < 12) return false;
    auto at = [&](int i) { return quint8(b[i]); };
    if (at(0) == 137 && at(1) == 80 && at(2) == 78 && at(3) == 71) return true; // PNG
    if (at(0) == 255 && at(1) == 216 && at(2) == 255) return true;              // JPEG
    if (b.startsWith("GIF8")) return true;                                      // GIF
    if (b.startsWith("BM")) return true;                                        // BMP
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return true;             // WebP
    return false;
}

void Brand::_aplicarMapa(const Getter& get) {
    nome = _texto(get("name"));
    acento = cor(get("accent"));
    logo = _texto(get("logo"));
    suporte = _texto(get("support"));
}

void Brand::_pintar() {
    if (acento)
        Fx::aplicarAcento(*acento);
    else
        Fx::reporAcentoDoSistema();
}

void Brand::_guardar() {
    auto orNull = [](const std::optional<QString>& v) {
        return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["name"] = orNull(nome);
    j["accent"] =
        acento ? nlohmann::ordered_json(hex(*acento).toStdString()) : nlohmann::ordered_json(nullptr);
    j["logo"] = orNull(logo);
    j["logo_ok"] = orNull(logoOk);
    j["support"] = orNull(suporte);
    statefile::write(_ficheiro(), QByteArray::fromStdString(j.dump()));
}

void Brand::carregar() {
    const auto bytes = statefile::read(_ficheiro());
    if (!bytes) return;
    // The last argument turns exceptions off, so a damaged file yields a discarded value and the
    // brand stays as it was.
    const auto j =
        nlohmann::ordered_json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    const Getter get = [&](const char* key) -> std::optional<QString> {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        if (it->is_string()) return QString::fromStdString(it->get<std::string>());
        // A value that is not a string is taken as its JSON text, so the number 5 becomes "5".
        return QString::fromStdString(it->dump());
    };
    _aplicarMapa(get);
    // Read apart from the rest because _aplicarMapa() also serves the panel's values, which must
    // not change what is known about the stored image.
    logoOk = _texto(get("logo_ok"));
    const QFileInfo img(_ficheiroLogo());
    if (!img.exists() || img.size() == 0) {
        logoOk.reset(); // the next hello downloads it again
    } else {
        imagemLogo = img.absoluteFilePath();
    }
    _pintar();
}

QCoro::Task<bool> Brand::_tratarLogo() {
    if (!logo) {
        logoOk.reset();
        if (!QFile::exists(_ficheiroLogo())) co_return false;
        QFile::remove(_ficheiroLogo());
        imagemLogo.reset();
        ++versionLogo;
        co_return true;
    }
    HttpRequest req;
    req.url = QUrl(*logo);
    req.timeoutMs = kLogoTimeoutMs;
    req.maxBytes = kLogoMax; // a bigger body fails like a broken download
    if (!req.url.isValid() || req.url.scheme().isEmpty()) co_return false;
    const HttpResponse r = co_await RedeImagens::send(req);
    if (!r.transportOk() || r.status != 200) co_return false;
    if (r.body.size() < kLogoMin || r.body.size() > kLogoMax) co_return false;
    if (!pareceImagem(r.body)) co_return false;
    if (!statefile::write(_ficheiroLogo(), r.body)) co_return false;
    imagemLogo = QFileInfo(_ficheiroLogo()).absoluteFilePath();
    ++versionLogo; // screens drop their decoded copy of the old image
    logoOk = logo;
    co_return true;
}

QCoro::Task<void> Brand::doServidor(const JNode* value) {
    // A missing value or one that is not an object leaves the brand alone, while an empty object
    // clears it.
    if (!value || !value->isObject()) co_return;
    const auto nameBefore = nome;
    const auto supportBefore = suporte;
    const auto accentBefore = acento;
    // The lookup runs to its end inside this call, so `value` is not read after the wait below.
    _aplicarMapa([value](const char* key) -> std::optional<QString> {
        const JNode* n = value->get(QString::fromLatin1(key));
        if (!n || n->isNull()) return std::nullopt;
        return n->text;
    });
    const bool logoChanged = (logo == logoOk) ? false : co_await _tratarLogo();
    // Saved even when nothing visible changed, since the logo's address may be new although its
    // download failed.
    _guardar();
    if (nome == nameBefore && suporte == supportBefore && acento == accentBefore && !logoChanged) co_return;
    _pintar();
    // Raised before notifyAll(), so whoever reads it on the notice sees the new number.
    ++versao;
    BrandQml::notifyAll();
    if (nome != nameBefore) WinTitulo::definir(nameOrTeluma());
}

// Clears memory only; the files stay, and carregar() can read them again.
void Brand::reset() {
    nome.reset();
    acento.reset();
    logo.reset();
    logoOk.reset();
    suporte.reset();
    imagemLogo.reset();
    versao = 0;
}
