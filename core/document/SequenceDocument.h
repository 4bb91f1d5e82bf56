#pragma once

#include "sequence/RgbFile.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"

#include <QObject>
#include <QString>

#include <array>

// The sequence as the program holds it, without any widget: the grid's texts (37 stored
// steps, MaxSteps of them shown), the accepted table, the header values, the module variant,
// the slot and follow-up indexes and the three percentages, and what the last complete check
// derived. The window's fields, lists, radio buttons and the grid are views of it; the check,
// the upload, the file and the preview read and write it. Every value reports its changes.
//
// Each value is held by the rules its field holds it by: Speed 2..510 and even, Repeat 0..255, TS_End
// 0..65535, the percentages 0..100, Count 1..MaxSteps. Count keeps the value it was set to
// (held to the range of that moment), so a MaxSteps lowered and raised again reads it again.
class SequenceDocument : public QObject {
    Q_OBJECT
public:
    // Columns 1..5 of a grid row (ticks, m:s.t, red, green, blue).
    static constexpr int EditableColumns = 5;
    using RowTexts = std::array<QString, EditableColumns>;

    // Everything a ".rgb" save writes and the header fields show, plus the check's results.
    struct Snapshot {
        ModuleVariant variant = ModuleVariant::ATtiny85;
        std::array<RowTexts, StorageSteps> cells{};   // grid rows 1..37
        SequenceTable table;
        int count = 1;            // as held (see above)
        int tsEnd = 0;
        int speed = 10;
        int repeat = 0;
        int slotIndex = 0;
        int followIndex = 0;
        std::array<int, 3> percent{100, 100, 100};
        int checkedCount = 0;     // the check's step count before the end mark, 0..MaxSteps
        QString checkCaption;     // the caption of "Prüfen / Übernehmen"
        bool operator==(const Snapshot&) const = default;
    };

    // The start-up state: ATtiny85, the start-up table, the grid filled from it (column 2
    // blank), the fields' start values; no check has run yet.
    explicit SequenceDocument(QObject* parent = nullptr);

    Snapshot snapshot() const;
    // Takes every value of the snapshot; each one that changes reports it.
    void restore(const Snapshot& snapshot);

    // Takes a ".rgb" file's content as every program loads it: the variant first (it decides
    // MaxSteps), then Count, Speed, TS_End and Repeat, each held by its field's rules, then
    // MaxSteps steps into the grid (their m:s.t cells emptied). The check follows
    // (SequenceChecker); it replaces Count and TS_End by what it derives.
    void load(const RgbFileData& data);

    // The grid's texts. Its step row count is MaxSteps and follows the variant.
    SequenceGridModel& grid() { return m_grid; }
    const SequenceGridModel& grid() const { return m_grid; }
    // The accepted table: only the check writes it (then tableChanged()).
    SequenceTable& table() { return m_table; }
    const SequenceTable& table() const { return m_table; }
    void notifyTableChanged() { emit tableChanged(); }

    ModuleVariant variant() const { return m_variant; }
    // MaxSteps of the variant: 37 or 33.
    int maxSteps() const { return m_grid.visibleSteps(); }
    // Sets the variant and with it MaxSteps (the grid's step row count).
    void setVariant(ModuleVariant variant);

    int count() const;
    void setCount(int count);
    int tsEnd() const { return m_tsEnd; }
    void setTsEnd(int tsEnd);
    int speed() const { return m_speed; }
    void setSpeed(int speed);
    int repeat() const { return m_repeat; }
    void setRepeat(int repeat);
    // The selected entries of the slot and follow-up lists (-1: none selected).
    int slotIndex() const { return m_slotIndex; }
    void setSlotIndex(int index);
    int followIndex() const { return m_followIndex; }
    void setFollowIndex(int index);
    int percent(int channel) const;
    void setPercent(int channel, int percent);

    int checkedCount() const { return m_checkedCount; }
    void setCheckedCount(int count);
    QString checkCaption() const { return m_checkCaption; }
    void setCheckCaption(const QString& caption);

signals:
    void variantChanged(ModuleVariant variant);
    void countChanged(int count);
    void tsEndChanged(int tsEnd);
    void speedChanged(int speed);
    void repeatChanged(int repeat);
    void slotIndexChanged(int index);
    void followIndexChanged(int index);
    void percentChanged(int channel, int percent);
    void checkedCountChanged(int count);
    void checkCaptionChanged(const QString& caption);
    void tableChanged();

private:
    SequenceGridModel m_grid;
    SequenceTable m_table;
    ModuleVariant m_variant = ModuleVariant::ATtiny85;
    int m_countHeld = 1;
    int m_tsEnd = 0;
    int m_speed = 10;
    int m_repeat = 0;
    int m_slotIndex = 0;
    int m_followIndex = 0;
    std::array<int, 3> m_percent{100, 100, 100};
    int m_checkedCount = 0;
    QString m_checkCaption;
};
