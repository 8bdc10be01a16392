#pragma once

#include "services/palco.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// QML face of `Palco` (singleton `Palco`): lets views stop the preview.
class PalcoQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Palco)
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE void desligar() { Palco::desligar(); }
};
