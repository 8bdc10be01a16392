// Navigator: the one place that decides which page is shown. Screens' state classes call it;
// the QML StackView of the root application follows its signals. Pages are named by their QML
// component ("Boot", "LoginScreen", "HomeScreen", …); one table maps each name to its file, and
// a name missing from it is refused with a critical log line, never shown as an empty page.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(QString current READ current NOTIFY pagesChanged)

  public:
    explicit Navigator(QObject* parent = nullptr) : QObject(parent) {}

    QStringList pages() const { return m_pages; }
    QString current() const { return m_pages.isEmpty() ? QString() : m_pages.last(); }

    // Every page the stack can show, in the table's order.
    static QStringList pageNames();
    // The file of a page in the QML module, or an empty URL for a name no page has.
    Q_INVOKABLE static QUrl pageUrl(const QString& page);
    static bool knows(const QString& page) { return !pageUrl(page).isEmpty(); }

    // Shows `pagina` over the current page.
    Q_INVOKABLE void push(const QString& page, const QVariantMap& props = {});
    // Shows `pagina` in place of the current page: going back never returns to it.
    Q_INVOKABLE void replace(const QString& page, const QVariantMap& props = {});
    // Goes back one page; the last page is never popped (false then).
    Q_INVOKABLE bool pop();
    // The full-page player over the current page: every stream opened as a page goes this way.
    // `itemId` keys a catalogue item's resume position; live streams have none. `more`: further
    // page properties: what the desktop's media controls show ("channelName", "programme",
    // "art") and a live channel's list to zap through ("channelId", "channels", "channelsName").
    void pushPlayer(const QString& title, const QString& url, bool live, const QString& itemId = {},
                    bool replay = false, const QVariantMap& more = {});
    // Makes `pagina` the only page.
    Q_INVOKABLE void replaceAll(const QString& page, const QVariantMap& props = {});

  signals:
    void pushed(const QString& page, const QVariantMap& props);
    void replaced(const QString& page, const QVariantMap& props);
    void popped();
    void replacedAll(const QString& page, const QVariantMap& props);
    void pagesChanged();

  private:
    bool accept(const QString& page) const;
    QStringList m_pages;
};
