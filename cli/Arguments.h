// cli::Options: the command line of tintaro-send, parsed.
#pragma once

#include "base/Result.h"
#include "protocol/Upload.h"
#include "link/Transmitter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The command line of tintaro-send: options before the command, then the command with its
// arguments and (for mode and upload) its own options.
namespace cli {

enum class Command { Help, Version, List, Rc5, Frame, Rgb, Mode, Reset, Upload };

// The exit codes.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNoTransmitter = 3, ExitBusy = 4 };

// How a run ended, as its parts report it. Only the top of the run (runTintaroSend) turns it
// into the exit code and the message.
enum class EndKind { Ok, Failed, Usage, NoTransmitter, Busy };
struct RunEnd {
    EndKind kind = EndKind::Ok;
    // What the message says beyond the kind: the usage error, why no transmitter, who holds it;
    // empty for a failure whose messages are out already (the check's, a refused report's).
    QString detail;
};
// Ok 0, Failed 1, Usage 2, NoTransmitter 3, Busy 4.
int exitCode(EndKind kind);

// How long a run waits by default for a transmitter that another program holds.
constexpr int WaitSecondsStart = 30;
constexpr int WaitSecondsMax = 86400;

constexpr int AllModules = 7;  // "alle"

struct Options {
    // Before the command; defaults as the window starts.
    int moduleIndex = AllModules;
    int repeat = Transmitter::RepeatCountStart;
    int delayMs = Transmitter::RepeatDelayStartMs;
    QString device;             // a /dev/hidrawN path; empty: found as the window finds it
    std::optional<bool> toggle;  // the bit for this one send
    bool quiet = false;
    int waitSeconds = WaitSecondsStart;  // --wait: 0 gives up at once
    bool virtualTransmitter = false;  // --virtual: the emulated modules instead of a transmitter

    Command command = Command::Help;
    // rc5: address, command; frame: channel, data; rgb: red, green, blue; mode: N.
    std::array<int, 3> values{};
    bool store = false;  // mode --store

    // upload
    QString file;
    int slot = 1;         // "Sequenz S", 1..9
    int follow = 0;       // follow-up index: 0 keine, 1 Feste Farbe, S + 1 for "Sequenz S"
    protocol::Percentages percent;
    protocol::CommitStep then = protocol::CommitStep::None;  // --then: the commit after the upload
};

// args without the program's name. Fails with the usage error's message.
Result<Options, QString> parseArguments(const QStringList& args);

QString helpText();
QString versionText();

} // namespace cli
