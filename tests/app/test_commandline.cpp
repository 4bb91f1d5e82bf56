// The window's command line: read before the application object exists, and the start file
// loaded as the menu's load would.
#include "app/CommandLine.h"
#include "app/SequenceFileCommands.h"
#include "sequence/SequenceGridModel.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLineRequest::Action;

// Each test slot builds its own objects, so no state carries from one slot to the next; the
// `_data` slots feed rows into the slot of the same name.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void helpAndVersionTexts();
    void missingDisplay_data();
    void missingDisplay();
    void startFileLoadsAsTheMenuDoes_data();
    void startFileLoadsAsTheMenuDoes();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");   // part of the text for Error

    // `parse()` puts the program name in front of every row's list, so these rows hold only the
    // arguments after it.
    QTest::newRow("nothing") << QStringList{} << int(Action::Run) << 0 << QString() << QString();
    QTest::newRow("file") << QStringList{"farben.rgb"} << int(Action::Run) << 0 << "farben.rgb" << QString();
    // "--" ends the options, so "-bunt.rgb" is taken as the file name even though it starts with a
    // dash.
    QTest::newRow("file after --") << QStringList{"--", "-bunt.rgb"} << int(Action::Run) << 0 << "-bunt.rgb"
                                   << QString();
    // Qt's own options are let through with their values, and "-reverse" is let through on its
    // own; "a.rgb" is the only file left over.
    QTest::newRow("Qt options pass") << QStringList{"-platform", "offscreen", "-style", "fusion", "a.rgb", "-reverse"}
                                     << int(Action::Run) << 0 << "a.rgb" << QString();
    QTest::newRow("--help") << QStringList{"--help"} << int(Action::Help) << 0 << QString() << QString();
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help) << 0 << QString() << QString();
    // A help request still wins when another argument is unknown, so the result is Help with exit
    // code 0 and not an Error.
    QTest::newRow("help beside a mistake") << QStringList{"--bunt", "--help"} << int(Action::Help) << 0 << QString()
                                           << QString();
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::Version) << 0 << QString() << QString();
    // A version request wins over the file given with it, so no file is reported in this row.
    QTest::newRow("-v") << QStringList{"-v", "a.rgb"} << int(Action::Version) << 0 << QString() << QString();
    QTest::newRow("unknown long") << QStringList{"--bunt"} << int(Action::Error) << 2 << QString()
                                  << QStringLiteral("tintaro: unbekannte Option „--bunt“\n");
    QTest::newRow("unknown short") << QStringList{"a.rgb", "-x"} << int(Action::Error) << 2 << QString()
                                   << QStringLiteral("tintaro: unbekannte Option „-x“\n");
    // Only the part before "=" is quoted in the message, so "rot" does not appear in it.
    QTest::newRow("unknown with value") << QStringList{"--farbe=rot"} << int(Action::Error) << 2 << QString()
                                        << QStringLiteral("tintaro: unbekannte Option „--farbe“\n");
    // Only one file is accepted; the message names how many were given, here 2.
    QTest::newRow("two files") << QStringList{"a.rgb", "b.rgb"} << int(Action::Error) << 2 << QString()
                               << QStringLiteral("tintaro: nur eine Datei kann geladen werden, nicht 2\n");
    // This message has no trailing newline because only its start is compared; the rest of the
    // text is Qt's own parser's wording.
    QTest::newRow("Qt option without value") << QStringList{"-platform"} << int(Action::Error) << 2 << QString()
                                             << QStringLiteral("tintaro: Befehlszeile nicht verstanden");
}

// Compares action, exit code and file for every row, and for Error rows also checks the start of
// the text and the shared closing hint.
void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The leading "tintaro" takes the place of the program name that the first argument always
    // carries.
    const CommandLineRequest r = parseCommandLine(QStringList{QStringLiteral("tintaro")} + args);
    QCOMPARE(int(r.action), action);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.file, file);
    if (action == Action::Error) {
        // `startsWith` lets a row give just the first line; on failure the whole text is printed.
        QVERIFY2(r.text.startsWith(message), qPrintable(r.text));
        // Every error text, whatever its first line, ends with the same hint that points to
        // "--help".
        QVERIFY(r.text.endsWith(QStringLiteral("„tintaro --help“ zeigt die Optionen.\n")));
    }
}

void TestCommandLine::helpAndVersionTexts()
{
    // The version text is compared whole, trailing newline included.
    QCOMPARE(parseCommandLine({"tintaro", "--version"}).text, QStringLiteral("tintaro 4.1\n"));
    const QString help = parseCommandLine({"tintaro", "--help"}).text;
    QVERIFY(help.startsWith(QStringLiteral("Aufruf: tintaro [Optionen] [DATEI.rgb]\n")));
    // Each option is checked with its leading two spaces and one trailing space, so it must stand
    // at the start of a line in the option column with its description after it.
    for (const char* line : {"  -h, --help ", "  -v, --version ", "  DATEI.rgb "})
        QVERIFY2(help.contains(QString::fromUtf8(line)), line);
}

// Without any display Qt would abort; the program says why and ends with 1 instead.
void TestCommandLine::missingDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("environment");  // NAME=value
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing set") << QStringList{"tintaro"} << QStringList{} << true;
    // An empty DISPLAY counts as unset, and a file name on the command line does not change the
    // refusal.
    QTest::newRow("empty DISPLAY") << QStringList{"tintaro", "a.rgb"} << QStringList{"DISPLAY="} << true;
    QTest::newRow("X11") << QStringList{"tintaro"} << QStringList{"DISPLAY=:0"} << false;
    QTest::newRow("Wayland") << QStringList{"tintaro"} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("platform chosen") << QStringList{"tintaro"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    // A platform chosen on the command line lets the window start even with no display variable
    // set, whether it is written as a separate argument or with "=".
    QTest::newRow("-platform") << QStringList{"tintaro", "-platform", "offscreen"} << QStringList{} << false;
    QTest::newRow("--platform=") << QStringList{"tintaro", "--platform=vnc"} << QStringList{} << false;
}

void TestCommandLine::missingDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(bool, refused);
    // The lookup answers from the row's "NAME=value" list: `section(…, 1)` returns everything
    // after the first '=', and a name that is not listed yields an empty string, so "DISPLAY=" and
    // no DISPLAY at all give the same answer.
    const QString message = missingDisplayMessage(args, [&](const char* name) {
        for (const QString& entry : environment)
            if (entry.section(QLatin1Char('='), 0, 0) == QLatin1String(name))
                return entry.section(QLatin1Char('='), 1);
        return QString();
    });
    // An accepted start is reported as an empty message; any text means the program refuses to
    // start.
    if (!refused) {
        QCOMPARE(message, QString());
        return;
    }
    QCOMPARE(message, QStringLiteral("tintaro: keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt); "
                                     "das Fenster braucht eine grafische Sitzung. Ohne Anzeige sendet „tintaro-send“.\n"));
}

// The same file once through the menu (its dialog answered by the script) and once as the
// start file: caption, variant, grid and messages must agree.
void TestCommandLine::startFileLoadsAsTheMenuDoes_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no file at all
    QTest::addColumn<int>("messages");         // at least this many shown, either way

    QTest::newRow("times out of order, ATtiny45")
        << QByteArray("[Header]\r\nModul=1\r\nSpeed=20\r\n[Sequenz]\r\nTS0=0\r\nR0=300\r\nTS1=50\r\nTS2=40\r\n")
        << 2;
    QTest::newRow("missing file") << QByteArray() << 1;
}

void TestCommandLine::startFileLoadsAsTheMenuDoes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, messages);
    // The temporary directory and the file in it are removed when `dir` goes out of scope at the
    // end of the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.rgb"));
    // With empty content no file is written, so both ways of loading meet a missing file.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    FormRig menu;
    // The queued answer is handed to the open dialog that the menu action asks for, so the menu
    // loads the same path without any real dialog.
    menu.prompts.openAnswers << path;
    menu.find<QAction>("RGBSequenzladen1")->trigger();
    // A second, fresh window loads the file without the menu, so that the two results can be
    // compared field by field.
    FormRig start;
    loadStartFile(*start.form, path);

    // Caption, messages, variant, step count and every cell must match between the two windows,
    // for both the present and the missing file.
    QCOMPARE(start.form->windowTitle(), menu.form->windowTitle());
    QCOMPARE(start.prompts.errors, menu.prompts.errors);
    QCOMPARE(start.prompts.exceptions, menu.prompts.exceptions);
    QVERIFY(start.prompts.errors.size() + start.prompts.exceptions.size() >= messages);
    QCOMPARE(start.find<QRadioButton>("RB_ATtiny45")->isChecked(), menu.find<QRadioButton>("RB_ATtiny45")->isChecked());
    QCOMPARE(start.state->document.maxSteps(), menu.state->document.maxSteps());
    // Rows 1 to 37 and columns 1 to 5 are compared cell by cell.
    for (int row = 1; row <= 37; ++row)
        for (int column = 1; column <= 5; ++column)
            QCOMPARE(start.state->document.grid().cell(column, row), menu.state->document.grid().cell(column, row));
    if (!content.isEmpty()) {
        // The caption ends with three spaces and the file name in brackets; the directory part of
        // the path is not shown.
        QVERIFY(start.form->windowTitle().endsWith(QStringLiteral("   [start.rgb]")));
        QVERIFY(start.find<QRadioButton>("RB_ATtiny45")->isChecked());
    }
}

// Registers the class with the shared test runner, which creates and runs it.
TINTARO_REGISTER_TEST(TestCommandLine);
#include "test_commandline.moc"
