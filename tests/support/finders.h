// Finding items of a loaded QML scene by objectName, for the screen tests.
#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// The first item named `name` in the visual tree below `root` (depth first), or nullptr.
inline QQuickItem* find(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* r = find(child, name)) return r;
    return nullptr;
}

// The first visible item named `name` below `root`, looking only into visible items: dialogs
// share the names of their parts with the page under them.
inline QQuickItem* findShown(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* r = findShown(child, name)) return r;
    return nullptr;
}

// Every item named `name` below `root`, depth first.
inline QList<QQuickItem*> findAll(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    if (!root) return out;
    if (root->objectName() == name) out.append(root);
    for (QQuickItem* child : root->childItems())
        out += findAll(child, name);
    return out;
}
