// The operator's branding. Until a brand is known the client shows its own name, "Teluma".
#pragma once

#include <QString>
#include <optional>

class Brand {
public:
    static std::optional<QString> nome;    // operator name; absent = the default wordmark
    static std::optional<QString> suporte; // support contact text
    static int versao;                     // bumped on every visible brand change

    static QString nomeOuTeluma() { return nome.value_or(QStringLiteral("Teluma")); }
    static void reset();
};
