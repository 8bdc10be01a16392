// The player page alone in a shown window, for the tests that draw it, and their screenshots.
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>

// A shown, exposed window of `width`×`height` holding a PlayerScreen with the QML property
// bindings `properties` ("title: 'x'; url: '…'"); null (with the reason logged) when it fails.
// With `shown` false the window is left hidden, so its video item has no renderer yet.
inline std::unique_ptr<QQuickWindow> playerPage(QQmlEngine& engine, const QString& properties, int width,
                                                int height, bool shown = true) {
    QQmlComponent c(&engine);
    c.setData(QString("import QtQuick\nimport Teluma\n"
                      "Window { width: %1; height: %2; color: 'black'\n"
                      "  PlayerScreen { anchors.fill: parent; %3 } }")
                  .arg(width)
                  .arg(height)
                  .arg(properties)
                  .toUtf8(),
              QUrl("qrc:/teste/Janela.qml"));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow*>(c.create()));
    if (!w) {
        qWarning() << c.errorString();
        return w;
    }
    if (!shown) return w;
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) w.reset();
    return w;
}

// Saves what the window shows as <name>.png in the folder TELUMA_SCREENSHOTS names; true
// when no folder is named.
[[nodiscard]] inline bool screenshot(QQuickWindow& w, const QString& name) {
    const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
    return folder.isEmpty() || w.grabWindow().save(folder + "/" + name + ".png");
}
