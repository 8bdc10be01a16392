// The navigator: the page stack that the QML StackView follows.
#include "shell/navigator.h"
#include "support/services.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TstNavigator : public QObject {
    Q_OBJECT
  private slots:
    void init() { resetAllServices(); }

    void stack() {
        Navigator n;
        QSignalSpy pushed(&n, &Navigator::pushed), replaced(&n, &Navigator::replaced),
            popped(&n, &Navigator::popped), all(&n, &Navigator::replacedAll);

        n.replaceAll(QStringLiteral("Boot"));
        QCOMPARE(all.count(), 1);
        n.replace(QStringLiteral("HomeScreen"));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), QStringLiteral("HomeScreen"));
        QCOMPARE(n.pages(), QStringList{QStringLiteral("HomeScreen")}); // Boot is gone for good

        n.push(QStringLiteral("PlayerScreen"), {{QStringLiteral("id"), 7}});
        QCOMPARE(pushed.at(0).at(1).toMap().value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(n.current(), QStringLiteral("PlayerScreen"));

        QVERIFY(n.pop());
        QCOMPARE(n.current(), QStringLiteral("HomeScreen"));
        QVERIFY(!n.pop()); // the last page stays
        QCOMPARE(popped.count(), 1);

        n.push(QStringLiteral("PlayerScreen"));
        n.replaceAll(QStringLiteral("LoginScreen")); // logout: nothing to go back to
        QCOMPARE(n.pages(), QStringList{QStringLiteral("LoginScreen")});
    }

    void replaceOnEmptyStack() {
        Navigator n;
        QSignalSpy all(&n, &Navigator::replacedAll);
        n.replace(QStringLiteral("Boot"));
        QCOMPARE(all.count(), 1);
        QCOMPARE(n.pages(), QStringList{QStringLiteral("Boot")});
    }

    // Every name maps to a file of the module; a name without a page is refused loudly and the
    // stack is left as it was.
    void pageTable() {
        const QStringList pages = {"Boot",         "LoginScreen",  "HomeScreen",    "PlayerScreen",
                                   "DetailScreen", "SearchScreen", "SettingsScreen"};
        QCOMPARE(Navigator::pageNames(), pages);
        for (const QString& page : pages) {
            const QUrl url = Navigator::pageUrl(page);
            QVERIFY2(url.toString().endsWith(QLatin1Char('/') + page + QLatin1String(".qml")),
                     qPrintable(page));
            // The file is in the module's resources, so the stack can load it.
            QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        }
        Navigator n;
        n.replaceAll(QStringLiteral("Boot"));
        QSignalSpy pushed(&n, &Navigator::pushed), all(&n, &Navigator::replacedAll);
        QTest::ignoreMessage(QtCriticalMsg, "no such page: \"Boot.qml\"");
        n.push(QStringLiteral("Boot.qml"));
        QTest::ignoreMessage(QtCriticalMsg, "no such page: \"NoSuchScreen\"");
        n.replaceAll(QStringLiteral("NoSuchScreen"));
        QCOMPARE(pushed.count() + all.count(), 0);
        QCOMPARE(n.pages(), QStringList{QStringLiteral("Boot")});
    }
};

QTEST_GUILESS_MAIN(TstNavigator)
#include "test_navigator.moc"
