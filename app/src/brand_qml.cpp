/*
 * Every living BrandQml sits in one shared list from constructor to destructor, so
 * notificarTodos() can emit mudou() on each.
 */
#include "brand_qml.h"

#include <QList>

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

void BrandQml::notificarTodos() {
    const auto copia = instancias();
    for (BrandQml* b : copia)
        emit b->mudou();
}
