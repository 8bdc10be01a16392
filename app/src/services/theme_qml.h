#pragma once

#include "services/theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The QML face of Fx. One instance per QML engine; every instance re-emits when the accent
// changes, so bindings on Fx.accent follow a new brand at once.
class FxQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fx)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent NOTIFY colorsChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)

  public:
    explicit FxQml(QObject* parent = nullptr);
    ~FxQml() override;

    QColor accent() const { return Fx::accent; }
    QColor onAccent() const { return Fx::onAccent; }
    QColor accentDeep() const { return Fx::accentDeep; }
    QColor background() const { return Fx::kBackground; }
    QColor surface() const { return Fx::kSurface; }
    QColor text() const { return Fx::kText; }
    Q_INVOKABLE QColor brilho(double opacity) const { return Fx::brilho(opacity); }

    static void notifyAll();

  signals:
    void colorsChanged();
};
