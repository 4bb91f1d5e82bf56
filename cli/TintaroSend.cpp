#include "TintaroSend.h"

#include "Arguments.h"
#include "ToggleState.h"
#include "VirtualModules.h"
#include "base/Result.h"
#include "protocol/ModeCommands.h"
#include "protocol/Upload.h"
#include "sequence/FileName.h"
#include "sequence/HeaderValues.h"
#include "document/DocumentUploadSource.h"
#include "document/SequenceChecker.h"
#include "document/SequenceDocument.h"
#include "document/UploadSession.h"
#include "link/HidDeviceController.h"
#include "link/LinkSteps.h"
#include "link/Transmitter.h"
#include "link/TransmitterLink.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// A message box's text on one line: its lines joined by blanks, a paragraph ended by a full stop.
QString oneLine(const QString& text)
{
    QString line;
    bool paragraph = false;
    for (const QString& part : text.split(u'\n')) {
        const QString p = part.trimmed();
        if (p.isEmpty()) {
            paragraph = !line.isEmpty();
            continue;
        }
        if (!line.isEmpty()) {
            if (paragraph && !line.endsWith(u'.') && !line.endsWith(u':'))
                line += u'.';
            line += u' ';
        }
        line += p;
        paragraph = false;
    }
    return line;
}

// The check's message boxes, one line each on standard error. A corrected time has its box
// already; the window shows the correction only in the grid, so it adds no line.
class StderrReporter : public CheckReporter {
public:
    explicit StderrReporter(QTextStream& err) : m_err(err) {}
    void message(const QString& text) override { m_err << "Fehler: " << oneLine(text) << '\n'; }
    void conversionError(const QString& text) override { m_err << "Fehler: " << oneLine(text) << '\n'; }

private:
    QTextStream& m_err;
};

// Why a file cannot be read, in the system's words (the window's message gives no reason);
// empty when it can be read after all.
QString unreadableReason(const QString& path)
{
    const QByteArray name = fileNameToBytes(path);
    struct stat st {};
    int error = 0;
    if (::stat(name.constData(), &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        return QStringLiteral("keine reguläre Datei");
    else if (const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd < 0)
        error = errno;
    else
        ::close(fd);
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

// The sending part of a run: the link (controller and transmitter, no discovery: the run
// chooses the device once) and the outcome of its reports.
class Link {
public:
    Link(const Environment& env, const Options& o) : m_env(env), m_link(linkOptions(env, o))
    {
        QObject::connect(&transmitter(), &Transmitter::reported, [this](const SendOutcome& outcome) {
            if (outcome.refused()) {
                *m_env.err << statusText(outcome) << '\n';
                m_failed = true;
                // The run stops at the first refused report: later sends are skipped.
                transmitter().setDevice(nullptr);
            } else if (m_echo) {
                *m_env.out << statusText(outcome) << '\n';
            }
            m_env.out->flush();
            m_env.err->flush();
        });
        m_echo = !o.quiet;
    }

    THidDeviceController& controller() { return *m_link.controller; }
    Transmitter& transmitter() { return m_link.transmitter; }
    bool failed() const { return m_failed; }
    void setEcho(bool echo) { m_echo = echo; }

    // A frame of the module command set, to the module's channel.
    void sendPaced(int module, const ChannelFrame& f)
    {
        if (!m_failed)
            transmitter().sendPaced(module, f);
    }
    void sendOnce(int module, const ChannelFrame& f)
    {
        if (!m_failed)
            transmitter().sendOnce(module, f);
    }

private:
    static LinkOptions linkOptions(const Environment& env, const Options& o)
    {
        LinkOptions options;
        options.backend = env.backend;
        options.discovery = false;
        options.enumerateNow = true;
        options.programName = QStringLiteral("tintaro-send");
        options.lockFolder = env.lockFolder;
        options.repeatCount = o.repeat;
        options.repeatDelayMs = o.delayMs;
        options.pause = env.pause;
        return options;
    }

    const Environment& m_env;
    TransmitterLink m_link;
    bool m_failed = false;
    bool m_echo = true;
};

// The edge of a run: its end's message on standard error, and its exit code.
int finish(const Environment& env, const RunEnd& end)
{
    switch (end.kind) {
    case EndKind::Ok:
        break;
    case EndKind::Usage:
        *env.err << "tintaro-send: " << end.detail << '\n'
                 << QStringLiteral("„tintaro-send --help“ zeigt die Befehle.") << '\n';
        break;
    case EndKind::Busy:
        *env.err << QStringLiteral("tintaro-send: Sender belegt: ein anderes Programm überträgt gerade") << end.detail
                 << '\n';
        break;
    case EndKind::Failed:
    case EndKind::NoTransmitter:
        if (!end.detail.isEmpty())
            *env.err << "tintaro-send: " << end.detail << '\n';
        break;
    }
    return exitCode(end.kind);
}

RunEnd endOf(const Link& link)
{
    // A refused report has its line out already.
    return {link.failed() ? EndKind::Failed : EndKind::Ok, {}};
}

// The list marks the transmitter that a sending run would take; its end is the one that run
// would have when it cannot take one.
RunEnd listDevices(const Options& o, const Environment& env, Link& link)
{
    const TransmitterChoice choice =
        chooseTransmitter(link.controller(), link.transmitter(), o.device, env.openCheck);
    for (const QString& line : deviceListLines(link.controller(), choice.device, env.openCheck))
        *env.out << line << '\n';
    if (choice.problem.isEmpty())
        return {};
    return {EndKind::NoTransmitter, choice.problem};
}

// The frames of one direct command (rc5, frame, rgb, mode), sent once each, with the toggle of
// its check box, which is inverted afterwards as the window's buttons do.
void sendDirect(const Options& o, Link& link, ToggleState& toggles)
{
    Transmitter& t = link.transmitter();
    const int m = o.moduleIndex;
    switch (o.command) {
    case Command::Rc5: {
        const bool toggle = o.toggle.value_or(toggles.standard);
        t.SendStandardFrame(toggle, o.values[0], o.values[1]);
        toggles.standard = !toggle;
        break;
    }
    case Command::Frame: {
        const bool toggle = o.toggle.value_or(toggles.extended);
        link.sendOnce(m, {toggle, o.values[0], o.values[1]});
        toggles.extended = !toggle;
        break;
    }
    case Command::Rgb: {
        // Three frames with one toggle, then one inversion. The run's first frames: nothing
        // was refused before them.
        const bool toggle = o.toggle.value_or(toggles.extended);
        toggles.extended = sendColour(t, m, toggle, o.values).nextToggle;
        break;
    }
    case Command::Mode: {
        // "Setze Modus", then for --store "Modus speichern": two clicks, two inversions.
        bool toggle = o.toggle.value_or(toggles.extended);
        link.sendOnce(m, protocol::setModeFrame(o.values[0], toggle));
        toggle = !toggle;
        if (o.store) {
            link.sendOnce(m, protocol::storeModeFrame(toggle));
            toggle = !toggle;
        }
        toggles.extended = toggle;
        break;
    }
    default:
        break;
    }
}

RunEnd sendWithToggles(const Options& o, const Environment& env, Link& link)
{
    if (o.virtualTransmitter) {
        // The emulated modules start afresh each run: the toggle file belongs to the real ones.
        ToggleState toggles;
        sendDirect(o, link, toggles);
        return endOf(link);
    }
    // Held from the read through the send to the write: a run started meanwhile waits and then
    // reads the bits this one leaves.
    ToggleFile file(env.toggleFile, env.toggleBusy, env.toggleWait);
    if (file.lockTimedOut()) {
        // Sending without the bits would repeat the other run's toggle: the module would take
        // this command for a repetition of that one.
        return {EndKind::Failed, QStringLiteral("die Toggle-Datei %1 ist seit %2 s von einem anderen Lauf gesperrt; "
                                                "nichts gesendet")
                                     .arg(shownFileName(env.toggleFile))
                                     .arg(ToggleLockWaitMs / 1000)};
    }
    ToggleState toggles = file.load();
    // The transmitter's own bits, which every program sending to it keeps, come first: the
    // window or the bridge may have sent since this user's last run.
    if (const auto shared = link.transmitter().sharedToggles()) {
        toggles.standard = shared->standard;
        toggles.extended = shared->extended;
    }
    sendDirect(o, link, toggles);
    link.transmitter().setSharedToggles({toggles.standard, toggles.extended});
    if (const auto saved = file.save(toggles); !saved)
        *env.err << QStringLiteral("tintaro-send: Warnung: der Toggle-Zustand kann nicht gespeichert werden: ")
                 << saved.error() << '\n';
    return endOf(link);
}

// Waits up to --wait seconds for the transmitter that another program holds. The job then
// holds it for the whole run, so nothing of another program comes between this run's frames.
RunEnd waitForTransmitter(const Options& o, const Environment& env, Link& link, TransmitterJob& job)
{
    constexpr int StepMs = 100;
    for (long long waitedMs = 0; !job.tryAgain(); waitedMs += StepMs) {
        if (waitedMs >= o.waitSeconds * 1000LL) {
            QString holder;
            if (const auto h = link.transmitter().lockHolder())
                holder = QStringLiteral(" (%1, PID %2)").arg(h->program).arg(h->pid);
            return {EndKind::Busy, holder};
        }
        if (env.lockWait)
            env.lockWait(StepMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(StepMs));
    }
    return {};
}

RunEnd reset(const Options& o, Link& link)
{
    for (const ChannelFrame& f : protocol::resetFrames())
        link.sendPaced(o.moduleIndex, f);
    return endOf(link);
}

using Sequence = std::shared_ptr<SequenceDocument>;

// Reads the file into a sequence document and checks it, as the window does. When it is
// unusable the failure says how the run ends. The document carries the upload's slot,
// follow-up and percentages.
Result<Sequence, RunEnd> loadSequence(const Options& o, const Environment& env)
{
    const auto data = loadRgbFile(o.file);
    if (!data) {
        const bool unreadable = data.error().kind == RgbFileError::Kind::Unreadable;
        const QString reason = unreadable ? unreadableReason(o.file) : QString();
        return Failure{RunEnd{EndKind::Failed,
                              data.error().text + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)}};
    }
    auto s = std::make_shared<SequenceDocument>();
    s->load(*data);
    StderrReporter reporter(*env.err);
    if (!SequenceChecker(*s, reporter).check().complete)
        return Failure{RunEnd{EndKind::Failed, {}}};
    const int slotCount = variantSlotCount(s->variant());
    const QString forVariant = QStringLiteral(" (die Datei ist für %1)").arg(variantName(s->variant()));
    if (o.slot > slotCount)
        return Failure{RunEnd{EndKind::Usage,
                              QStringLiteral("--slot: „%1“ liegt nicht in 1..%2").arg(o.slot).arg(slotCount) + forVariant}};
    // Follow-up index: 0 keine, 1 Feste Farbe, S + 1 for "Sequenz S".
    if (o.follow - 1 > slotCount)
        return Failure{RunEnd{
            EndKind::Usage, QStringLiteral("--follow: „%1“ liegt nicht in 1..%2").arg(o.follow - 1).arg(slotCount) + forVariant}};
    s->setSlotIndex(o.slot - 1);
    s->setFollowIndex(o.follow);
    s->setPercent(0, o.percent.red);
    s->setPercent(1, o.percent.green);
    s->setPercent(2, o.percent.blue);
    return Sequence(s);
}

RunEnd upload(const Options& o, const Environment& env, Link& link, const SequenceDocument& s)
{
    link.setEcho(false);
    const int total = protocol::uploadFrameCount(s.maxSteps());
    int sent = 0;
    UploadSession::Hooks hooks;
    hooks.frameSent = [&](const PacedOutcome&, bool) {
        ++sent;
        if (env.progress) {
            *env.err << QStringLiteral("\rÜbertragen: %1/%2").arg(sent).arg(total);
            env.err->flush();
        }
    };
    const DocumentUploadSource source(s);
    // The first refused frame ends the run: the module holds an incomplete stream, and the
    // exit code says so.
    const UploadResult result =
        UploadSession(link.transmitter(), source, RefusedFrames::Stop, std::move(hooks)).run(o.moduleIndex, s.maxSteps());
    if (env.progress)
        *env.err << '\n';
    if (result.end != UploadResult::End::Completed)
        return {EndKind::Failed, {}};
    const std::uint8_t checksum = result.checksum;
    *env.out << QString::asprintf("CRC=0x%02X", unsigned(checksum)) << '\n';
    env.out->flush();

    // The first refused frame ends the step, as every send of the run.
    sendCommitStep(link.transmitter(), o.moduleIndex, o.then, OnRefusal::Stop);
    return endOf(link);
}

} // namespace

namespace {

RunEnd sendCommand(const Options& o, const Environment& env, const Sequence& sequence)
{
    Link link(env, o);
    if (o.command == Command::List)
        return listDevices(o, env, link);

    const auto taken = takeTransmitter(link.controller(), link.transmitter(), o.device, env.openCheck);
    if (!taken)
        return {EndKind::NoTransmitter, taken.error()};
    TransmitterJob job(link.transmitter());
    if (RunEnd waited = waitForTransmitter(o, env, link, job); waited.kind != EndKind::Ok)
        return waited;
    switch (o.command) {
    case Command::Reset:
        return reset(o, link);
    case Command::Upload:
        return upload(o, env, link, *sequence);
    default:
        return sendWithToggles(o, env, link);
    }
}

} // namespace

int runTintaroSend(const QStringList& args, const Environment& env)
{
    const auto parsed = parseArguments(args);
    if (!parsed)
        return finish(env, {EndKind::Usage, parsed.error()});
    const Options& o = *parsed;
    if (o.command == Command::Help) {
        *env.out << helpText();
        return ExitOk;
    }
    if (o.command == Command::Version) {
        *env.out << versionText() << '\n';
        return ExitOk;
    }

    // The file comes first: an unusable file sends nothing, whatever is plugged in.
    Sequence sequence;
    if (o.command == Command::Upload) {
        auto loaded = loadSequence(o, env);
        if (!loaded)
            return finish(env, loaded.error());
        sequence = std::move(*loaded);
    }
    if (!o.virtualTransmitter)
        return finish(env, sendCommand(o, env, sequence));

    VirtualModules modules;
    if (sequence)
        modules.modules.setAllSteps(sequence->maxSteps());
    Environment virtualEnv = env;
    virtualEnv.backend = &modules.backend;
    virtualEnv.openCheck = [](const QString&) { return Result<void, int>(); };
    const int code = finish(env, sendCommand(o, virtualEnv, sequence));
    if (o.command != Command::List)
        modules.print(*env.out, o.moduleIndex);
    return code;
}

} // namespace cli
