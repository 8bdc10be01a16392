// The new-content prompt and the bell as the user gets them after the real start-up, against a
// simulator whose catalogue gained 75 movies and 25 series in the last days.
#include "home_window.h"
#include "screens/home_screen.h"
#include "shell/notifications.h"
#include "support/files.h"

#include <QDateTime>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {
QList<QQuickItem*> findAllShown(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    if (!root || !root->isVisible()) return out;
    if (root->objectName() == name) out.append(root);
    for (QQuickItem* child : root->childItems())
        out += findAllShown(child, name);
    return out;
}
} // namespace

class TestNoveltiesUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    HomeWindow w{sim};

    QQuickItem* root() { return w.window->contentItem(); }
    QQuickItem* shown(const QString& name) { return findShown(root(), name); }
    QString badge() {
        auto* b = shown("sinoContador");
        return b ? HomeWindow::text(find(b, "sinoNumero")) : QString();
    }

  private slots:
    void initTestCase() {
        // No desktop of the test runner's is shown anything: there is no session bus here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QVERIFY(sim.start({"--recent", "75"}));
    }
    void init() { w.prepare(); }
    void cleanup() { w.dismiss(); }

    // First run: the newest 60 of the week's additions are announced once (four names and the
    // rest counted) and counted on the bell until it is opened; "Ver" opens the movies.
    void promptThenBell() {
        QVERIFY(w.startApp());
        QTRY_VERIFY_WITH_TIMEOUT(shown("dialogConfirm"), 15000);
        QCOMPARE(HomeWindow::text(shown("dialogTitle")), QStringLiteral("Chegaram 60 novidades"));
        QCOMPARE(findAllShown(root(), "nomeNovidade").size(), 4);
        QCOMPARE(HomeWindow::text(shown("maisNovidades")), QStringLiteral("e mais 56…"));
        QTRY_COMPARE(badge(), QStringLiteral("60"));
        w.photo("novidades");
        w.click(shown("dialogConfirm"));
        QTRY_VERIFY(!shown("dialogConfirm"));
        QTRY_VERIFY(w.item("secaoFilmes")->isVisible());
        QVERIFY(!w.item("secaoDireto")->isVisible());

        // Announced once: the file says so, and a second prompt finds nothing.
        QVERIFY(ContentNotifications::porAnunciar().isEmpty());

        w.click(shown("sino"));
        QTRY_VERIFY(shown("grelhaNovidades"));
        QCOMPARE(HomeWindow::text(shown("novidadesContagem")), QStringLiteral("60 novos"));
        QTRY_VERIFY(!shown("sinoContador"));
        QTRY_VERIFY(findAllShown(root(), "posterNovidade").size() > 4);
        w.photo("novidades-sino");
        // The top-left poster: the grid keeps more cells than it shows, in no fixed order.
        QList<QQuickItem*> posters = findAllShown(root(), "posterNovidade");
        std::sort(posters.begin(), posters.end(), [](QQuickItem* a, QQuickItem* b) {
            const QPointF pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        w.click(posters.first());
        QTRY_COMPARE(w.currentPage(), QStringLiteral("detailScreen"));
        QTRY_VERIFY(!shown("grelhaNovidades")); // the sheet has gone
        w.click(w.item("detailBack"));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));

        // Opened again: nothing new.
        w.click(shown("sino"));
        QTRY_VERIFY(shown("semNovidades"));
        QVERIFY(!shown("grelhaNovidades"));
        QCOMPARE(HomeWindow::text(shown("novidadesContagem")), QStringLiteral("0 novos"));
    }

    // Everything fresh was announced before: no prompt, while the bell still counts it.
    void alreadyAnnounced() {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        writeFile(ContentNotifications::_file(), QByteArrayLiteral("{\"lastSeen\":") +
                                                     QByteArray::number(now - 604800) +
                                                     ",\"lastAnnounced\":" + QByteArray::number(now) + "}");
        QVERIFY(w.startApp());
        QTRY_COMPARE_WITH_TIMEOUT(badge(), QStringLiteral("60"), 15000);
        QTest::qWait(1000);
        QVERIFY(!shown("dialogConfirm"));
    }
};

QTEST_MAIN(TestNoveltiesUi)
#include "test_novelties_ui.moc"
