/*
 * Keeps the list of open pages, last one on top, and announces each change. The list is altered
 * before any signal goes out, so a handler already sees the new state.
 */
#include "navigator.h"

void Navigator::push(const QString& pagina, const QVariantMap& props) {
    m_paginas.append(pagina);
    emit pushed(pagina, props);
    emit paginasChanged();
}

void Navigator::replace(const QString& pagina, const QVariantMap& props) {
    if (m_paginas.isEmpty()) {
        replaceAll(pagina, props);
        return;
    }
    m_paginas.last() = pagina;
    emit replaced(pagina, props);
    emit paginasChanged();
}

bool Navigator::pop() {
    // The bottom page cannot be popped: false means nothing changed.
    if (m_paginas.size() < 2) return false;
    m_paginas.removeLast();
    emit popped();
    emit paginasChanged();
    return true;
}

void Navigator::replaceAll(const QString& pagina, const QVariantMap& props) {
    m_paginas = {pagina};
    emit replacedAll(pagina, props);
    emit paginasChanged();
}
