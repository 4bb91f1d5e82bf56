#pragma once

#include "sequence/RgbFile.h"
#include "sequence/SequenceCheck.h"
#include "sequence/SequenceTable.h"
#include "document/UploadSession.h"

#include <QString>

// A sequence file taken in as the window's load takes it, without the window: the variant
// from "Modul" decides MaxSteps, the header values are held within their fields' ranges
// (Speed kept even), the steps go into a grid of texts and the check accepts them into a
// table, deriving Count and TS_End. What the check reports goes to `reporter`.

struct LoadedSequence {
    ModuleVariant variant = ModuleVariant::ATtiny85;
    int maxSteps = 37;
    SequenceTable table;
    CheckResult check;  // check.complete is false when a tick cell held no integer
    int count = 1;      // as Count_CSpinEdit holds it after the check: 1..maxSteps
    int tsEnd = 0;      // as TSEnd_CSpinEdit holds it after the check
    int speed = 10;     // as Speed_CSpinEdit holds it: 2..510, even
    int repeat = 0;     // as CSE_PlayMode holds it: 0..255
};

LoadedSequence acceptSequenceFile(const RgbFileData& data, CheckReporter& reporter);

// An upload's values from a loaded sequence: its header values and checked table, with the
// slot, follow-up and percentages the front end chose. tintaro-send and the bridge upload
// through it.
class LoadedSequenceSource : public UploadSource {
public:
    LoadedSequenceSource(const LoadedSequence& sequence, int slotIndex, int followIndex,
                         protocol::Percentages percent = {})
        : m_s(sequence), m_slotIndex(slotIndex), m_followIndex(followIndex), m_percent(percent)
    {
    }
    int count() const override { return m_s.count; }
    int speed() const override { return m_s.speed; }
    int tsEnd() const override { return m_s.tsEnd; }
    SequenceStep step(int index) const override { return m_s.table.step(index); }
    protocol::Percentages percentages() const override { return m_percent; }
    int repeat() const override { return m_s.repeat; }
    int slotIndex() const override { return m_slotIndex; }
    int followIndex() const override { return m_followIndex; }

private:
    const LoadedSequence& m_s;
    int m_slotIndex;
    int m_followIndex;
    protocol::Percentages m_percent;
};
