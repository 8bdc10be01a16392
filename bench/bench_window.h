// The window and the full-page live player the playback benchmarks draw in (an X display).
#pragma once

#include "model/xt_decode.h"
#include "player/mpv_video.h"
#include "screens/channel_list.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace benchwindow {

inline QQuickItem* named(QQuickItem* root, const char* name) {
    if (!root) return nullptr;
    if (root->objectName() == QLatin1String(name)) return root;
    for (QQuickItem* c : root->childItems())
        if (QQuickItem* r = named(c, name)) return r;
    return nullptr;
}

inline MpvVideo* videoIn(QQuickItem* root) {
    if (auto* v = qobject_cast<MpvVideo*>(root)) return v;
    for (QQuickItem* c : root->childItems())
        if (auto* v = videoIn(c)) return v;
    return nullptr;
}

// A black 1280×720 window, shown and exposed (null when it could not be).
inline std::unique_ptr<QQuickWindow> open(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nWindow { width: 1280; height: 720; color: 'black'; visible: true }",
              QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(c.create()));
    if (!window || !QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

// The full-page live player over the whole window, playing `first` of `channels` (which it
// zaps through), as the navigator opens it from a list.
inline QQuickItem* livePlayer(QQmlEngine& engine, QQuickWindow& window, ChannelListModel& channels,
                              const XtItem& first) {
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nimport Teluma\nPlayerScreen { anchors.fill: parent; live: true }",
              QUrl(QStringLiteral("qrc:/bench/Pagina.qml")));
    auto* page = qobject_cast<QQuickItem*>(c.beginCreate(engine.rootContext()));
    if (!page) return nullptr;
    page->setProperty("title", first.name);
    page->setProperty("url", first.url);
    page->setProperty("channelId", first.id);
    page->setProperty("channels", QVariant::fromValue(static_cast<QAbstractItemModel*>(&channels)));
    page->setParentItem(window.contentItem());
    c.completeCreate();
    return page;
}

} // namespace benchwindow
