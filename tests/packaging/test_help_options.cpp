// Each program's --help and its man page name the same options: the help is run as the
// program itself, the man page is read from its source.
#include "tests/support/ProgramRun.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Every option word in a piece of text: "-h", "--config", and "--" standing alone.
QSet<QString> optionWords(const QString& text)
{
    static const QRegularExpression Word(QStringLiteral("(?:^|[\\s,\"|\\[])(--?[A-Za-z][A-Za-z0-9-]*|--)(?=$|[\\s,\"|\\]])"));
    QSet<QString> words;
    for (auto it = Word.globalMatch(text); it.hasNext();)
        words << it.next().captured(1);
    return words;
}

// The help's option section: the lines from one starting with "Optionen" to the next blank
// line; of each, the part before the description (two or more blanks) when it starts with "-".
QSet<QString> helpOptions(const QString& help)
{
    QSet<QString> options;
    bool inSection = false;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Optionen"))) {
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        if (line.trimmed().isEmpty())
            break;
        const QString entry = line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}"))).first();
        if (entry.startsWith(QLatin1Char('-')))
            options += optionWords(entry);
    }
    return options;
}

// The man page's section OPTIONEN: the tag line after each ".TP", with roff's escapes undone.
QSet<QString> manOptions(const QString& page)
{
    QSet<QString> options;
    const QStringList lines = page.split(QLatin1Char('\n'));
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QStringLiteral(".SH"))) {
            inSection = lines[i] == QStringLiteral(".SH OPTIONEN");
            continue;
        }
        if (!inSection || lines[i] != QStringLiteral(".TP") || i + 1 >= lines.size())
            continue;
        QString tag = lines[i + 1];
        tag.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
        tag.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        tag.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+ ")));
        options += optionWords(tag);
    }
    return options;
}

} // namespace

class TestHelpOptions : public QObject {
    Q_OBJECT
private slots:
    void helpAndManPageNameTheSameOptions_data();
    void helpAndManPageNameTheSameOptions();
};

void TestHelpOptions::helpAndManPageNameTheSameOptions_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("manPage");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("tintaro") << QStringLiteral(TINTARO_GUI_BINARY) << QStringLiteral("tintaro.1")
                             << QStringList{"-h", "--help", "-v", "--version", "--virtuell"};
    QTest::newRow("tintaro-send") << QStringLiteral(TINTARO_SEND_BINARY) << QStringLiteral("tintaro-send.1")
                                  << QStringList{"--module", "--repeat", "--delay", "--device", "--toggle", "--quiet",
                                                 "--wait", "--virtual", "--help", "-h", "--version", "--"};
    QTest::newRow("tintaro-bridge") << QStringLiteral(TINTARO_BRIDGE_BINARY) << QStringLiteral("tintaro-bridge.1")
                                    << QStringList{"-h", "--help", "-v", "--version", "--config", "--broker", "--node",
                                                   "--device", "--check", "--verbose", "--virtual"};
}

void TestHelpOptions::helpAndManPageNameTheSameOptions()
{
    QFETCH(QString, program);
    QFETCH(QString, manPage);
    QFETCH(QStringList, expected);

    const ProgramRun run = runProgram(program, {QStringLiteral("--help")}, 10000);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QString());
    // German like the rest of the program: none of Qt's English headings.
    for (const char* english : {"Usage:", "Options:", "Displays", "Arguments:"})
        QVERIFY2(!run.out.contains(QLatin1String(english)), qPrintable(run.out));

    QFile file(QStringLiteral(TINTARO_PACKAGING_DIR "/") + manPage);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());

    const QSet<QString> want(expected.cbegin(), expected.cend());
    QCOMPARE(helpOptions(run.out), want);
    QCOMPARE(manOptions(page), want);
}

TINTARO_REGISTER_TEST(TestHelpOptions);
#include "test_help_options.moc"
