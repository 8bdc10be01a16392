/*
 * Keeps the stack of page names and announces its changes by signal. A name is checked against the
 * page table before it enters the stack, and a refused one leaves the stack untouched and emits
 * nothing. The list changes before the signals go out, so a directly connected slot that reads
 * current() already sees the new page; pagesChanged comes last.
 */
#include "shell/navigator.h"
#include "core/log.h"

namespace {
struct Page {
    QLatin1StringView name;
    QLatin1StringView file; // inside the module's qml folder
};
// Every page the stack can show. A page of the module that is not here cannot be navigated to.
constexpr Page kPages[] = {
    {QLatin1StringView("Boot"), QLatin1StringView("start/Boot.qml")},
    {QLatin1StringView("LoginScreen"), QLatin1StringView("start/LoginScreen.qml")},
    {QLatin1StringView("HomeScreen"), QLatin1StringView("home/HomeScreen.qml")},
    {QLatin1StringView("PlayerScreen"), QLatin1StringView("player/PlayerScreen.qml")},
    {QLatin1StringView("DetailScreen"), QLatin1StringView("catalogue/DetailScreen.qml")},
    {QLatin1StringView("SearchScreen"), QLatin1StringView("search/SearchScreen.qml")},
    {QLatin1StringView("SettingsScreen"), QLatin1StringView("settings/SettingsScreen.qml")},
};
} // namespace

QStringList Navigator::pageNames() {
    QStringList names;
    for (const Page& p : kPages)
        names << QString(p.name);
    return names;
}

QUrl Navigator::pageUrl(const QString& page) {
    // The match is exact, case included: "HomeScreen" finds home/HomeScreen.qml, while
    // "homescreen" falls through to the empty URL, which knows() takes as unknown.
    for (const Page& p : kPages)
        if (page == p.name) return QUrl(QStringLiteral("qrc:/qt/qml/Teluma/qml/") + p.file);
    return {};
}

bool Navigator::accept(const QString& page) const {
    if (knows(page)) {
        qCDebug(lcNavigator) << "page" << page;
        return true;
    }
    qCCritical(lcNavigator) << "no such page:" << page;
    return false;
}

void Navigator::push(const QString& page, const QVariantMap& props) {
    if (!accept(page)) return;
    // Duplicates are allowed: DetailScreen pushed twice is listed twice and takes two pops to
    // leave.
    m_pages.append(page);
    emit pushed(page, props);
    emit pagesChanged();
}

void Navigator::replace(const QString& page, const QVariantMap& props) {
    if (!accept(page)) return;
    // An empty stack has no last entry to overwrite, so the page becomes its first one and
    // listeners get replacedAll, not replaced.
    if (m_pages.isEmpty()) {
        replaceAll(page, props);
        return;
    }
    m_pages.last() = page;
    emit replaced(page, props);
    emit pagesChanged();
}

bool Navigator::pop() {
    // Also covers the empty stack, where removeLast() would be invalid.
    if (m_pages.size() < 2) return false;
    m_pages.removeLast();
    emit popped();
    emit pagesChanged();
    return true;
}

void Navigator::pushPlayer(const QString& title, const QString& url, bool live, const QString& itemId,
                           bool replay, const QVariantMap& more) {
    QVariantMap props{{QStringLiteral("title"), title},
                      {QStringLiteral("url"), url},
                      {QStringLiteral("live"), live},
                      {QStringLiteral("replay"), replay},
                      {QStringLiteral("inline"), false}};
    if (!itemId.isEmpty()) props.insert(QStringLiteral("itemId"), itemId);
    // Merged last, so a key in `more` wins over the same key set above: a "title" there replaces
    // the title argument.
    props.insert(more);
    push(QStringLiteral("PlayerScreen"), props);
}

void Navigator::replaceAll(const QString& page, const QVariantMap& props) {
    if (!accept(page)) return;
    // Three stacked pages become one here, so a pop() right after returns false.
    m_pages = {page};
    emit replacedAll(page, props);
    emit pagesChanged();
}
