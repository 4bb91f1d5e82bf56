/*
 * Emulates the modules' receivers frame by frame. feed counts each sending, drops repetitions and
 * standard frames, splits an extended frame's address into module and channel, and passes the
 * frame to handle for every addressed module. handle settles a pending two-frame command first,
 * then dispatches by state: an open upload, a configuration procedure, or normal channel and
 * command handling. A two-frame command leaves a PendingPair, whose action perform carries out
 * only if the very next frame matches; faults are recorded through problem.
 */
#include "emulator/ModuleEmulator.h"

#include <QElapsedTimer>

namespace emulator {

namespace {

ChannelFrame F(int toggle, int channel, int data)
{
    return {toggle != 0, channel, data};
}

// The step-1 data of the configuration procedures on the control channel.
Procedure procedureFor(int data)
{
    switch (data) {
    case 2: return Procedure::Oscillator;
    case 3: return Procedure::Address;
    case 4: return Procedure::Brightness;
    case 5: return Procedure::Pin;
    default: return Procedure::None;
    }
}

Setting* settingFor(ModuleState& m)
{
    switch (m.procedure) {
    case Procedure::Brightness: return &m.brightness;
    case Procedure::Pin: return &m.pinFunction;
    case Procedure::Oscillator: return &m.osccal;
    default: return nullptr;
    }
}

// Upload bytes are the count, the speed code and tsEnd low byte first. Then come five bytes per
// step (a 16-bit value low byte first and three single bytes), the repeat count and a slot byte.
// The slot byte holds the slot in its low nibble and the follow-up in its high one, e.g. 0x21 is
// slot 1 with follow-up 2. b must hold at least 6 + 5 * steps bytes.
ReceivedSequence decode(const std::vector<std::uint8_t>& b, int steps)
{
    ReceivedSequence s;
    s.count = b[0];
    s.speedCode = b[1];
    s.tsEnd = b[2] | (b[3] << 8);
    for (int i = 0; i < steps; ++i) {
        const std::size_t at = std::size_t(4 + 5 * i);
        s.steps.push_back({b[at] | (b[at + 1] << 8), b[at + 2], b[at + 3], b[at + 4]});
    }
    s.repeat = b[std::size_t(4 + 5 * steps)];
    const int slotByte = b[std::size_t(5 + 5 * steps)];
    s.slotIndex = slotByte & 0x0F;
    s.followIndex = slotByte >> 4;
    return s;
}

} // namespace

int slotsForSteps(int steps)
{
    // Only the 33-step variant has five slots; every other value gives nine.
    return steps == 33 ? 5 : 9;
}

int ReceivedSequence::usedSteps() const
{
    // A count of 0 still plays one step, and a count beyond the received steps stops at their
    // number.
    return std::clamp(count, 1, int(steps.size()));
}

QString hexByte(int value)
{
    // Only the low byte is shown: 0x1AB gives AB, and -1 gives FF.
    return QString::number(value & 0xFF, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString frameText(const ChannelFrame& f)
{
    return QStringLiteral("(%1, %2, %3)").arg(int(f.toggle)).arg(f.channel).arg(f.data);
}

ModuleEmulator::ModuleEmulator(QObject* parent)
    : QObject(parent)
{
    // The shared pointer keeps the timer alive inside the copied lambda; setClock may replace it.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    // Each module starts with its index as both its live and its stored address.
    for (int i = 0; i < ModuleCount; ++i) {
        m_modules[std::size_t(i)].address = i;
        m_modules[std::size_t(i)].storedAddress = i;
    }
}

void ModuleEmulator::setSteps(int module, int steps)
{
    auto& m = m_modules.at(std::size_t(module));
    m.steps = steps == 33 ? 33 : 37;
    emit moduleChanged(module);
}

void ModuleEmulator::setAllSteps(int steps)
{
    for (int i = 0; i < ModuleCount; ++i)
        setSteps(i, steps);
}

std::vector<int> ModuleEmulator::modulesAt(int moduleAddress) const
{
    std::vector<int> out;
    // Several modules may share an address after reconfiguration, and all of them answer; the
    // broadcast address takes every module.
    for (int i = 0; i < ModuleCount; ++i)
        if (moduleAddress == BroadcastModule || m_modules[std::size_t(i)].address == moduleAddress)
            out.push_back(i);
    return out;
}

void ModuleEmulator::feedReport(const std::uint8_t* report, int length)
{
    if (const auto frame = decodeReport(report, length))
        feed(*frame);
}

void ModuleEmulator::feed(const AirFrame& frame)
{
    ++m_sendings;
    // Repetition is judged against the last sending overall, not per module.
    if (m_lastOnAir == frame) {
        ++m_repetitions;
        return;
    }
    m_lastOnAir = frame;
    // Standard RC5 commands are not part of the modules' own command set; they only end a
    // run of repetitions.
    if (!frame.extended)
        return;
    // Address 13 (binary 01101) reaches module 3 on channel 1: the upper three bits pick the
    // module and the low two the channel.
    const ChannelFrame cf{frame.toggle, frame.address & 3, frame.data};
    for (int index : modulesAt(frame.address >> 2)) {
        handle(index, cf);
        emit moduleChanged(index);
    }
}

void ModuleEmulator::problem(ModuleState& m, const QString& text)
{
    m.problems.append(text);
    while (m.problems.size() > ProblemMemory)
        m.problems.removeFirst();
}

void ModuleEmulator::handle(int index, const ChannelFrame& f)
{
    ModuleState& m = m_modules[std::size_t(index)];
    // A pending pair lasts one frame: it is cleared before the match test, so any other frame
    // cancels it and is then handled as usual.
    if (m.pending.action != PairAction::None) {
        const PendingPair pair = m.pending;
        m.pending = {};
        if (f == pair.second) {
            perform(m, pair.action);
            return;
        }
        // Pairs with no missing text, such as the reset, lapse without a problem.
        if (!pair.missing.isEmpty())
            problem(m, pair.missing + QStringLiteral(": ") + frameText(f) + QStringLiteral(" statt ") +
                           frameText(pair.second));
    }
    if (m.upload.phase != UploadPhase::Idle)
        handleUpload(m, f);
    else if (m.procedure != Procedure::None)
        handleProcedure(m, f);
    else
        handleNormal(m, f);
}

void ModuleEmulator::perform(ModuleState& m, PairAction action)
{
    switch (action) {
    case PairAction::OpenUpload:
        startUpload(m);
        break;
    case PairAction::Reset:
        reset(m);
        break;
    case PairAction::StoreUpload: {
        // Copied before the upload state is cleared, since received lives inside it; StoreUpload
        // is armed only in AwaitingCommit, where received is set.
        const ReceivedSequence s = *m.upload.received;
        m.upload = {};
        // The slot index comes from a nibble, so it can reach 15, while a 33-step module has only
        // slots 0 to 4.
        if (s.slotIndex >= m.slotCount()) {
            problem(m, QStringLiteral("Speichern in Sequenz %1: dieses Modul hat nur %2 Speicherplätze")
                           .arg(s.slotIndex + 1)
                           .arg(m.slotCount()));
            break;
        }
        m.sequenceSlots[std::size_t(s.slotIndex)] = s;
        // The slot is written even when the transfer was faulty.
        if (!s.good())
            problem(m, QStringLiteral("Sequenz %1 gespeichert, obwohl die Übertragung fehlerhaft war")
                           .arg(s.slotIndex + 1));
        break;
    }
    case PairAction::StoreProcedure:
        if (m.procedure == Procedure::Address)
            m.storedAddress = m.address;
        else if (Setting* s = settingFor(m))
            s->stored = s->current;
        m.procedure = Procedure::None;
        break;
    case PairAction::CommitWithoutUpload:
        problem(m, QStringLiteral("Speichern ohne Übertragung: als Blauwert genommen"));
        // The commit pair without an upload acts as a channel-2 value and leaves channel 2 at 1.
        m.channels[2] = 1;
        break;
    case PairAction::None:
        break;
    }
}

void ModuleEmulator::startUpload(ModuleState& m)
{
    m.upload = {};
    m.upload.phase = UploadPhase::Bytes;
    // Counts data bytes only, e.g. 4 + 5 * 37 + 2 = 191 for 37 steps; the checksum follows on
    // channel 1.
    m.upload.expectedBytes = 6 + 5 * m.steps;
}

void ModuleEmulator::endUpload(ModuleState& m, const QString& verdict)
{
    m.lastVerdict = UploadVerdict::Failed;
    m.lastVerdictText = verdict;
    problem(m, verdict);
    m.upload = {};
}

void ModuleEmulator::finishUpload(ModuleState& m, int checksum)
{
    // Bytes past the expected count were only counted in the Checksum phase, never stored.
    if (m.upload.extraBytes > 0)
        m.upload.faults.append(QStringLiteral("zu viele Bytes: %1 statt %2 (%3 Schritte)")
                                   .arg(m.upload.expectedBytes + m.upload.extraBytes)
                                   .arg(m.upload.expectedBytes)
                                   .arg(m.steps));
    ReceivedSequence s = decode(m.upload.bytes, m.steps);
    s.checksumComputed = m.upload.sum;
    s.checksumReceived = std::uint8_t(checksum);
    // Taken from the faults gathered before the checksum check, so a wrong checksum alone does not
    // mark the sequence disturbed.
    s.disturbed = !m.upload.faults.isEmpty();
    m.upload.received = s;
    m.upload.phase = UploadPhase::AwaitingCommit;
    // lastUpload keeps the sequence after the commit state is cleared.
    m.lastUpload = s;
    if (!s.checksumMatches())
        m.upload.faults.append(QStringLiteral("Prüfsumme falsch: gerechnet 0x%1, empfangen 0x%2")
                                   .arg(hexByte(s.checksumComputed), hexByte(s.checksumReceived)));
    if (s.good()) {
        m.lastVerdict = UploadVerdict::Good;
        m.lastVerdictText = QStringLiteral("Prüfsumme 0x%1 stimmt").arg(hexByte(s.checksumReceived));
    } else {
        m.lastVerdict = UploadVerdict::Failed;
        m.lastVerdictText = m.upload.faults.join(QStringLiteral("; "));
        for (const QString& fault : m.upload.faults)
            problem(m, fault);
    }
}

void ModuleEmulator::handleUpload(ModuleState& m, const ChannelFrame& f)
{
    UploadState& u = m.upload;
    const int position = int(u.bytes.size());
    // The abandon pair (the reset) is heard in every phase.
    if (f == F(1, 3, 128)) {
        if (u.phase != UploadPhase::AwaitingCommit)
            u.faults.append(QStringLiteral("Übertragung bei Byte %1 abgebrochen").arg(position));
        // The reset happens only if (0,3,0) follows, and the upload stays until then; in
        // AwaitingCommit, (1,3,128) is the normal abandon and records no fault.
        m.pending = {PairAction::Reset, F(0, 3, 0), QString()};
        return;
    }
    switch (u.phase) {
    case UploadPhase::Bytes:
        // Toggles alternate from 0, so byte 0 has toggle 0 and byte 1 has toggle 1; the
        // post-increment of toggleFault makes only the first mismatch a fault.
        if (f.channel == 0) {
            // Only the first: after a byte too many every later toggle is off as well.
            if (f.toggle != (position % 2 == 1) && !u.toggleFault++)
                u.faults.append(QStringLiteral("Byte %1 mit falschem Toggle").arg(position));
            u.bytes.push_back(std::uint8_t(f.data));
            // An 8-bit wrap-around sum, e.g. 200 + 100 gives 44.
            u.sum = std::uint8_t(u.sum + f.data);
            if (int(u.bytes.size()) == u.expectedBytes)
                u.phase = UploadPhase::Checksum;
            return;
        }
        // A foreign frame is recorded, but the upload goes on.
        u.faults.append(QStringLiteral("fremder Rahmen %1 nach Byte %2 der Übertragung").arg(frameText(f)).arg(position));
        return;
    case UploadPhase::Checksum:
        if (f.channel == 1) {
            finishUpload(m, f.data);
            return;
        }
        // A channel-0 frame here is a byte too many; only their number is kept, for the fault
        // text.
        if (f.channel == 0)
            ++u.extraBytes;
        else
            u.faults.append(QStringLiteral("fremder Rahmen %1 statt der Prüfsumme").arg(frameText(f)));
        return;
    case UploadPhase::AwaitingCommit:
        // (0,2,1) then (1,2,1) stores the sequence; (0,2,2) plays it at once without storing it.
        if (f == F(0, 2, 1)) {
            m.pending = {PairAction::StoreUpload, F(1, 2, 1), QStringLiteral("Speichern unvollständig")};
            return;
        }
        if (f == F(0, 2, 2)) {
            m.playback = {true, 0, *u.received, now()};
            u = {};
            return;
        }
        // Any other frame discards the upload and then still acts as a normal command.
        problem(m, QStringLiteral("%1 statt Speichern, Abspielen oder Abbruch: Übertragung verworfen").arg(frameText(f)));
        u = {};
        handleNormal(m, f);
        return;
    case UploadPhase::Idle:
        return;
    }
}

void ModuleEmulator::handleProcedure(ModuleState& m, const ChannelFrame& f)
{
    const bool oscillator = m.procedure == Procedure::Oscillator;
    // Any channel-3 frame leaves the procedure with the stored value restored, then acts as a
    // normal command.
    if (f.channel == 3) {
        problem(m, QStringLiteral("Einstellmodus ohne Speichern verlassen durch %1").arg(frameText(f)));
        Setting* s = settingFor(m);
        if (s)
            s->current = s->stored;
        if (m.procedure == Procedure::Address)
            m.address = m.storedAddress;
        m.procedure = Procedure::None;
        handleNormal(m, f);
        return;
    }
    if (oscillator) {
        if (f == F(1, 0, 0) || f == F(1, 0, 1)) {
            // (1,0,0) raises and (1,0,1) lowers the calibration value by one, kept within 0 to
            // 255; an unknown value stays unknown.
            if (m.osccal.current)
                m.osccal.current = std::clamp(*m.osccal.current + (f.data == 0 ? 1 : -1), 0, 255);
            else
                problem(m, QStringLiteral("Frequenz verstellt, Kalibrierwert unbekannt"));
        } else if (f.toggle && f.channel == 1) {
            m.osccal.current = f.data;
        } else if (f == F(1, 2, 0)) {
            m.pending = {PairAction::StoreProcedure, F(0, 2, 0), QStringLiteral("Speichern unvollständig")};
        } else if (f == F(1, 2, 1)) {
            m.osccal.current = m.osccal.stored;
            m.procedure = Procedure::None;
        } else {
            problem(m, QStringLiteral("%1 im Kalibriermodus unbekannt").arg(frameText(f)));
        }
        return;
    }
    if (f.toggle && f.channel == 0) {
        if (m.procedure == Procedure::Address) {
            // Data above 6 is refused, since 7 would address all modules.
            if (f.data > 6)
                problem(m, QStringLiteral("Adresse %1 gibt es nicht").arg(f.data));
            else
                m.address = f.data;
        } else if (Setting* s = settingFor(m)) {
            s->current = f.data;
        }
    } else if (f == F(1, 1, 0)) {
        // Storing needs (1,1,0) then (0,1,0); (1,2,0) cancels and restores the stored values.
        m.pending = {PairAction::StoreProcedure, F(0, 1, 0), QStringLiteral("Speichern unvollständig")};
    } else if (f == F(1, 2, 0)) {
        if (Setting* s = settingFor(m))
            s->current = s->stored;
        if (m.procedure == Procedure::Address)
            m.address = m.storedAddress;
        m.procedure = Procedure::None;
    } else {
        problem(m, QStringLiteral("%1 im Einstellmodus unbekannt").arg(frameText(f)));
    }
}

void ModuleEmulator::setMode(ModuleState& m, int mode)
{
    // Mode 0 stops playback; a mode n from 1 to slotCount plays slot n - 1, e.g. mode 3 plays slot
    // index 2.
    if (mode > m.slotCount()) {
        problem(m, QStringLiteral("Modus Sequenz %1: dieses Modul hat nur %2 Speicherplätze").arg(mode).arg(m.slotCount()));
        return;
    }
    m.mode = mode;
    // Playback is cleared before the slot check, so an empty slot leaves the new mode set with
    // nothing playing.
    m.playback = {};
    if (mode == 0)
        return;
    const auto& slot = m.sequenceSlots[std::size_t(mode - 1)];
    if (!slot) {
        problem(m, QStringLiteral("Sequenz %1 ist leer").arg(mode));
        return;
    }
    m.playback = {true, mode, *slot, now()};
}

void ModuleEmulator::reset(ModuleState& m)
{
    // Drops any upload and procedure, puts every live value back to its stored one and resumes the
    // stored mode.
    m.upload = {};
    m.procedure = Procedure::None;
    m.address = m.storedAddress;
    for (Setting* s : {&m.brightness, &m.pinFunction, &m.osccal})
        s->current = s->stored;
    setMode(m, m.storedMode);
}

void ModuleEmulator::handleNormal(ModuleState& m, const ChannelFrame& f)
{
    if (f.channel < 3) {
        m.channels[std::size_t(f.channel)] = f.data;
        // (0,2,1) arms a commit pair here, which with a following (1,2,1) only records a problem.
        if (f == F(0, 2, 1))
            m.pending = {PairAction::CommitWithoutUpload, F(1, 2, 1), QString()};
        return;
    }
    const int d = f.data;
    if (d == 1) {
        if (f.toggle)
            problem(m, QStringLiteral("Übertragung mit Toggle 1 eröffnet"));
        // (x,3,1) then (1,2,0) opens an upload; toggle 1 on the first frame is noted but accepted.
        m.pending = {PairAction::OpenUpload, F(1, 2, 0), QStringLiteral("Übertragung nicht eröffnet")};
        return;
    }
    if (const Procedure p = procedureFor(d); p != Procedure::None) {
        m.procedure = p;
        return;
    }
    // Data 128 to 137 selects mode 0 to 9; a toggled 128 also arms the reset, which completes with
    // (0,3,0).
    if (d >= 128 && d <= 137) {
        setMode(m, d - 128);
        if (d == 128 && f.toggle)
            m.pending = {PairAction::Reset, F(0, 3, 0), QString()};
        return;
    }
    if (d == 144) {
        // 144 makes the current mode the one a reset returns to.
        m.storedMode = m.mode;
        return;
    }
    problem(m, QStringLiteral("Befehl %1 auf Kanal 3 unbekannt").arg(frameText(f)));
}

} // namespace emulator
