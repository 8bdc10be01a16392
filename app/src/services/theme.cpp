#include "services/theme.h"

#include "services/theme_qml.h"

#ifdef Q_OS_WIN
#include "platform.h"
#endif

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

QColor Fx::accent = Fx::kInitialAccent;
QColor Fx::onAccent = QColor(Qt::black);
QColor Fx::accentDeep = Fx::kInitialDeep;
QColor Fx::_doSistema = Fx::kInitialAccent;

namespace {
constexpr double kMinContrast = 2.2;
constexpr double kStepLight = 0.04;
constexpr double kMaxLight = 0.92;
constexpr int kMaxSteps = 20;

// Undoes the sRGB gamma for one channel in 0..1; luminance weights are only valid on linear light.
double linear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// HSL kept in doubles: Qt's own HSL storage is quantised, and twenty small steps would drift.
struct Hsl {
    double h = 0; // degrees
    double s = 0;
    double l = 0;
};

// Greys return early with hue and saturation at 0. That also covers black and white, where the
// saturation divisor would be zero.
Hsl toHsl(const QColor& c) {
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d == 0) return out;
    out.s = d / (1 - std::abs(2 * out.l - 1));
    double h;
    if (mx == r)
        h = std::fmod((g - b) / d, 6.0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h * 60;
    // When red is largest and blue exceeds green the angle is negative: (255, 0, 128) gives about
    // -30, stored as 330. deHsl picks its sector assuming 0 to 360.
    if (out.h < 0) out.h += 360;
    return out;
}

QColor deHsl(const Hsl& v, double alpha) {
    const double c = (1 - std::abs(2 * v.l - 1)) * v.s;
    const double hp = v.h / 60;
    const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // c is the spread between the largest and smallest channel; adding m to all three centres them
    // on the wanted lightness.
    const double m = v.l - c / 2;
    auto channel = [](double f) { return std::clamp(static_cast<int>(std::lround(f * 255)), 0, 255); };
    QColor out(channel(r + m), channel(g + m), channel(b + m));
    out.setAlphaF(static_cast<float>(alpha));
    return out;
}
} // namespace

double Fx::luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The lighter colour goes on top, so the ratio is at least 1 and argument order does not matter.
double Fx::contrast(const QColor& c) {
    const double a = luminance(c), b = luminance(kBackground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Even black reaches only about 1.3 against the background, so a dark colour can pass only by
// getting lighter. Pure blue starts near 1.9, reaches 2.0 after one step and 2.2 after the second,
// ending as (41, 41, 255). A colour that already passes is returned untouched.
QColor Fx::_legivel(QColor c) {
    if (contrast(c) >= kMinContrast) return c;
    // Converted once and stepped in doubles; rereading the rounded colour each time would let hue
    // and saturation wander.
    Hsl hsl = toHsl(c);
    const double alpha = c.alphaF();
    for (int i = 0; i < kMaxSteps; ++i) {
        if (hsl.l >= kMaxLight) break;
        hsl.l = std::min(1.0, hsl.l + kStepLight);
        c = deHsl(hsl, alpha);
        if (contrast(c) >= kMinContrast) break;
    }
    return c;
}

void Fx::aplicarAcento(const QColor& c) {
    const QColor a = _legivel(c);
    accent = a;
    // Judged on the adjusted accent, not on c, because lightening can move a colour across the
    // threshold.
    onAccent = luminance(a) > 0.42 ? QColor(Qt::black) : QColor(Qt::white);
    // 45 % of the way towards opaque black: the colour darkens, the opacity only grows.
    QColor deep;
    deep.setRgbF(a.redF() * 0.55f, a.greenF() * 0.55f, a.blueF() * 0.55f,
                 a.alphaF() + (1 - a.alphaF()) * 0.45f);
    accentDeep = deep;
    // Comes last so that handlers never see a new accent beside old derived colours.
    _notify();
}

void Fx::reporAcentoDoSistema() {
    aplicarAcento(_doSistema);
}

QColor Fx::brilho(double opacity) {
    QColor c = accent;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// Returns a snapshot, so it has to be fetched again after the accent changes.
Fx::Theme Fx::theme() {
    return Theme{accent, accent, onAccent, kSurface, kBackground, kText};
}

const QList<Fx::RegistrySource>& Fx::sources() {
    // The Start menu's accent first; the window-frame colour is the older place for it.
    static const QList<RegistrySource> sources = {
        {"HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent", "AccentColorMenu", "abgr"},
        {"HKCU\\SOFTWARE\\Microsoft\\Windows\\DWM", "ColorizationColor", "argb"},
    };
    return sources;
}

std::optional<QColor> Fx::accentFromRegOutput(const QString& text, const QString& order) {
    static const QRegularExpression numero(QStringLiteral("0x([0-9a-fA-F]+)"));
    const auto m = numero.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qulonglong n = m.captured(1).toULongLong(&ok, 16);
    if (!ok || n > 0xFFFFFFFFull) return std::nullopt;
    int r, g, b;
    if (order == QLatin1String("abgr")) {
        r = n & 0xFF, g = (n >> 8) & 0xFF, b = (n >> 16) & 0xFF;
    } else if (order == QLatin1String("argb")) {
        r = (n >> 16) & 0xFF, g = (n >> 8) & 0xFF, b = n & 0xFF;
    } else {
        return std::nullopt;
    }
    return QColor(r, g, b);
}

QCoro::Task<std::optional<QColor>> Fx::_readAccent() {
#ifdef Q_OS_WIN
    // Read straight from the registry (the values `reg query` would print), each source in
    // order; the number goes through the same parser as a printed value.
    for (const RegistrySource& s : sources()) {
        const auto n = platform::registryDword(s.key.toStdString(), s.value.toStdString());
        if (!n) continue;
        if (auto c = accentFromRegOutput(QStringLiteral("0x%1").arg(*n, 8, 16, QLatin1Char('0')), s.order))
            co_return c;
    }
#endif
    // Only Windows has a user-chosen accent colour; elsewhere there is nothing to read.
    co_return std::nullopt;
}

QCoro::Task<void> Fx::initFromSystem() {
    const auto c = co_await _readAccent();
    if (!c) co_return;
    // Stored before the readability adjustment, which reporAcentoDoSistema applies again. The call
    // below replaces the current accent, so a brand colour must be applied after this task.
    _doSistema = *c;
    aplicarAcento(*c);
}

void Fx::reset() {
    accent = kInitialAccent;
    onAccent = QColor(Qt::black);
    accentDeep = kInitialDeep;
    _doSistema = kInitialAccent;
    _notify();
}

void Fx::_notify() {
    FxQml::notifyAll();
}
