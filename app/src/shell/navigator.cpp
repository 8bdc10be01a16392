#include "shell/navigator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNavigator, "teluma.navigator")

namespace {
struct Page {
    QLatin1StringView name;
    QLatin1StringView file; // inside the module's qml folder
};
// Every page the stack can show. A page of the module that is not here cannot be navigated to.
constexpr Page kPages[] = {
    {QLatin1StringView("Boot"), QLatin1StringView("start/Boot.qml")},
    {QLatin1StringView("LoginScreen"), QLatin1StringView("start/LoginScreen.qml")},
    {QLatin1StringView("HomeScreen"), QLatin1StringView("home/HomeScreen.qml")},
    {QLatin1StringView("PlayerScreen"), QLatin1StringView("player/PlayerScreen.qml")},
};
} // namespace

QUrl Navigator::pageUrl(const QString& pagina) {
    for (const Page& p : kPages)
        if (pagina == p.name) return QUrl(QStringLiteral("qrc:/qt/qml/Teluma/qml/") + p.file);
    return {};
}

bool Navigator::accept(const QString& pagina) const {
    if (knows(pagina)) return true;
    qCCritical(lcNavigator) << "no such page:" << pagina;
    return false;
}

void Navigator::push(const QString& pagina, const QVariantMap& props) {
    if (!accept(pagina)) return;
    m_paginas.append(pagina);
    emit pushed(pagina, props);
    emit paginasChanged();
}

void Navigator::replace(const QString& pagina, const QVariantMap& props) {
    if (!accept(pagina)) return;
    if (m_paginas.isEmpty()) {
        replaceAll(pagina, props);
        return;
    }
    m_paginas.last() = pagina;
    emit replaced(pagina, props);
    emit paginasChanged();
}

bool Navigator::pop() {
    if (m_paginas.size() < 2) return false;
    m_paginas.removeLast();
    emit popped();
    emit paginasChanged();
    return true;
}

void Navigator::replaceAll(const QString& pagina, const QVariantMap& props) {
    if (!accept(pagina)) return;
    m_paginas = {pagina};
    emit replacedAll(pagina, props);
    emit paginasChanged();
}
