/*
 * Reads the program's arguments into a CommandLineRequest, and words the messages shown when no
 * display is set or a display cannot be reached. parseCommandLine registers the program's own
 * options together with Qt's, so that Qt's are not rejected. It parses once and then decides in a
 * fixed priority: help, version, a parse error, too many files, and finally a run request. Every
 * error goes through failure, which adds the program prefix, a pointer to --help and exit code 2.
 * The display messages read the environment only through the function the caller passes.
 */
#include "app/CommandLine.h"

#include "app/AppIdentity.h"
#include "app/TForm1.h"

#include <QCommandLineParser>

namespace {

// Options that QGuiApplication and QApplication read themselves; they must not count as
// unknown here. Those with a value take the next argument.
const char* const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                          "qwindowicon", "icon", "style", "stylesheet", "session",
                                          "display", "name", "qmljsdebugger"};
// Qt's flags without a value, registered so they parse as known options.
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Printed unchanged for -h or --help. It holds UTF-8 text (German quotes and umlauts), which is
// why it is decoded with fromUtf8.
const char* const HelpText =
    "Aufruf: tintaro [Optionen] [DATEI.rgb]\n"
    "Steuert RGB-LED-Module per Infrarot über den USB-Sender „RU5-Dadezuviriz“.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help     zeigt diese Hilfe und endet\n"
    "  -v, --version  zeigt die Versionsnummer und endet\n"
    "  --virtuell     sendet an nachgebildete Module statt an den USB-Sender\n"
    "  dazu die Optionen von Qt wie -platform NAME und -style NAME\n"
    "\n"
    "Argument:\n"
    "  DATEI.rgb      RGB-Sequenz, die beim Start geladen wird, wie mit\n"
    "                 „Datei → RGB-Sequenz laden“\n";

CommandLineRequest failure(const QString& message)
{
    CommandLineRequest r;
    r.action = CommandLineRequest::Error;
    r.text = QStringLiteral("tintaro: ") + message + QStringLiteral("\n„tintaro --help“ zeigt die Optionen.\n");
    // Exit code 2 sets usage errors apart from the 0 of help and version.
    r.exitCode = 2;
    return r;
}

// The argument as the user wrote it for an option name the parser did not know.
QString writtenOption(const QStringList& arguments, const QString& name)
{
    // unknownOptionNames gives the name without dashes or value. The arguments are therefore
    // searched for one whose dashes and "=value" strip down to that name, so for "foo", "--foo=3"
    // is reported as "--foo". When nothing matches, the bare name is returned.
    for (const QString& a : arguments.mid(1)) {
        QString bare = a.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        // Only arguments that start with '-' count, so a file named like the option is not taken
        // for it.
        if (a.startsWith(QLatin1Char('-')) && bare == name)
            return a.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

} // namespace

CommandLineRequest parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // ParseAsLongOptions reads "-platform" as one option named platform, the way Qt writes its own
    // options, instead of as a cluster of single letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption virtualTransmitter(QStringLiteral("virtuell"));
    parser.addOption(virtualTransmitter);
    // The value name makes each of these take the following argument, so "-style Fusion" does not
    // leave "Fusion" behind as a file.
    for (const char* name : QtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : QtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // The result is kept rather than checked at once, because help and version below take
    // precedence over a failed parse.
    const bool parsed = parser.parse(arguments);
    // Help and version win wherever they stand, even beside a mistake.
    if (parser.isSet(help))
        return {CommandLineRequest::Help, {}, QString::fromUtf8(HelpText), 0};
    if (parser.isSet(version))
        return {CommandLineRequest::Version, {}, QStringLiteral("tintaro ") + ApplicationVersion + QLatin1Char('\n'), 0};
    if (!parsed) {
        // An unknown option is reported as the user wrote it. Any other parse failure, such as a
        // value option at the end with no value, falls back to the parser's own error text.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(QStringLiteral("unbekannte Option „%1“").arg(writtenOption(arguments, unknown.first())));
        return failure(QStringLiteral("Befehlszeile nicht verstanden (%1)").arg(parser.errorText()));
    }
    const QStringList files = parser.positionalArguments();
    // More than one positional argument is refused; two file names report "nicht 2".
    if (files.size() > 1)
        return failure(QStringLiteral("nur eine Datei kann geladen werden, nicht %1").arg(files.size()));
    // A default request is Run with exit code 0, so only the transmitter choice and the optional
    // file are filled in.
    CommandLineRequest run;
    run.virtualTransmitter = parser.isSet(virtualTransmitter);
    if (!files.isEmpty())
        run.file = files.first();
    return run;
}

QString missingDisplayMessage(const QStringList& arguments, const std::function<QString(const char*)>& environment)
{
    // An explicit -platform or --platform, with or without "=value", means the user chose a
    // platform, so no message is needed.
    for (const QString& a : arguments.mid(1))
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform") || a.startsWith(QLatin1String("-platform=")) ||
            a.startsWith(QLatin1String("--platform=")))
            return {};
    // Any one of these variables being non-empty counts as a display. The message is returned only
    // when all three are empty.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!environment(name).isEmpty())
            return {};
    return QStringLiteral("tintaro: keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt); "
                          "das Fenster braucht eine grafische Sitzung. Ohne Anzeige sendet „tintaro-send“.\n");
}

QString unreachableDisplayMessage(const std::function<QString(const char*)>& environment)
{
    QStringList named;
    // Each set variable is listed as NAME=value, in the order DISPLAY, WAYLAND_DISPLAY,
    // QT_QPA_PLATFORM. When none is set, the parenthesis says so instead.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const QString value = environment(name); !value.isEmpty())
            named << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    return QStringLiteral("tintaro: die Anzeige ist nicht erreichbar (%1); das Fenster braucht eine laufende "
                          "grafische Sitzung. Ohne Anzeige sendet „tintaro-send“.\n")
        .arg(named.isEmpty() ? QStringLiteral("keine Anzeige gesetzt") : named.join(QStringLiteral(", ")));
}

void loadStartFile(TForm1& window, const QString& path)
{
    // Goes straight to the window's own loader, so the start file gets the same handling as a file
    // chosen from the menu.
    window.loadSequenceFile(path);
}
