#include "services/brand_qml.h"

#include <QList>
#include <QUrl>

namespace {
QList<BrandQml*>& instancias() {
    static QList<BrandQml*> l;
    return l;
}
} // namespace

BrandQml::BrandQml(QObject* parent) : QObject(parent) {
    instancias().append(this);
}
BrandQml::~BrandQml() {
    instancias().removeAll(this);
}

void BrandQml::notifyAll() {
    const auto copy = instancias();
    for (BrandQml* b : copy)
        emit b->changed();
}

QString BrandQml::logoUrl() const {
    if (!Brand::imagemLogo) return QString();
    QUrl u = QUrl::fromLocalFile(*Brand::imagemLogo);
    u.setQuery(QStringLiteral("v=%1").arg(Brand::versionLogo));
    return u.toString();
}
