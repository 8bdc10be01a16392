// Finding items of a loaded QML scene by objectName, for the screen tests.
#pragma once

#include <QQuickItem>
#include <QString>

// The first item named `nome` in the visual tree below `raiz` (depth first), or nullptr.
inline QQuickItem* procurar(QQuickItem* raiz, const QString& nome) {
    if (!raiz) return nullptr;
    if (raiz->objectName() == nome) return raiz;
    for (QQuickItem* filho : raiz->childItems())
        if (QQuickItem* r = procurar(filho, nome)) return r;
    return nullptr;
}
