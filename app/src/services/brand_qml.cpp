/*
 * Each face registers itself on construction, so one notifyAll call reaches every engine's copy.
 */
#include "services/brand_qml.h"

#include "services/qml_faces.h"

#include <QList>
#include <QUrl>

BrandQml::BrandQml(QObject* parent) : QObject(parent) {
    QmlFaces<BrandQml>::add(this);
}
BrandQml::~BrandQml() {
    QmlFaces<BrandQml>::remove(this);
}

void BrandQml::notifyAll() {
    QmlFaces<BrandQml>::emitAll(&BrandQml::changed);
}

QString BrandQml::logoUrl() const {
    if (!Brand::imagemLogo) return QString();
    QUrl u = QUrl::fromLocalFile(*Brand::imagemLogo);
    // With versionLogo at 3 the address ends in "?v=3", though the path stays the same.
    u.setQuery(QStringLiteral("v=%1").arg(Brand::versionLogo));
    return u.toString();
}
