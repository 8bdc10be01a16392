// Every text of the QML module is plain: a bare Text or Label would let Qt guess rich text from
// a '<' in a channel or team name, style it, and fetch any image address it names. The screens
// use LiteralText and LiteralLabel instead; this reads the module's sources and names each line that
// brings back a bare one or asks for a rich format.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The two wrappers are the only files that may declare the bare types they wrap.
const QStringList wrappers{QStringLiteral("LiteralText.qml"), QStringLiteral("LiteralLabel.qml")};

// The reason a line of QML shows text that is not plain, or "" when it does not.
QString fault(QString line, bool wrapper) {
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    if (comment >= 0) line.truncate(comment);
    static const QRegularExpression bare(QStringLiteral(R"((?:^|[^\w.])(Text|Label)\s*\{)"));
    static const QRegularExpression rich(
        QStringLiteral(R"(textFormat\s*:\s*Text\.(RichText|StyledText|AutoText|MarkdownText)\b)"));
    if (const auto m = rich.match(line); m.hasMatch()) return QStringLiteral("Text.") + m.captured(1);
    if (const auto m = bare.match(line); m.hasMatch() && !wrapper)
        return QStringLiteral("a bare ") + m.captured(1) + QStringLiteral(" (use Literal") + m.captured(1) +
               QStringLiteral(")");
    return {};
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
  private slots:
    // The scanner itself, so the check on the real files cannot pass by matching nothing.
    void scanner_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("wrapper");
        QTest::addColumn<bool>("faulty");
        QTest::newRow("bare Text") << "        Text {" << false << true;
        QTest::newRow("bare Label") << "Label {" << false << true;
        QTest::newRow("content item") << "    contentItem: Text {" << false << true;
        QTest::newRow("one line") << "    Text { text: name }" << false << true;
        QTest::newRow("no space") << "Text{" << false << true;
        QTest::newRow("rich") << "    textFormat: Text.RichText" << false << true;
        QTest::newRow("styled") << "textFormat:Text.StyledText" << false << true;
        QTest::newRow("auto") << "    textFormat: Text.AutoText" << false << true;
        QTest::newRow("rich in a wrapper") << "    textFormat: Text.RichText" << true << true;
        QTest::newRow("LiteralText") << "        LiteralText {" << false << false;
        QTest::newRow("LiteralLabel") << "        LiteralLabel {" << false << false;
        QTest::newRow("plain format") << "    textFormat: Text.PlainText" << false << false;
        QTest::newRow("enum use") << "    horizontalAlignment: Text.AlignHCenter" << false << false;
        QTest::newRow("other type") << "    TextField {" << false << false;
        QTest::newRow("comment") << "    x: 1 // a Text { here" << false << false;
        QTest::newRow("wrapper root") << "Text {" << true << false;
    }
    void scanner() {
        QFETCH(QString, line);
        QFETCH(bool, wrapper);
        QFETCH(bool, faulty);
        QCOMPARE(!fault(line, wrapper).isEmpty(), faulty);
    }

    void moduleIsPlain() {
        QStringList faults;
        int files = 0;
        QDirIterator it(QDir::cleanPath(QStringLiteral(TELUMA_QML_DIR)), {QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
            ++files;
            const bool wrapper = wrappers.contains(it.fileName());
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (const QString why = fault(lines[i], wrapper); !why.isEmpty())
                    faults << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(why);
        }
        QVERIFY2(files > 20, "the module's QML folder was not found");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "test_plain_text.moc"
