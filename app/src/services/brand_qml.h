// The QML face of Brand: what the brand marks on screens need. One instance per QML engine;
// Brand's code calls BrandQml::notificarTodos() after every visible change.
#pragma once

#include "services/brand.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class BrandQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Brand)
    QML_SINGLETON
    // The operator's name, or "" when there is none (the default two-colour wordmark).
    Q_PROPERTY(QString nome READ nome NOTIFY changed)
    // The operator's name, or "Teluma".
    Q_PROPERTY(QString nameOrTeluma READ nameOrTeluma NOTIFY changed)
    Q_PROPERTY(int versao READ versao NOTIFY changed)
    // The saved logo as a file URL that changes with every new image (so no stale decoded copy
    // is shown), or "" when there is none.
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)

  public:
    explicit BrandQml(QObject* parent = nullptr);
    ~BrandQml() override;

    QString nome() const { return Brand::nome.value_or(QString()); }
    QString nameOrTeluma() const { return Brand::nameOrTeluma(); }
    int versao() const { return Brand::versao; }
    QString logoUrl() const;

    static void notifyAll();

  signals:
    void changed();
};
