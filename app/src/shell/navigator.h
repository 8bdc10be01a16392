// Navigator: the one place that decides which page is shown. Screens' state classes call it;
// the QML StackView of the root application follows its signals. Pages are named by their QML
// component ("Boot", "LoginScreen", "HomeScreen", …); one table maps each name to its file, and
// a name missing from it is refused with a critical log line, never shown as an empty page.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList paginas READ paginas NOTIFY paginasChanged)
    Q_PROPERTY(QString atual READ atual NOTIFY paginasChanged)

  public:
    explicit Navigator(QObject* parent = nullptr) : QObject(parent) {}

    QStringList paginas() const { return m_paginas; }
    QString atual() const { return m_paginas.isEmpty() ? QString() : m_paginas.last(); }

    // The file of a page in the QML module, or an empty URL for a name no page has.
    Q_INVOKABLE static QUrl pageUrl(const QString& pagina);
    static bool knows(const QString& pagina) { return !pageUrl(pagina).isEmpty(); }

    // Shows `pagina` over the current page.
    Q_INVOKABLE void push(const QString& pagina, const QVariantMap& props = {});
    // Shows `pagina` in place of the current page: going back never returns to it.
    Q_INVOKABLE void replace(const QString& pagina, const QVariantMap& props = {});
    // Goes back one page; the last page is never popped (false then).
    Q_INVOKABLE bool pop();
    // Makes `pagina` the only page.
    Q_INVOKABLE void replaceAll(const QString& pagina, const QVariantMap& props = {});

  signals:
    void pushed(const QString& pagina, const QVariantMap& props);
    void replaced(const QString& pagina, const QVariantMap& props);
    void popped();
    void replacedAll(const QString& pagina, const QVariantMap& props);
    void paginasChanged();

  private:
    bool accept(const QString& pagina) const;
    QStringList m_paginas;
};
