// Favourites: the file format, loading odd files, and toggling.
#include "core/statefile.h"
#include "services/favorites.h"
#include "services/som.h"
#include "support/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {
// Blocks by running an event loop until the coroutine ends, so the slots can be written as plain
// sequential code.
template <class T> T run(QCoro::Task<T> t) {
    return QCoro::waitFor(std::move(t));
}
void run(QCoro::Task<void> t) {
    QCoro::waitFor(std::move(t));
}

// Sets added and tvArchive to values other than their defaults, so that
// byKindKeepsOrderAndSeparatesKinds can show that a stored entry comes back with 0 and false.
// Leaving icon out stands for an item without one, which is written to the file as an empty text.
XtItem item(const QString& kind, const QString& id, const QString& name, std::optional<QString> icon = {}) {
    XtItem it;
    it.kind = kind;
    it.id = id;
    it.name = name;
    it.icon = icon;
    it.url = "https://x/" + id;
    it.added = 99; // not stored
    it.tvArchive = true;
    return it;
}

// A missing file gives empty bytes, which differ from the "[]" of an emptied list.
QByteArray fileContent() {
    QFile f(statefile::path("favs.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestFavorites : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // The folder has to be made first because init() removes it. Comparing the byte count turns a
    // short write into a failure.
    [[nodiscard]] bool writeFile(const QByteArray& content) {
        QDir().mkpath(statefile::dataDir());
        QFile f(statefile::path("favs.json"));
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

  private slots:
    void init() {
        // Must come before dataDir() is used: the next line deletes whatever folder that names,
        // and this variable points into the temporary directory.
        qputenv("LOCALAPPDATA", tmp.path().toUtf8());
        QDir(statefile::dataDir()).removeRecursively();
        // Loading takes effect once, as loadRunsOnce shows, so without a reset a later case would
        // keep the list of an earlier one.
        resetAllServices();
    }

    void loadOddFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        // Empty bytes mean that no file is written at all.
        QTest::newRow("missing") << QByteArray() << 0;
        // Elements that are not objects are dropped one by one: of the four, only the live entry
        // counts.
        QTest::newRow("mixed array") << QByteArray("[\"s\", 4, {\"kind\":\"live\",\"id\":\"1\"}, null]") << 1;
        QTest::newRow("object, not array") << QByteArray("{\"kind\":\"live\",\"id\":\"1\"}") << 0;
        // Broken JSON loses the whole list, even the complete entry before the break.
        QTest::newRow("broken json") << QByteArray("[{\"kind\":\"live\",\"id\":\"1\"},") << 0;
        // The byte FF never occurs in valid UTF-8, and one such byte rejects the entire file.
        QTest::newRow("bad utf-8") << QByteArray("[{\"kind\":\"live\",\"id\":\"\xff\"}]") << 0;
    }
    void loadOddFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        if (!file.isEmpty()) QVERIFY(writeFile(file));
        run(Favorites::load());
        QCOMPARE(Favorites::entries().size(), count);
    }

    void numbersAreReadAsText() {
        const QByteArray file = "[{\"kind\":\"live\",\"id\":42,\"name\":null,\"extra\":\"kept\"}]";
        QVERIFY(writeFile(file));
        run(Favorites::load());
        QVERIFY(Favorites::isFav("live", "42"));
        QVERIFY(!Favorites::isFav("movie", "42"));
        const auto live = Favorites::byKind("live");
        QCOMPARE(live.size(), 1);
        // A null name is read as the text "null", just as the number 42 becomes the text "42"; the
        // next save writes both as strings.
        QCOMPARE(live[0].name, QString("null"));
        // An unknown member survives the next save, in its place.
        run(Favorites::toggle(item("movie", "1", "Filme")));
        // Compared byte for byte, so the order of members matters too. The loaded entry gains no
        // icon or url, while the toggled one is written with all five members.
        const QByteArray expected =
            "[{\"kind\":\"live\",\"id\":\"42\",\"name\":\"null\",\"extra\":\"kept\"},"
            "{\"kind\":\"movie\",\"id\":\"1\",\"name\":\"Filme\",\"icon\":\"\",\"url\":\"https://x/1\"}]";
        QCOMPARE(fileContent(), expected);
    }

    // The first load finds no file, and even that counts as loaded: the file written afterwards is
    // not read, and the list stays empty.
    void loadRunsOnce() {
        run(Favorites::load());
        const QByteArray file = "[{\"kind\":\"live\",\"id\":\"1\"}]";
        QVERIFY(writeFile(file));
        run(Favorites::load());
        QCOMPARE(Favorites::entries().size(), 0);
    }

    void toggleTwiceRestores() {
        run(Favorites::load());
        const XtItem ch = item("live", "7", "Canal 7", QString("https://x/logo.png"));
        run(Favorites::toggle(ch));
        QVERIFY(Favorites::isFav("live", "7"));
        const QByteArray expected = "[{\"kind\":\"live\",\"id\":\"7\",\"name\":\"Canal "
                                    "7\",\"icon\":\"https://x/logo.png\",\"url\":\"https://x/7\"}]";
        QCOMPARE(fileContent(), expected);
        run(Favorites::toggle(ch));
        QVERIFY(!Favorites::isFav("live", "7"));
        // Removing the last entry leaves an empty array in the file; the file itself is not
        // deleted.
        QCOMPARE(fileContent(), QByteArray("[]"));
    }

    // An object at the root loads as an empty list, and the next toggle overwrites it with an
    // array.
    void objectFileIsReplacedByArray() {
        const QByteArray file = "{\"not\":\"a list\"}";
        QVERIFY(writeFile(file));
        run(Favorites::load());
        run(Favorites::toggle(item("series", "3", "Série")));
        QVERIFY(fileContent().startsWith("[{\"kind\":\"series\""));
    }

    void byKindKeepsOrderAndSeparatesKinds() {
        run(Favorites::load());
        run(Favorites::toggle(item("live", "5", "B")));
        run(Favorites::toggle(item("movie", "5", "Filme"))); // same id, other kind: separate
        run(Favorites::toggle(item("live", "2", "A")));
        QVERIFY(Favorites::isFav("live", "5"));
        QVERIFY(Favorites::isFav("movie", "5"));
        const auto live = Favorites::byKind("live");
        QCOMPARE(live.size(), 2);
        // The order is that in which the entries were added, not that of the ids, so 5 comes
        // before 2.
        QCOMPARE(live[0].id, QString("5"));
        QCOMPARE(live[1].id, QString("2"));
        for (const XtItem& it : live) {
            QCOMPARE(it.kind, QString("live"));
            QCOMPARE(it.added, 0);
            QCOMPARE(it.tvArchive, false);
            QVERIFY(!it.icon.has_value()); // stored with an empty icon, comes back without one
        }
    }
};

QTEST_GUILESS_MAIN(TestFavorites)
#include "test_favorites.moc"
