/*
 * Registers each instance for its lifetime, so one static call makes them all emit colorsChanged.
 */
#include "services/theme_qml.h"

#include "services/qml_faces.h"

FxQml::FxQml(QObject* parent) : QObject(parent) {
    QmlFaces<FxQml>::add(this);
}
FxQml::~FxQml() {
    QmlFaces<FxQml>::remove(this);
}

void FxQml::notifyAll() {
    QmlFaces<FxQml>::emitAll(&FxQml::colorsChanged);
}
