// The real program's window brought to the home screen against the simulator, for the screen
// tests: a fresh data directory and a known PC before each test, the real start-up, finding
// items by objectName on the current page, clicks, and pictures when TELUMA_SCREENSHOTS names a
// folder (see scripts/screenshots).
#pragma once

#include "check.h"
#include "client.h"
#include "finders.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"
#include "shell/entry.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <qcoro/qcorotask.h>

struct HomeWindow {
    PanelSim& sim;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    explicit HomeWindow(PanelSim& s) : sim(s) {}

    // Before each test: its own data directory and machine id, the client pointed at the
    // simulator, fresh services, and this PC known to the panel.
    [[nodiscard]] bool prepare() {
        dir = std::make_unique<QTemporaryDir>();
        CHECK(dir->isValid());
        useSimulator(sim, dir->path(), "00112233445566778899aabbccddeeff");
        resetAllServices();
        CHECK(sim.reset());
        CHECK(sim.addDevice(QCoro::waitFor(Gateway::deviceSn())));
        return true;
    }

    // After each test: the window closed and every service (the brand included) as new.
    void dismiss() {
        engine.reset();
        window = nullptr;
        resetAllServices();
    }

    // The real start-up with this PC known to the panel: boot, hello, home screen.
    bool startApp() { return startTo(QStringLiteral("homeScreen")); }

    // The real start-up of a PC the panel does not know yet, up to the login screen.
    bool startToLogin() { return startTo(QStringLiteral("loginScreen")); }

    // The real start-up, as the host runs it, until `page` shows.
    bool startTo(const QString& page) {
        engine = std::make_unique<QQmlApplicationEngine>();
        window = QCoro::waitFor(Entry::run(*engine, Entry::WindowSetup{}));
        if (!window) return false;
        Entry::showWithFirstFrame(window);
        if (!QTest::qWaitForWindowExposed(window)) return false;
        return QTest::qWaitFor([this, page] { return currentPage() == page; }, 15000);
    }

    // Signs in on the login screen with the keyboard, as a user does, up to the home screen.
    bool signIn(const QString& user = QStringLiteral("demo"),
                const QString& password = QStringLiteral("demo")) {
        for (const auto& [field, value] : {std::pair{"campoUtilizador", user}, {"campoPassword", password}}) {
            QQuickItem* f = item(QString::fromLatin1(field));
            if (!f) return false;
            f->forceActiveFocus();
            for (QChar c : value)
                QTest::keyClick(window, c.toLatin1());
        }
        QTest::keyClick(window, Qt::Key_Return);
        return QTest::qWaitFor([this] { return currentPage() == QLatin1String("homeScreen"); }, 15000);
    }

    QQuickItem* stack() { return find(window->contentItem(), QStringLiteral("pilha")); }

    QString currentPage() {
        auto* p = stack();
        if (!p || p->property("busy").toBool()) return QString();
        auto* current = p->property("currentItem").value<QQuickItem*>();
        return current ? current->objectName() : QString();
    }

    // An item of the current page.
    QQuickItem* item(const QString& name) {
        auto* p = stack();
        return find(p ? p->property("currentItem").value<QQuickItem*>() : nullptr, name);
    }

    static QString text(QQuickItem* i) {
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }

    // Whether the keyboard ring `ring` (a FocusRing) shows on screen: the window's picture has
    // its colour at the middle of its top and of its left side, where a parent that cuts what
    // leaves it, or a texture that holds only its item's bounds, would have left it out.
    bool ringDrawn(QQuickItem* ring) {
        if (!ring || !ring->isVisible()) return false;
        const QColor want = ring->property("border").value<QObject*>()->property("color").value<QColor>();
        const QImage picture = window->grabWindow();
        const auto near = [&](QPointF at) {
            // The pixel holding the middle of the 2 px stroke, which covers it whole.
            const QPointF p = ring->mapToScene(at);
            const QColor got = picture.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
            return std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
                   std::abs(got.blue() - want.blue()) < 24;
        };
        return near(QPointF(ring->width() / 2, 1)) && near(QPointF(1, ring->height() / 2));
    }

    [[nodiscard]] bool click(QQuickItem* i) {
        CHECK(i);
        CHECK(i->isVisible());
        const QPoint center = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, center);
        return true;
    }
    // Clicks where the item is once it has stopped moving: pictures arriving on a busy machine
    // can still push a tab or a card a few pixels after it is first shown.
    [[nodiscard]] bool clickSettled(QQuickItem* i) {
        CHECK(i);
        QPointF at = i->mapToScene({0, 0});
        for (int n = 0; n < 20; ++n) {
            QTest::qWait(50);
            const QPointF now = i->mapToScene({0, 0});
            if (now == at) break;
            at = now;
        }
        return click(i);
    }

    // A picture at `size` when TELUMA_SCREENSHOTS names a folder. The window then goes back
    // to the size it had, and only once the window system has applied it and a frame has laid
    // the screen out for it: the test goes on aiming at items placed for the size it runs at.
    [[nodiscard]] bool photo(const QString& name, QSize size = QSize(1280, 720)) {
        const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (folder.isEmpty()) return true;
        const QSize before = window->size();
        window->resize(size);
        QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        QTest::qWait(1200); // layouts, transitions and images settle
        CHECK(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        if (window->size() == before) return true;
        window->resize(before);
        CHECK_SOON(window->contentItem()->size() == QSizeF(before), 5000);
        // Counted from here: a frame swapped before the new size was laid out proves nothing.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        CHECK_SOON(!drawn.isEmpty(), 5000);
        return true;
    }
};
