// The new-content prompt and the bell as the user gets them after the real start-up, against a
// simulator whose catalogue gained 75 movies and 25 series in the last days.
#include "core/statefile.h"
#include "home_window_test.h"
#include "screens/home_screen.h"
#include "shell/notifications.h"
#include "support/files.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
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

class TestNoveltiesUi : public HomeWindowTest {
    Q_OBJECT

    QQuickItem* root() { return w.window->contentItem(); }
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

    // First run: the newest 60 of the week's additions are announced once (four names and the
    // rest counted) and counted on the bell until it is opened; "Ver" opens the movies.
    void promptThenBell() {
        QVERIFY(w.startApp());
        QTRY_VERIFY_WITH_TIMEOUT(shown("dialogConfirm"), 15000);
        QCOMPARE(HomeWindow::text(shown("dialogTitle")), QStringLiteral("Chegaram 60 novidades"));
        QCOMPARE(findAllShown(root(), "nomeNovidade").size(), 4);
        QCOMPARE(HomeWindow::text(shown("maisNovidades")), QStringLiteral("e mais 56…"));
        QTRY_COMPARE(badge(), QStringLiteral("60"));
        QVERIFY(w.photo("novidades"));
        QVERIFY(everyStopShowsItsRing("novidades"));
        QVERIFY(w.click(shown("dialogConfirm")));
        QTRY_VERIFY(!shown("dialogConfirm"));
        QTRY_VERIFY(w.item("secaoFilmes")->isVisible());
        QVERIFY(!w.item("secaoDireto")->isVisible());

        // Announced once: the file says so, and a second prompt finds nothing.
        QVERIFY(ContentNotifications::porAnunciar().isEmpty());

        QVERIFY(w.click(shown("sino")));
        QTRY_VERIFY(shown("grelhaNovidades"));
        QCOMPARE(HomeWindow::text(shown("novidadesContagem")), QStringLiteral("60 novos"));
        QTRY_VERIFY(!shown("sinoContador"));
        QTRY_VERIFY(findAllShown(root(), "posterNovidade").size() > 4);
        QVERIFY(w.photo("novidades-sino"));
        QVERIFY(everyStopShowsItsRing("novidades-sino"));
        // The top-left poster: the grid keeps more cells than it shows, in no fixed order.
        QList<QQuickItem*> posters = findAllShown(root(), "posterNovidade");
        std::sort(posters.begin(), posters.end(), [](QQuickItem* a, QQuickItem* b) {
            const QPointF pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QVERIFY(w.click(posters.first()));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("detailScreen"));
        QTRY_VERIFY(!shown("grelhaNovidades")); // the sheet has gone
        QVERIFY(w.click(w.item("detailBack")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));

        // Opened again: nothing new.
        QVERIFY(w.click(shown("sino")));
        QTRY_VERIFY(shown("semNovidades"));
        QVERIFY(!shown("grelhaNovidades"));
        QCOMPARE(HomeWindow::text(shown("novidadesContagem")), QStringLiteral("0 novos"));
    }

    // One start asks the panel for each whole catalogue exactly twice: once for the new-content
    // check (the start-up's, the bell's and the prompt's share it) and once for the "Todos" of
    // its grid section. The same on every way to the home screen.
    void catalogueRequestsPerStart_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("known PC") << "known";
        QTest::newRow("after sign-in") << "signIn";
        QTest::newRow("after a session takeover") << "takeover";
        QTest::newRow("after logout and sign-in again") << "again";
    }
    void catalogueRequestsPerStart() {
        QFETCH(QString, way);
        qsizetype from = 0;
        // Requests for a whole catalogue (no category) since `from`: movies, series.
        const auto wholeCatalogues = [&] {
            const QJsonArray all = sim.requests("/api/v1/xt");
            QPair<int, int> n;
            for (qsizetype i = from; i < all.size(); ++i) {
                const QUrlQuery q(all[i].toObject()["query"].toString());
                if (q.hasQueryItem("category_id")) continue;
                n.first += q.queryItemValue("action") == "get_vod_streams";
                n.second += q.queryItemValue("action") == "get_series";
            }
            return n;
        };
        if (way == "known") {
            QVERIFY(w.startApp());
        } else if (way == "takeover") {
            QVERIFY(sim.setConflict(true));
            QVERIFY(w.startApp());
            // The session question comes first; the news wait until it is answered.
            QTRY_VERIFY_WITH_TIMEOUT(shown("botaoUsarAqui"), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(ContentNotifications::loaded, 15000);
            QTest::qWait(1000);
            QVERIFY(!shown("nomeNovidade"));
            QVERIFY(sim.setConflict(false));
            QVERIFY(w.click(shown("botaoUsarAqui")));
        } else {
            QVERIFY(sim.reset()); // the panel does not know this PC
            QVERIFY(w.startToLogin());
            QVERIFY(w.signIn());
            if (way == "again") {
                QTRY_VERIFY_WITH_TIMEOUT(shown("dialogConfirm"), 15000);
                QVERIFY(w.click(shown("dialogDismiss")));
                // Gone, not only closing: a dialog on its way out still takes the clicks.
                QTRY_VERIFY(!shown("dialogDismiss"));
                QTRY_COMPARE_WITH_TIMEOUT(wholeCatalogues(), qMakePair(2, 2), 20000);
                QVERIFY(w.clickSettled(w.item("railDefinicoes")));
                QTRY_COMPARE(w.currentPage(), QStringLiteral("settingsScreen"));
                QVERIFY(w.click(w.item("botaoTerminarSessao")));
                QTRY_VERIFY(shown("dialogConfirm"));
                QVERIFY(w.click(shown("dialogConfirm")));
                QTRY_COMPARE(w.currentPage(), QStringLiteral("loginScreen"));
                from = sim.requests("/api/v1/xt").size();
                QVERIFY(w.signIn());
            }
        }
        if (way != "again") QTRY_VERIFY_WITH_TIMEOUT(shown("nomeNovidade"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(wholeCatalogues(), qMakePair(2, 2), 20000);
        // Frames keep coming after the first one; none of them starts another check.
        QTest::qWait(2500);
        QCOMPARE(wholeCatalogues(), qMakePair(2, 2));
    }

    // Everything fresh was announced before: no prompt, while the bell still counts it.
    void alreadyAnnounced() {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(writeFile(statefile::path("notif.json"),
                          QByteArrayLiteral("{\"lastSeen\":") + QByteArray::number(now - 604800) +
                              ",\"lastAnnounced\":" + QByteArray::number(now) + "}"));
        QVERIFY(w.startApp());
        QTRY_COMPARE_WITH_TIMEOUT(badge(), QStringLiteral("60"), 15000);
        QTest::qWait(1000);
        QVERIFY(!shown("dialogConfirm"));
    }
};

QTEST_MAIN(TestNoveltiesUi)
#include "test_novelties_ui.moc"
