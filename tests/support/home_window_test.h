// The base of the screen tests that drive the real window against the simulator: the simulator
// started once, a fresh window and data directory for every test, and the helpers they all use.
// A test class derives from it and adds its own slots; one that needs more in `initTestCase` or
// `init` declares its own and calls these first.
#pragma once

#include "check.h"
#include "finders.h"
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"

#include <QAccessible>
#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <functional>

class HomeWindowTest : public QObject {
    Q_OBJECT

  protected:
    PanelSim sim;
    HomeWindow w{sim};

    // An item of the current page.
    QQuickItem* item(const QString& name) { return w.item(name); }
    // Anything shown in the window, dialogs and sheets included.
    QQuickItem* shown(const QString& name) { return findShown(w.window->contentItem(), name); }
    [[nodiscard]] bool click(QQuickItem* i) { return w.clickSettled(i); }
    [[nodiscard]] bool photo(const QString& name, QSize size = QSize(1280, 720)) {
        return w.photo(name, size);
    }
    // Clicks `control` (a back arrow, a close button) and waits for `page` to show.
    [[nodiscard]] bool backTo(const QString& page, const QString& control) {
        if (!click(item(control))) return false;
        CHECK_SOON(w.currentPage() == page, 5000);
        return true;
    }
    // Tab alone brings the keyboard to `name` (an item of the current page), which then shows
    // its focus ring, whole, on screen.
    [[nodiscard]] bool tabReaches(const QString& name) {
        QQuickItem* target = item(name);
        CHECK(target);
        for (int n = 0; n < 60 && !target->hasActiveFocus(); ++n)
            QTest::keyClick(w.window, Qt::Key_Tab);
        CHECK(target->hasActiveFocus());
        QQuickItem* ring = find(target, QStringLiteral("anelFoco"));
        CHECK(ring && ring->isVisible());
        CHECK_SOON(w.ringDrawn(ring), 3000);
        return true;
    }
    // Tab goes once round the current page and every stop shows its ring whole in the window's
    // picture (lists, grids and rows of chips cut what leaves them, and a ring lies just outside
    // its control). Text fields and menu items mark their focus themselves. Stops in `checked` were looked at
    // already (the rail and the top bar of every section); the new ones are added to it.
    [[nodiscard]] bool everyStopShowsItsRing(const QString& where, QSet<QQuickItem*>* checked = nullptr) {
        QSet<QQuickItem*> mine;
        if (!checked) checked = &mine;
        QSet<QQuickItem*> walked;
        for (int n = 0; n < 80; ++n) {
            QTest::keyClick(w.window, Qt::Key_Tab);
            QQuickItem* f = w.window->activeFocusItem();
            CHECK(f);
            if (walked.contains(f)) return true; // round the whole page
            walked.insert(f);
            if (checked->contains(f) || f->inherits("QQuickTextInput") || f->inherits("QQuickMenuItem"))
                continue;
            checked->insert(f);
            const QByteArray stop =
                (where + ": " + f->objectName() + " " + f->metaObject()->className()).toUtf8();
            QQuickItem* ring = find(f, QStringLiteral("anelFoco"));
            if (!QTest::qVerify(ring && ring->isVisible(), "ring shown", stop.constData(), __FILE__,
                                __LINE__))
                return false;
            if (!QTest::qWaitFor([&] { return w.ringDrawn(ring); }, 3000) &&
                !QTest::qVerify(false, "ring drawn", stop.constData(), __FILE__, __LINE__))
                return false;
        }
        return true;
    }
    // The items below `root` that Tab reaches but a screen reader could not name (no accessible
    // name, or an empty one), by objectName (class name when they have none).
    static QStringList unnamedFocusables(QQuickItem* root) {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i || !i->isVisible()) return;
            const QVariant policy = i->property("focusPolicy");
            const bool byTab = i->activeFocusOnTab() || (policy.isValid() && (policy.toInt() & Qt::TabFocus));
            if (byTab && i->isEnabled()) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(i);
                if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                    out << (i->objectName().isEmpty() ? QString::fromLatin1(i->metaObject()->className())
                                                      : i->objectName());
            }
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(root);
        return out;
    }
    // The state object behind a page or section (its `screenState`).
    template <class T> T* stateOf(const QString& name) {
        auto* s = item(name);
        return s ? s->property("screenState").value<T*>() : nullptr;
    }

  protected slots:
    void initTestCase() {
        QVERIFY(sim.start());
        MpvPlayer::extraOptions = {{"ao", "null"}}; // Xvfb has no sound device
    }
    void init() { QVERIFY(w.prepare()); }
    void cleanup() { w.dismiss(); }
};
