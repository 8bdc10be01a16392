// The navigator: the page stack that the QML StackView follows.
#include "navigator.h"

#include <QSignalSpy>
#include <QTest>

class TstNavigator : public QObject {
    Q_OBJECT
  private slots:
    void pilha() {
        Navigator n;
        QSignalSpy pushed(&n, &Navigator::pushed), replaced(&n, &Navigator::replaced),
            popped(&n, &Navigator::popped), all(&n, &Navigator::replacedAll);

        n.replaceAll(QStringLiteral("Boot"));
        QCOMPARE(all.count(), 1);
        n.replace(QStringLiteral("HomeScreen"));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), QStringLiteral("HomeScreen"));
        QCOMPARE(n.paginas(), QStringList{QStringLiteral("HomeScreen")}); // Boot is gone for good

        n.push(QStringLiteral("DetailScreen"), {{QStringLiteral("id"), 7}});
        QCOMPARE(pushed.at(0).at(1).toMap().value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(n.atual(), QStringLiteral("DetailScreen"));

        QVERIFY(n.pop());
        QCOMPARE(n.atual(), QStringLiteral("HomeScreen"));
        QVERIFY(!n.pop()); // the last page stays
        QCOMPARE(popped.count(), 1);

        n.push(QStringLiteral("SettingsScreen"));
        n.replaceAll(QStringLiteral("LoginScreen")); // logout: nothing to go back to
        QCOMPARE(n.paginas(), QStringList{QStringLiteral("LoginScreen")});
    }

    void replaceNumaPilhaVazia() {
        Navigator n;
        QSignalSpy all(&n, &Navigator::replacedAll);
        n.replace(QStringLiteral("Boot"));
        QCOMPARE(all.count(), 1);
        QCOMPARE(n.paginas(), QStringList{QStringLiteral("Boot")});
    }
};

QTEST_GUILESS_MAIN(TstNavigator)
#include "test_navigator.moc"
