// The command line of tintaro-send: every range and usage error ends with exit 2, names the
// value and sends nothing; --help and --version.
#include "Arguments.h"
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QTest>

class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    void usageErrors_data();
    void usageErrors();
    void versionLine();
    void helpOrFileNamedLikeIt_data();
    void helpOrFileNamedLikeIt();
    void helpShowsEveryCommandWithAnExample_data();
    void helpShowsEveryCommandWithAnExample();
    void exitCodeOfEachEnd_data();
    void exitCodeOfEachEnd();
};

// Each row gives the arguments and the text expected after "tintaro-send: ". Every row must end in
// exit 2 with nothing sent.
void TestCliArguments::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const auto row = [](const char* name, QStringList args, const char* message) {
        QTest::newRow(name) << args << QString::fromUtf8(message);
    };
    row("no command", {}, "kein Befehl angegeben");
    row("only options", {"--module", "1"}, "kein Befehl angegeben");
    row("unknown command", {"blink"}, "unbekannter Befehl „blink“");
    // An unknown option is reported before the rc5 arguments are looked at, although they are
    // valid here.
    row("unknown option", {"--foo", "rc5", "0", "1"}, "unbekannte Option „--foo“");
    row("short option", {"-m", "1", "reset"}, "unbekannte Option „-m“");
    row("module 7", {"--module", "7", "reset"}, "--module: „7“ ist weder 0..6 noch alle");
    row("module -1", {"--module", "-1", "reset"}, "--module: „-1“ ist weder 0..6 noch alle");
    // Only the German word "alle" names every module, so the English "all" is rejected like a
    // number out of range.
    row("module word", {"--module=all", "reset"}, "--module: „all“ ist weder 0..6 noch alle");
    row("module without value", {"--module"}, "--module braucht einen Wert");
    row("repeat 0", {"--repeat", "0", "reset"}, "--repeat: „0“ liegt nicht in 1..10");
    row("repeat 11", {"--repeat", "11", "reset"}, "--repeat: „11“ liegt nicht in 1..10");
    row("delay -1", {"--delay", "-1", "reset"}, "--delay: „-1“ liegt nicht in 0..100");
    row("delay 101", {"--delay=101", "reset"}, "--delay: „101“ liegt nicht in 0..100");
    row("toggle 2", {"--toggle", "2", "rc5", "0", "0"}, "--toggle: „2“ liegt nicht in 0..1");
    row("quiet with value", {"--quiet=1", "reset"}, "--quiet hat keinen Wert");
    row("device empty", {"--device=", "reset"}, "--device braucht einen Pfad");
    row("rc5 address 32", {"rc5", "32", "0"}, "ADRESSE: „32“ liegt nicht in 0..31");
    row("rc5 address word", {"rc5", "x", "0"}, "ADRESSE: „x“ liegt nicht in 0..31");
    row("rc5 command 64", {"rc5", "0", "64"}, "BEFEHL: „64“ liegt nicht in 0..63");
    row("rc5 command -1", {"rc5", "0", "-1"}, "BEFEHL: „-1“ liegt nicht in 0..63");
    row("rc5 too few", {"rc5", "0"}, "zu wenige Argumente; Aufruf: rc5 ADRESSE BEFEHL");
    row("rc5 too many", {"rc5", "0", "1", "2"}, "überzähliges Argument „2“; Aufruf: rc5 ADRESSE BEFEHL");
    row("frame channel 4", {"frame", "4", "0"}, "KANAL: „4“ liegt nicht in 0..3");
    row("frame data 256", {"frame", "0", "256"}, "DATEN: „256“ liegt nicht in 0..255");
    row("frame too few", {"frame"}, "zu wenige Argumente; Aufruf: frame KANAL DATEN");
    row("rgb red 256", {"rgb", "256", "0", "0"}, "ROT: „256“ liegt nicht in 0..255");
    row("rgb green -1", {"rgb", "0", "-1", "0"}, "GRÜN: „-1“ liegt nicht in 0..255");
    row("rgb blue 300", {"rgb", "0", "0", "300"}, "BLAU: „300“ liegt nicht in 0..255");
    row("rgb too few", {"rgb", "0", "0"}, "zu wenige Argumente; Aufruf: rgb ROT GRÜN BLAU");
    row("mode 10", {"mode", "10"}, "N: „10“ liegt nicht in 0..9");
    row("mode misspelt store", {"mode", "1", "--stor"}, "unbekannte Option „--stor“");
    // --store belongs to mode alone; on any other command it is an unknown option.
    row("store on reset", {"reset", "--store"}, "unbekannte Option „--store“");
    row("store with value", {"mode", "1", "--store=1"}, "unbekannte Option „--store=1“");
    row("unknown upload option with value", {"upload", "a.rgb", "--slot", "1", "--slto=2"},
        "unbekannte Option „--slto=2“");
    row("reset with argument", {"reset", "1"}, "überzähliges Argument „1“; Aufruf: reset");
    row("list with argument", {"list", "all"}, "überzähliges Argument „all“; Aufruf: list");
    // Global options are accepted only before the command, so --module after reset is an error of
    // its own.
    row("global option after command", {"reset", "--module", "1"},
        "die Option --module muss vor dem Befehl stehen");
    row("upload without slot", {"upload", "a.rgb"}, "upload: --slot fehlt");
    row("upload without file", {"upload", "--slot", "1"},
        "zu wenige Argumente; Aufruf: upload DATEI --slot S [--follow …] [--percent R,G,B] [--then …]");
    row("slot 0", {"upload", "a.rgb", "--slot", "0"}, "--slot: „0“ liegt nicht in 1..9");
    row("slot 10", {"upload", "a.rgb", "--slot=10"}, "--slot: „10“ liegt nicht in 1..9");
    row("slot without value", {"upload", "a.rgb", "--slot"}, "--slot braucht einen Wert");
    row("follow 0", {"upload", "a.rgb", "--slot", "1", "--follow", "0"},
        "--follow: „0“ ist weder keine, farbe noch 1..9");
    row("follow 10", {"upload", "a.rgb", "--slot", "1", "--follow", "10"},
        "--follow: „10“ ist weder keine, farbe noch 1..9");
    row("percent two values", {"upload", "a.rgb", "--slot", "1", "--percent", "1,2"},
        "--percent: „1,2“ sind nicht drei Werte R,G,B");
    row("percent red 101", {"upload", "a.rgb", "--slot", "1", "--percent", "101,0,0"},
        "--percent Rot: „101“ liegt nicht in 0..100");
    row("percent blue -1", {"upload", "a.rgb", "--slot", "1", "--percent", "0,0,-1"},
        "--percent Blau: „-1“ liegt nicht in 0..100");
    row("then unknown", {"upload", "a.rgb", "--slot", "1", "--then", "jetzt"},
        "--then: „jetzt“ ist weder speichern, abspielen noch abbruch");
}

// A transmitter is plugged so that exit 2 can only come from the parser and not from a missing
// device. The toggle file must not exist afterwards, so usage errors end before that file is
// opened or created.
void TestCliArguments::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliRig rig;
    rig.fake.plugTransmitter();
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("tintaro-send: %1\n„tintaro-send --help“ zeigt die Befehle.\n").arg(message));
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.reports(), QStringList());
    QVERIFY(!QFile::exists(rig.toggleFile));
}

// --version also wins after a global option. No transmitter is plugged, so the version line needs
// no device.
void TestCliArguments::versionLine()
{
    CliRig rig;
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"--module", "1", "--version"}}) {
        const CliRun r = rig.run(args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("tintaro-send 4.1\n"));
        QCOMPARE(r.err, QString());
    }
}

// "--" ends the options, and after the command a lone "-h" is an argument (a file of that name);
// --help before "--" and -h before the command still show the help.
void TestCliArguments::helpOrFileNamedLikeIt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");  // empty: the help is shown
    // A "-h" before the command shows the help, alone or among the global options.
    QTest::newRow("-h alone") << QStringList{"-h"} << QString();
    QTest::newRow("-h among the options") << QStringList{"--module", "1", "-h", "reset"} << QString();
    QTest::newRow("--help after the command") << QStringList{"upload", "x.rgb", "--help"} << QString();
    // After the command a lone "-h" is a file name, so the upload reads a file named "-h".
    QTest::newRow("-h after the command") << QStringList{"upload", "-h", "--slot", "1"} << QStringLiteral("-h");
    // "--" ends the options, so the following "--help" is the file name.
    QTest::newRow("--help after --") << QStringList{"upload", "--slot", "1", "--", "--help"} << QStringLiteral("--help");
    QTest::newRow("-- before the command") << QStringList{"--repeat", "1", "--", "upload", "-h", "--slot", "1"}
                                           << QStringLiteral("-h");
}

// The working folder is switched to the rig's folder so that relative names such as "-h" resolve
// there. It is restored right after the run, before any check can return early and leave it
// changed.
void TestCliArguments::helpOrFileNamedLikeIt()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(rig.dir.path()));
    if (!file.isEmpty())
        rig.writeFile(file, "[Sequenz]\nTS0=0\nTS1=65536\n");
    const CliRun r = rig.run(args);
    QDir::setCurrent(before);
    QCOMPARE(r.code, 0);
    if (file.isEmpty()) {
        QVERIFY(r.out.startsWith(QStringLiteral("Aufruf: tintaro-send")));
        // Showing the help sends nothing.
        QCOMPARE(rig.fake.attempts, 0);
        return;
    }
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(QStringLiteral("CRC=0x")), qPrintable(r.out));
    QVERIFY(rig.fake.attempts > 0);
}

void TestCliArguments::helpShowsEveryCommandWithAnExample_data()
{
    QTest::addColumn<QString>("command");
    for (const char* c : {"list", "rc5", "frame", "rgb", "mode", "reset", "upload"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// Exactly one help line must describe the command: two spaces, the command, then a space or the
// end of the line. Exactly one "Beispiel:" line must use it.
void TestCliArguments::helpShowsEveryCommandWithAnExample()
{
    QFETCH(QString, command);
    CliRig rig;
    const CliRun r = rig.run({"--help"});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(u'\n');
    const auto described = std::count_if(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith(QStringLiteral("  ") + command + u' ') || l == QStringLiteral("  ") + command;
    });
    QCOMPARE(described, 1);
    const auto examples = std::count_if(lines.begin(), lines.end(), [&](const QString& l) {
        const QString t = l.trimmed();
        if (!t.startsWith(QStringLiteral("Beispiel: tintaro-send ")))
            return false;
        // The command is the first word that is neither an option nor an option's value.
        const QStringList words = t.mid(int(qstrlen("Beispiel: tintaro-send "))).split(u' ');
        // An option skips itself and its value. Worked example: "--module 2 rgb 255 0 0" gives
        // words[0] "--module", i becomes 1, the loop moves it to 2, and words[2] "rgb" is the
        // command.
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (words[i].startsWith(QLatin1String("--"))) {
                ++i;
                continue;
            }
            return words[i] == command;
        }
        return false;
    });
    QCOMPARE(examples, 1);
}

void TestCliArguments::exitCodeOfEachEnd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("ok") << int(cli::EndKind::Ok) << 0;
    QTest::newRow("failed") << int(cli::EndKind::Failed) << 1;
    QTest::newRow("usage") << int(cli::EndKind::Usage) << 2;
    QTest::newRow("no transmitter") << int(cli::EndKind::NoTransmitter) << 3;
    QTest::newRow("busy") << int(cli::EndKind::Busy) << 4;
}

// Each end kind maps to its own exit code: Ok 0, Failed 1, Usage 2, NoTransmitter 3, Busy 4.
void TestCliArguments::exitCodeOfEachEnd()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QCOMPARE(cli::exitCode(cli::EndKind(kind)), code);
}

TINTARO_REGISTER_TEST(TestCliArguments);
#include "test_arguments.moc"
