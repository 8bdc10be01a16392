// Fx: the accent colour and the colours derived from it. The client has one dark look whose
// only variable colour is the accent; it comes from the system at start and the operator's
// branding may replace it. Every screen reads these values, so they are process-wide.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

class Fx {
  public:
    static inline const QColor kInitialAccent = QColor(0x4C, 0xC2, 0xFF);
    static inline const QColor kInitialDeep = QColor(0x1E, 0x6A, 0x80);
    // Fixed colours of the dark theme. The background is also what accent readability is
    // measured against.
    static inline const QColor kBackground = QColor(0x20, 0x20, 0x20);
    static inline const QColor kSurface = QColor(0x27, 0x27, 0x27);
    static inline const QColor kText = QColor(Qt::white);

    static QColor accent;     // highlights, selection, progress, focused borders, primary buttons
    static QColor onAccent;   // text and icons drawn on the accent
    static QColor accentDeep; // the far end of accent gradients
    static QColor _doSistema; // the system accent read at start; restored when a brand has none

    // Reads the system accent once at start. Never fails: without one the defaults stay.
    static QCoro::Task<void> initFromSystem();
    // Makes c readable on the background and derives onAccent and accentDeep from it.
    static void aplicarAcento(const QColor& c);
    static void reporAcentoDoSistema();
    // The accent with its opacity replaced by `opacity` (0..1).
    static QColor brilho(double opacity);

    // The theme every screen is drawn with.
    struct Theme {
        QColor primary, secondary, onPrimary, surface, background, text;
    };
    static Theme theme();

    // WCAG 2.0 relative luminance (opacity ignored) and contrast ratio against kFundo.
    static double luminance(const QColor& c);
    static double contrast(const QColor& c);
    // Lightens c in HSL steps of 0.04 until its contrast against the background reaches 2.2
    // (at most 20 steps, never past a lightness of 0.92).
    static QColor _legivel(QColor c);

    // One way of reading the accent from the system registry: which value, and how the bytes
    // of the number are ordered ("abgr" or "argb").
    struct RegistrySource {
        const char* key;
        const char* value;
        const char* order;
    };
    static const QList<RegistrySource>& sources();
    // Parses the output of `reg query` for one value: the first 0x… number, read in `ordem`.
    // Nothing when there is no number or it does not fit in 32 bits. The top byte is ignored.
    static std::optional<QColor> accentFromRegOutput(const QString& text, const QString& order);
    // The system accent, or nothing.
    static QCoro::Task<std::optional<QColor>> _readAccent();

    static void reset(); // tests: back to the initial colours
    static void _notify();
};
