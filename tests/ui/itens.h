// Finding items of a loaded QML scene by objectName, for the screen tests.
#pragma once

#include <QQuickItem>
#include <QString>

// The first item named `nome` in the visual tree below `raiz` (depth first), or nullptr.
inline QQuickItem* find(QQuickItem* root, const QString& nome) {
    if (!root) return nullptr;
    if (root->objectName() == nome) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* r = find(child, nome)) return r;
    return nullptr;
}
