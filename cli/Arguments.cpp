/*
 * Parses the argument list of tintaro-send into cli::Options in several passes. First the words
 * before a "--" are scanned for help and version. Then global options are read up to the first
 * word that does not start with a dash, and that word is looked up as a command in the Commands
 * table. The remaining words are split into the command's own options and its positional
 * arguments; the count is checked against the table before the positionals are converted with
 * their ranges. Every step reports its first usage error through a shared QString, which
 * parseArguments turns into a Failure; exitCode and the help and version texts are here too.
 */
#include "Arguments.h"

#include "base/Version.h"
#include "sequence/DecimalText.h"
#include "sequence/HeaderValues.h"

namespace cli {

namespace {

constexpr const char* Version = TINTARO_VERSION;

// These names are accepted only before the command. readCommandOption uses the list to tell a user
// to move such an option, and leadingShortHelp uses it to skip an option's separate value.
const QStringList GlobalOptions = {QStringLiteral("--module"), QStringLiteral("--repeat"),
                                   QStringLiteral("--delay"),  QStringLiteral("--device"),
                                   QStringLiteral("--toggle"), QStringLiteral("--quiet"),
                                   QStringLiteral("--wait"),   QStringLiteral("--virtual")};

// One entry per command: its exact positional count is checked in readArguments, and its usage
// text goes into the error for a wrong count.
struct CommandShape {
    const char* name;
    Command command;
    int arguments;          // positional arguments after the name
    const char* usage;      // for a wrong number of arguments
};

constexpr CommandShape Commands[] = {
    {"list", Command::List, 0, "list"},
    {"rc5", Command::Rc5, 2, "rc5 ADRESSE BEFEHL"},
    {"frame", Command::Frame, 2, "frame KANAL DATEN"},
    {"rgb", Command::Rgb, 3, "rgb ROT GRÜN BLAU"},
    {"mode", Command::Mode, 1, "mode N [--store]"},
    {"reset", Command::Reset, 0, "reset"},
    {"upload", Command::Upload, 1, "upload DATEI --slot S [--follow …] [--percent R,G,B] [--then …]"},
};

// Reads one command-line value: --name VALUE or --name=VALUE.
class Reader {
public:
    // Holds a reference to the list, so the list must outlive the Reader; m_pos only moves
    // forward. peek and next must not be called when atEnd is true.
    explicit Reader(const QStringList& args) : m_args(args) {}

    bool atEnd() const { return m_pos >= m_args.size(); }
    const QString& peek() const { return m_args[m_pos]; }
    QString next() { return m_args[m_pos++]; }

    // Splits "--name=value"; true when the word is an option.
    static bool splitOption(const QString& word, QString& name, std::optional<QString>& inlineValue)
    {
        // Only words of the form "--x…" count: "--" alone, "-h" and plain words are not options.
        // Splitting happens at the first '=', so "--slot=4" gives "--slot" and "4", while
        // "--slot=" gives an inline value that is present but empty.
        if (!word.startsWith(QLatin1String("--")) || word.size() < 3)
            return false;
        const qsizetype eq = word.indexOf(u'=');
        name = eq < 0 ? word : word.left(eq);
        inlineValue = eq < 0 ? std::nullopt : std::optional<QString>(word.mid(eq + 1));
        return true;
    }

    // The value of an option just read.
    bool value(const QString& name, const std::optional<QString>& inlineValue, QString& out, QString& error)
    {
        // An inline value wins. Otherwise the next word is taken whatever it looks like, so in
        // "--device --quiet" the text "--quiet" becomes the device path.
        if (inlineValue) {
            out = *inlineValue;
            return true;
        }
        if (atEnd()) {
            error = QStringLiteral("%1 braucht einen Wert").arg(name);
            return false;
        }
        out = next();
        return true;
    }

private:
    const QStringList& m_args;
    qsizetype m_pos = 0;
};

// A decimal integer within minimum..maximum; the error names the argument and the range.
bool readInt(const QString& what, const QString& text, int minimum, int maximum, int& out, QString& error)
{
    // The range is checked on the 64-bit value before the cast, so text beyond int's range is
    // rejected instead of wrapping. Example: --delay 200 with a maximum of 100 gives "--delay:
    // „200“ liegt nicht in 0..100".
    qint64 v = 0;
    if (!readDecimal(text, v) || v < minimum || v > maximum) {
        error = QStringLiteral("%1: „%2“ liegt nicht in %3..%4").arg(what, text).arg(minimum).arg(maximum);
        return false;
    }
    out = int(v);
    return true;
}

bool readModule(const QString& text, int& out, QString& error)
{
    // "alle" maps to AllModules (7); otherwise only the module addresses 0..6 are accepted.
    if (text == QLatin1String("alle")) {
        out = AllModules;
        return true;
    }
    qint64 v = 0;
    if (!readDecimal(text, v) || v < 0 || v > 6) {
        error = QStringLiteral("--module: „%1“ ist weder 0..6 noch alle").arg(text);
        return false;
    }
    out = int(v);
    return true;
}

bool readFollow(const QString& text, int& out, QString& error)
{
    // The result is a follow-up index: "keine" gives 0, "farbe" gives 1, and a sequence number N
    // gives N + 1. For example, "4" is stored as 5.
    if (text == QLatin1String("keine")) {
        out = 0;
        return true;
    }
    if (text == QLatin1String("farbe")) {
        out = 1;
        return true;
    }
    qint64 v = 0;
    if (!readDecimal(text, v) || v < 1 || v > 9) {
        error = QStringLiteral("--follow: „%1“ ist weder keine, farbe noch 1..9").arg(text);
        return false;
    }
    out = int(v) + 1;
    return true;
}

bool readPercent(const QString& text, protocol::Percentages& out, QString& error)
{
    // Exactly three comma-separated parts are required, so "10,20" and "10,20,30,40" both fail.
    // Each part then goes through readInt with the header's percent range, and the error names the
    // colour.
    const QStringList parts = text.split(u',');
    if (parts.size() != 3) {
        error = QStringLiteral("--percent: „%1“ sind nicht drei Werte R,G,B").arg(text);
        return false;
    }
    static const char* const names[] = {"--percent Rot", "--percent Grün", "--percent Blau"};
    // Pointers to the three fields let one loop fill red, green and blue in order. The first bad
    // part stops the loop, after the parts before it have already been written.
    int* fields[] = {&out.red, &out.green, &out.blue};
    for (int i = 0; i < 3; ++i)
        if (!readInt(QString::fromUtf8(names[i]), parts[i], HeaderRange::PercentMin, HeaderRange::PercentMax,
                     *fields[i], error))
            return false;
    return true;
}

bool readThen(const QString& text, protocol::CommitStep& out, QString& error)
{
    // Unknown names fail with an error that lists the accepted words.
    const auto step = protocol::commitStepNamed(text.toStdString());
    if (!step) {
        error = QStringLiteral("--then: „%1“ ist weder speichern, abspielen noch abbruch").arg(text);
        return false;
    }
    out = *step;
    return true;
}

bool readGlobalOption(Reader& r, const QString& name, const std::optional<QString>& inlineValue, Options& o,
                      QString& error)
{
    // --virtual and --quiet are flags: they take no value, reject "=value", and never consume the
    // next word.
    if (name == QLatin1String("--virtual")) {
        if (inlineValue) {
            error = QStringLiteral("--virtual hat keinen Wert");
            return false;
        }
        o.virtualTransmitter = true;
        return true;
    }
    if (name == QLatin1String("--quiet")) {
        if (inlineValue) {
            error = QStringLiteral("--quiet hat keinen Wert");
            return false;
        }
        o.quiet = true;
        return true;
    }
    // Every other global option needs a value, inline or as the next word. An option given twice
    // keeps its last value.
    QString v;
    if (!r.value(name, inlineValue, v, error))
        return false;
    if (name == QLatin1String("--module"))
        return readModule(v, o.moduleIndex, error);
    if (name == QLatin1String("--repeat"))
        return readInt(name, v, Transmitter::RepeatCountMin, Transmitter::RepeatCountMax, o.repeat, error);
    if (name == QLatin1String("--delay"))
        return readInt(name, v, 0, Transmitter::RepeatDelayMaxMs, o.delayMs, error);
    if (name == QLatin1String("--wait"))
        return readInt(name, v, 0, WaitSecondsMax, o.waitSeconds, error);
    // --toggle accepts only 0 or 1 and sets the optional bit. When it is absent, toggle stays
    // empty.
    if (name == QLatin1String("--toggle")) {
        int t = 0;
        if (!readInt(name, v, 0, 1, t, error))
            return false;
        o.toggle = t != 0;
        return true;
    }
    // --device
    if (v.isEmpty()) {
        error = QStringLiteral("--device braucht einen Pfad");
        return false;
    }
    o.device = v;
    return true;
}

// The positional arguments of a command into Options.
bool readPositionals(Command c, const QStringList& p, Options& o, QString& error)
{
    // The caller has already checked that p holds exactly the command's count, so indexing
    // p[0]..p[2] cannot overrun. With &&, the first bad value stops the chain and its message
    // stays in error. RC5 allows 5 address bits (0..31) and 6 command bits (0..63).
    switch (c) {
    case Command::Rc5:
        return readInt(QStringLiteral("ADRESSE"), p[0], 0, 31, o.values[0], error) &&
               readInt(QStringLiteral("BEFEHL"), p[1], 0, 63, o.values[1], error);
    case Command::Frame:
        return readInt(QStringLiteral("KANAL"), p[0], 0, 3, o.values[0], error) &&
               readInt(QStringLiteral("DATEN"), p[1], 0, 255, o.values[1], error);
    case Command::Rgb:
        return readInt(QStringLiteral("ROT"), p[0], 0, 255, o.values[0], error) &&
               readInt(QStringLiteral("GRÜN"), p[1], 0, 255, o.values[1], error) &&
               readInt(QStringLiteral("BLAU"), p[2], 0, 255, o.values[2], error);
    case Command::Mode:
        return readInt(QStringLiteral("N"), p[0], 0, 9, o.values[0], error);
    case Command::Upload:
        if (p[0].isEmpty()) {
            error = QStringLiteral("upload: DATEI ist leer");
            return false;
        }
        o.file = p[0];
        return true;
    default:
        return true;
    }
}

// An option after the command: only mode and upload have their own. word is the option as typed.
bool readCommandOption(Reader& r, Command c, const QString& word, const QString& name,
                       const std::optional<QString>& inlineValue, Options& o, bool& slotSeen, QString& error)
{
    // --store is accepted only for mode and only without a value, so "--store=1" falls through to
    // the unknown-option error.
    if (c == Command::Mode && name == QLatin1String("--store") && !inlineValue) {
        o.store = true;
        return true;
    }
    if (c == Command::Upload) {
        QString v;
        const bool known = name == QLatin1String("--slot") || name == QLatin1String("--follow") ||
                           name == QLatin1String("--percent") || name == QLatin1String("--then");
        // A value is consumed only for the four upload options, so an unknown option does not
        // swallow the word after it.
        if (known && !r.value(name, inlineValue, v, error))
            return false;
        if (name == QLatin1String("--slot")) {
            // slotSeen is set before the range check; an invalid slot still ends the parse through
            // the returned error.
            slotSeen = true;
            return readInt(name, v, 1, 9, o.slot, error);
        }
        if (name == QLatin1String("--follow"))
            return readFollow(v, o.follow, error);
        if (name == QLatin1String("--percent"))
            return readPercent(v, o.percent, error);
        if (name == QLatin1String("--then"))
            return readThen(v, o.then, error);
    }
    // A global option after the command gets its own hint. Any other option is reported as typed,
    // "=value" included.
    if (GlobalOptions.contains(name))
        error = QStringLiteral("die Option %1 muss vor dem Befehl stehen").arg(name);
    else
        error = QStringLiteral("unbekannte Option „%1“").arg(word);
    return false;
}

// "-h" among the options before the command (an option's separate value is skipped).
bool leadingShortHelp(const QStringList& options)
{
    // The scan stops at the first word without a dash, which is the command. A global option that
    // takes a value skips that value, so in ["--device", "-h", "list"] the "-h" is read as a path
    // and not as help.
    for (qsizetype i = 0; i < options.size() && options[i].startsWith(u'-'); ++i) {
        if (options[i] == QLatin1String("-h"))
            return true;
        if (GlobalOptions.contains(options[i]) && options[i] != QLatin1String("--quiet") &&
            options[i] != QLatin1String("--virtual"))
            ++i;
    }
    return false;
}

// Fills o; the first usage error ends the reading, with its message in error.
void readArguments(const QStringList& args, Options& o, QString& error)
{
    // "--" ends the options: every word after it is an argument, "--help" and a file named "-h"
    // included. Before it --help and --version win wherever they stand; the short -h only
    // among the options before the command, since after it "-h" can be a file's name.
    const qsizetype optionsEnd = args.contains(QLatin1String("--")) ? args.indexOf(QLatin1String("--")) : args.size();
    // options holds only the words before the first "--", so "upload -- --help" uploads a file
    // named "--help" instead of showing help. --help found anywhere in these words, even after the
    // command, wins over --version.
    const QStringList options = args.first(optionsEnd);
    if (options.contains(QLatin1String("--help")) || leadingShortHelp(options)) {
        o.command = Command::Help;
        return;
    }
    if (options.contains(QLatin1String("--version"))) {
        o.command = Command::Version;
        return;
    }

    Reader r(args);
    // Only global options may come before the command. A "--" here ends them, and any single-dash
    // word other than the help caught above is an unknown option.
    while (!r.atEnd() && r.peek().startsWith(u'-')) {
        const QString word = r.next();
        if (word == QLatin1String("--"))
            break;
        QString name;
        std::optional<QString> inlineValue;
        if (!Reader::splitOption(word, name, inlineValue) || !GlobalOptions.contains(name)) {
            error = QStringLiteral("unbekannte Option „%1“").arg(word);
            return;
        }
        if (!readGlobalOption(r, name, inlineValue, o, error))
            return;
    }
    if (r.atEnd()) {
        error = QStringLiteral("kein Befehl angegeben");
        return;
    }
    const QString name = r.next();
    const CommandShape* shape = nullptr;
    // The command name must match a table entry exactly.
    for (const CommandShape& c : Commands)
        if (name == QLatin1String(c.name))
            shape = &c;
    if (!shape) {
        error = QStringLiteral("unbekannter Befehl „%1“").arg(name);
        return;
    }
    o.command = shape->command;

    QStringList positionals;
    bool slotSeen = false;
    bool optionsEnded = false;
    // After the command, the first "--" turns every later word into a positional, including
    // another "--". Words that splitOption rejects, such as "-" or "-h", are positional even
    // before that.
    while (!r.atEnd()) {
        const QString word = r.next();
        QString option;
        std::optional<QString> inlineValue;
        if (!optionsEnded && word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && Reader::splitOption(word, option, inlineValue)) {
            if (!readCommandOption(r, o.command, word, option, inlineValue, o, slotSeen, error))
                return;
        } else {
            positionals << word;
        }
    }
    // Too few arguments gives the usage line. Too many names the first extra word: "rgb 1 2 3 4"
    // reports „4“.
    if (positionals.size() != shape->arguments) {
        error = positionals.size() < shape->arguments
                    ? QStringLiteral("zu wenige Argumente; Aufruf: %1").arg(QString::fromUtf8(shape->usage))
                    : QStringLiteral("überzähliges Argument „%1“; Aufruf: %2")
                          .arg(positionals[shape->arguments], QString::fromUtf8(shape->usage));
        return;
    }
    if (!readPositionals(o.command, positionals, o, error))
        return;
    // A missing --slot is reported last, after any error in the file argument or the options.
    if (o.command == Command::Upload && !slotSeen)
        error = QStringLiteral("upload: --slot fehlt");
}

} // namespace

Result<Options, QString> parseArguments(const QStringList& args)
{
    // Options starts with command Help, but every successful path sets the command, and every
    // error message is non-empty, so an empty error means success.
    Options o;
    QString error;
    readArguments(args, o, error);
    if (!error.isEmpty())
        return Failure{error};
    return o;
}

QString versionText()
{
    return QStringLiteral("tintaro-send %1").arg(QLatin1String(Version));
}

int exitCode(EndKind kind)
{
    struct Code {
        EndKind kind;
        ExitCode code;
    };
    // A kind missing from this table falls back to ExitFailed.
    static constexpr Code Codes[] = {{EndKind::Ok, ExitOk},
                                     {EndKind::Failed, ExitFailed},
                                     {EndKind::Usage, ExitUsage},
                                     {EndKind::NoTransmitter, ExitNoTransmitter},
                                     {EndKind::Busy, ExitBusy}};
    for (const Code& c : Codes)
        if (c.kind == kind)
            return c.code;
    return ExitFailed;
}

QString helpText()
{
    // The ranges and defaults in this text are written out by hand, while the readers above take
    // them from Transmitter, HeaderRange and WaitSecondsMax. A change to those constants needs
    // this text changed to match.
    return QStringLiteral(
        "Aufruf: tintaro-send [OPTIONEN] BEFEHL [ARGUMENTE]\n"
        "\n"
        "Sendet Befehle über den Infrarot-Sender an die RGB-LED-Module.\n"
        "\n"
        "Optionen (vor dem Befehl):\n"
        "  --module 0..6|alle   Moduladresse (Vorgabe: alle)\n"
        "  --repeat N           Wiederholungen je Frame bei reset, upload und --then, 1..10\n"
        "                       (Vorgabe: 2)\n"
        "  --delay MS           Wartezeit nach jedem dieser Frames, 0..100 ms (Vorgabe: 0)\n"
        "  --device PFAD        diesen Sender nehmen (/dev/hidrawN)\n"
        "  --toggle 0|1         Toggle-Bit für dieses eine Senden\n"
        "  --quiet              keine \"RC5-Daten:\"-Zeilen ausgeben\n"
        "  --wait SEKUNDEN      so lange warten, wenn ein anderes Programm gerade über den\n"
        "                       Sender überträgt, 0..86400 (Vorgabe: 30; 0: nicht warten)\n"
        "  --virtual            an nachgebildete Module statt an den Sender; danach eine Zeile\n"
        "                       je angesprochenem Modul mit dem, was es hält\n"
        "  --help, -h, --version\n"
        "  --                   beendet die Optionen: was folgt, ist Argument (auch \"-h\")\n"
        "\n"
        "Befehle:\n"
        "  list                  die HID-Geräte mit der Kennung des Senders (16C0:05DF):\n"
        "                        je Zeile Pfad, Produktname, Seriennummer (- ohne) und\n"
        "                        Zustand, durch Tabulatoren getrennt: ok (der Sender,\n"
        "                        der genommen wird), keine Berechtigung, nicht der\n"
        "                        Sender; hinter jedem weiteren Sender \", nicht genommen\"\n"
        "                        Beispiel: tintaro-send list\n"
        "  rc5 ADRESSE BEFEHL    ein RC5-Standardframe (Adresse 0..31, Befehl 0..63)\n"
        "                        Beispiel: tintaro-send rc5 0 18\n"
        "  frame KANAL DATEN     ein 16-Bit-Frame an Kanal 0..3 des Moduls (Daten 0..255)\n"
        "                        Beispiel: tintaro-send --module 0 frame 3 144\n"
        "  rgb ROT GRÜN BLAU     die drei Kanalwerte (0..255) an das Modul\n"
        "                        Beispiel: tintaro-send --module 3 rgb 255 0 0\n"
        "  mode N [--store]      Betriebsart N (0 Feste Farbe, 1..9 Sequenz 1..9);\n"
        "                        --store speichert sie im Modul\n"
        "                        Beispiel: tintaro-send mode 2 --store\n"
        "  reset                 das Modul zurücksetzen\n"
        "                        Beispiel: tintaro-send --module 1 reset\n"
        "  upload DATEI --slot S [--follow keine|farbe|1..9] [--percent R,G,B]\n"
        "         [--then speichern|abspielen|abbruch]\n"
        "                        eine .rgb-Sequenz in den Speicherplatz \"Sequenz S\" übertragen\n"
        "                        (1..9, 1..5 bei ATtiny45); gibt CRC=0xHH aus\n"
        "                        Beispiel: tintaro-send upload regenbogen.rgb --slot 4 --then abspielen\n"
        "\n"
        "Rückgabewerte:\n"
        "  0  jeder Frame hat den Sender erreicht\n"
        "  1  der Sender hat einen Report abgelehnt, die Datei ist nicht verwendbar, die\n"
        "     Toggle-Datei blieb gesperrt oder die Ausgabe ließ sich nicht schreiben\n"
        "  2  falscher Aufruf: unbekannter Befehl oder unbekannte Option, ein Wert\n"
        "     außerhalb seines Bereichs. Nichts wurde gesendet\n"
        "  3  kein Sender gefunden, oder er lässt sich nicht öffnen\n"
        "  4  der Sender blieb länger, als gewartet wird, von einem anderen Programm\n"
        "     belegt. Nichts wurde gesendet\n");
}

} // namespace cli
