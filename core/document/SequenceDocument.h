#pragma once

#include "sequence/RgbFile.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

// The sequence as the program holds it, without any widget: the grid's texts (37 stored
// steps, MaxSteps of them shown), the accepted table, the header values, the module variant,
// the slot and follow-up indexes and the three percentages, and what the last complete check
// derived. The window's fields, lists, radio buttons and the grid are views of it; the check,
// the upload, the file and the preview read it, and change the sequence only through edit().
// Every value reports its changes.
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

    // What a ".rgb" save writes and an undo brings back.
    struct Sequence {
        ModuleVariant variant = ModuleVariant::ATtiny85;
        std::array<RowTexts, StorageSteps> cells{};   // grid rows 1..37
        SequenceTable table;
        int count = 1;            // as held (see above)
        int tsEnd = 0;
        int speed = 10;
        int repeat = 0;
        bool operator==(const Sequence&) const = default;
    };
    // What the last complete check derived from the sequence.
    struct CheckResults {
        int checkedCount = 0;     // the check's step count before the end mark, 0..MaxSteps
        QString checkCaption;     // the caption of "Prüfen / Übernehmen"
        bool operator==(const CheckResults&) const = default;
    };
    // Where and how the sequence is uploaded: neither saved nor undone.
    struct UploadSettings {
        int slotIndex = 0;
        int followIndex = 0;
        std::array<int, 3> percent{100, 100, 100};
        bool operator==(const UploadSettings&) const = default;
    };
    // What an edit changes and the history records: the sequence without its clock column
    // (the window derives it from the ticks in its display mode), with the check's results
    // that belong to it.
    struct State {
        Sequence sequence;
        CheckResults check;
        bool operator==(const State&) const = default;
    };
    // Every value of the document.
    struct Snapshot {
        Sequence sequence;
        CheckResults check;
        UploadSettings upload;
        bool operator==(const Snapshot&) const = default;
    };

    // The name of an edit, as the menu shows it after "Rückgängig: ".
    struct EditName {
        QString what;
        // Consecutive edits with the same id (not NoMerge) form one step.
        int merge = NoMerge;
        // A cell typed in (grid column and row; 0: none): its keystrokes form one step.
        int col = 0;
        int row = 0;
    };
    static constexpr int NoMerge = -1;
    static constexpr int MergeSpeed = 1;
    static constexpr int MergeRepeat = 2;
    static constexpr int MergeCell = 3;

    // The write access an edit's body gets. Only an edit hands it out.
    class Edit {
    public:
        SequenceGridModel& grid() { return m_document.m_grid; }
        SequenceTable& table()
        {
            m_tableTouched = true;
            return m_document.m_table;
        }
        SequenceDocument& document() { return m_document; }

    private:
        friend class SequenceDocument;
        explicit Edit(SequenceDocument& document) : m_document(document) {}
        SequenceDocument& m_document;
        bool m_tableTouched = false;
    };

    // Who records edits (the window's history). It hears of every edit once it is complete,
    // with everything the edit's own handlers changed, whatever order they were connected in.
    class Recorder {
    public:
        virtual ~Recorder() = default;
        virtual void recordEdit(const EditName& name, const State& after) = 0;
    };

    // The start-up state: ATtiny85, the start-up table, the grid filled from it (column 2
    // blank), the fields' start values; no check has run yet.
    explicit SequenceDocument(QObject* parent = nullptr);

    // The one way to change the sequence: runs `body` with write access. Edits made while it
    // runs (by `body` or by the handlers of the signals it causes, such as the check that
    // follows a typed cell) belong to it; when the outermost edit ends, the recorder hears of
    // it under that edit's name. Every setter of the sequence below is such an edit.
    void edit(const EditName& name, const std::function<void(Edit&)>& body);
    void setRecorder(Recorder* recorder) { m_recorder = recorder; }

    State state() const;
    // Puts a recorded state back as one edit the recorder does not hear of; the clock column
    // and the upload settings keep their values.
    void restoreState(const State& state);
    Snapshot snapshot() const;
    // Takes every value of the snapshot; each one that changes reports it.
    void restore(const Snapshot& snapshot);

    // Takes a ".rgb" file's content as every program loads it: the variant first (it decides
    // MaxSteps), then Count, Speed, TS_End and Repeat, each held by its field's rules, then
    // MaxSteps steps into the grid (their m:s.t cells emptied). The check follows
    // (SequenceChecker); it replaces Count and TS_End by what it derives.
    void load(const RgbFileData& data);

    // The grid's texts. Its step row count is MaxSteps and follows the variant.
    const SequenceGridModel& grid() const { return m_grid; }
    // The grid for a view: a cell the view writes (setData) becomes an edit of its own.
    QAbstractItemModel* gridItemModel() { return &m_grid; }
    // The accepted table: only the check writes it (then tableChanged()).
    const SequenceTable& table() const { return m_table; }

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
    // The upload settings, outside the sequence: set directly, never recorded.
    // The selected entries of the slot and follow-up lists (-1: none selected).
    int slotIndex() const { return m_slotIndex; }
    void setSlotIndex(int index);
    int followIndex() const { return m_followIndex; }
    void setFollowIndex(int index);
    int percent(int channel) const;
    void setPercent(int channel, int percent);

    // The check's results (set by the check, inside its edit).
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
    // A cell the grid's view wrote: stored and reported (cellEdited) inside its own edit.
    void editCell(int col, int row, const QString& text);
    void restoreValues(const Sequence& sequence, const CheckResults& check, bool clockColumn);

    Recorder* m_recorder = nullptr;
    int m_editDepth = 0;
    EditName m_editName;   // the outermost edit's
    bool m_restoring = false;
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
