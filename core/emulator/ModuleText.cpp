/*
 * Builds the German one-line descriptions of emulated modules. moduleLine reads a module's stored
 * state and its playback point at the current moment from ModuleEmulator, gathers mode, colour,
 * filled slots, upload phase, last verdict and newest problem as parts, and joins them with "; ".
 * sequenceText describes one received sequence and is used for each filled slot; the anonymous
 * helpers turn follow indices, checksums and upload phases into words.
 */
#include "emulator/ModuleText.h"

#include "emulator/ModuleEmulator.h"
#include "sequence/SequenceTable.h"

#include <QStringList>

namespace emulator {

QString modeText(int mode)
{
    // Mode 0 is the fixed colour; any other value is shown as the slot number itself, so mode 3
    // gives "Sequenz 3".
    return mode == 0 ? QStringLiteral("Feste Farbe") : QStringLiteral("Sequenz %1").arg(mode);
}

namespace {

QString followText(int follow)
{
    // Follow indices run one ahead of modes (1 fixed colour, 2 "Sequenz 1"), so subtracting one
    // reuses modeText: follow 1 gives "Feste Farbe", follow 4 gives "Sequenz 3".
    return follow == 0 ? QStringLiteral("keine") : modeText(follow - 1);
}

QString checksumText(const ReceivedSequence& s)
{
    if (s.checksumMatches())
        return QStringLiteral("Prüfsumme 0x%1 stimmt").arg(hexByte(s.checksumReceived));
    return QStringLiteral("Prüfsumme falsch (0x%1 empfangen, 0x%2 gerechnet)")
        .arg(hexByte(s.checksumReceived), hexByte(s.checksumComputed));
}

QString uploadText(const ModuleState& m)
{
    switch (m.upload.phase) {
    case UploadPhase::Bytes:
        // The count is the bytes received so far against the number the open announced, e.g. "12
        // von 45 Bytes".
        return QStringLiteral("Übertragung läuft (%1 von %2 Bytes)").arg(m.upload.bytes.size()).arg(m.upload.expectedBytes);
    case UploadPhase::Checksum:
        return QStringLiteral("Übertragung wartet auf die Prüfsumme");
    case UploadPhase::AwaitingCommit:
        return QStringLiteral("Übertragung wartet auf Speichern, Abspielen oder Abbruch");
    case UploadPhase::Idle:
        break;
    }
    // Idle yields an empty string, which moduleLine takes as the sign to leave the upload part
    // out.
    return QString();
}

} // namespace

QString sequenceText(const ReceivedSequence& s)
{
    // A speed code of 0 counts as 1, so one tick lasts at least 2 ms, the same tick length pointAt
    // uses; the end tick is turned into a time at that tick length.
    const int speed = 2 * std::max(1, s.speedCode);
    return QStringLiteral("%1 Schritte, %2, Wdh. %3, Folge %4, %5")
        .arg(s.count)
        .arg(ticks::clockText(ticks::TicksToMs(s.tsEnd, speed)))
        .arg(s.repeat)
        .arg(followText(s.followIndex), checksumText(s));
}

QString moduleLine(const ModuleEmulator& emulator, int index)
{
    const ModuleState& m = emulator.module(index);
    const PlaybackPoint p = emulator.pointNow(index);
    QStringList parts;
    parts << QStringLiteral("Modus %1 (gespeichert %2)").arg(modeText(m.mode), modeText(m.storedMode));
    if (p.playing)
        parts << (p.source == 0 ? QStringLiteral("spielt die übertragene Sequenz")
                                : QStringLiteral("spielt Sequenz %1").arg(p.source));
    parts << QStringLiteral("Farbe %1,%2,%3").arg(p.colour.red).arg(p.colour.green).arg(p.colour.blue);
    QStringList filled;
    // Only the variant's slots are listed (5 for 33 steps, 9 for 37), although the array always
    // holds MaxSlots entries.
    for (int i = 0; i < m.slotCount(); ++i)
        if (const auto& s = m.sequenceSlots[std::size_t(i)])
            filled << QStringLiteral("Sequenz %1: %2").arg(i + 1).arg(sequenceText(*s));
    parts << (filled.isEmpty() ? QStringLiteral("Speicherplätze leer") : filled.join(QStringLiteral("; ")));
    if (const QString u = uploadText(m); !u.isEmpty())
        parts << u;
    if (m.lastVerdict != UploadVerdict::None)
        parts << QStringLiteral("letzte Übertragung: %1").arg(m.lastVerdictText);
    // Only the newest problem is shown; the older ones stay in the list.
    if (!m.problems.isEmpty())
        parts << QStringLiteral("Fehler: %1").arg(m.problems.last());
    QString line = QStringLiteral("Modul %1 (Adresse %2, %3 Schritte): ").arg(index).arg(m.address).arg(m.steps) +
                   parts.join(QStringLiteral("; "));
    // The mark is appended after everything else, so it always ends the line.
    if (!emulator.confirmed())
        line += QStringLiteral(" (gesendet, nicht bestätigt)");
    return line;
}

} // namespace emulator
