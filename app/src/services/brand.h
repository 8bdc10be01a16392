// The operator's branding: name, accent colour, logo and support text, sent by the panel with
// every hello, saved so the next start shows the same brand before the panel answers. Until a
// brand is known the client shows its own name, "Teluma", and the system accent.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

struct JNode;

class Brand {
  public:
    static std::optional<QString> nome;       // operator name; absent = the default wordmark
    static std::optional<QColor> acento;      // operator accent; absent = the system accent
    static std::optional<QString> logo;       // logo address most recently announced
    static std::optional<QString> logoOk;     // logo address whose image was last saved
    static std::optional<QString> suporte;    // support contact text
    static std::optional<QString> imagemLogo; // path of the saved logo when usable
    static int versao;                        // bumped on every visible change
    static int versionLogo;                   // bumped whenever the saved logo file changes

    static constexpr qint64 kLogoMin = 64;
    static constexpr qint64 kLogoMax = 4194304;
    static constexpr int kLogoTimeoutMs = 20000;

    static QString nameOrTeluma() { return nome.value_or(QStringLiteral("Teluma")); }

    // Restores the saved branding and colours the theme. Synchronous; never fails.
    static void carregar();
    // Takes the hello reply's `brand` value (nullptr when missing). Saves, downloads the logo
    // when its address changed, and restyles the client when something visible changed.
    static QCoro::Task<void> doServidor(const JNode* value);

    using Getter = std::function<std::optional<QString>(const char* key)>; // text form; nullopt = absent
    static void _aplicarMapa(const Getter& get);
    static void _guardar();
    static QCoro::Task<bool> _tratarLogo();
    static bool pareceImagem(const QByteArray& bytes);
    static std::optional<QColor> cor(const std::optional<QString>& value);
    static QString hex(const QColor& c);
    static std::optional<QString> _texto(const std::optional<QString>& value);
    static void _pintar();
    static QString _ficheiro();
    static QString _ficheiroLogo();

    static void reset(); // tests
};
