#pragma once

#include "document/SequenceDocument.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

// The undo history of the sequence: one QUndoStack command per edit, each holding the
// recorded state (the sequence and its check's results) before and after it. The sequence
// document reports every edit once it is complete (SequenceDocument::Recorder), so a step
// holds the change and everything its handlers did (the check that follows a typed cell),
// whatever order those handlers were connected in.
//
// The upload settings (slot, follow-up, percentages) and the clock column, which the window
// derives from the ticks in its display mode, are not part of a step: undo leaves them alone.
//
// Typing in a cell is one step per cell, not per keystroke: the keystrokes of one cell merge
// into one step until the edit ends (flushCellEdit: another cell becomes current, the editor
// closes, another edit or an undo comes).
//
// The stack's clean state says whether the sequence is saved: setClean on a save or a load,
// and a step that brings the sequence back to the saved one makes that index the clean one.
class SequenceHistory : public QObject, public SequenceDocument::Recorder {
    Q_OBJECT
public:
    using State = SequenceDocument::State;

    // The stack keeps this many steps; the oldest go first. A step keeps about 11 kB
    // (bench_undo: two states of 37 rows of texts and the table), so the history stays near
    // 11 MB while a long session's edits can still be taken back.
    static constexpr int UndoLimit = 1000;

    // take: the recorded state now; restore: puts a state back (the window then shows it).
    SequenceHistory(std::function<State()> take, std::function<void(const State&)> restore,
                    QObject* parent = nullptr);
    ~SequenceHistory() override;

    // Merging: consecutive steps of the same field with the same id become one step.
    enum MergeId {
        NoMerge = SequenceDocument::NoMerge,
        MergeSpeed = SequenceDocument::MergeSpeed,
        MergeRepeat = SequenceDocument::MergeRepeat,
        MergeCell = SequenceDocument::MergeCell,
    };

    // An edit of the document is complete: the change since the last record becomes a step
    // named after the edit (none when the recorded state did not change, or while a state
    // is being put back).
    void recordEdit(const SequenceDocument::EditName& name, const State& after) override;
    // Ends an open cell edit: the next keystroke starts another step.
    void flushCellEdit();
    // Forgets every step: the sequence as it is now is where the history starts and what
    // counts as saved (loading a file, start-up).
    void restart();
    // The sequence as it is now is saved.
    void markClean();
    // Whether the sequence is the one last saved or loaded: the stack's clean state.
    bool isClean() const { return m_stack.isClean(); }

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    // What undo and redo would take back or bring again; empty when nothing.
    QString undoText() const;
    QString redoText() const;
    void undo();
    void redo();
    // True while undo or redo puts a state back.
    bool restoring() const { return m_restoring; }
    // The finished steps: a cell still being typed in is not one yet.
    int steps() const { return m_stack.count() - (m_openCell ? 1 : 0); }

signals:
    // Undo, redo, a record or a restart changed what the history offers.
    void changed();
    // Undo or redo put a state back.
    void restored();
    // The clean state changed (see isClean).
    void cleanChanged(bool clean);

private:
    class Step;
    void apply(const State& state);
    // The saved sequence reached again: this index is the clean one.
    void cleanWhenSaved();

    std::function<State()> m_take;
    std::function<void(const State&)> m_restore;
    QUndoStack m_stack;
    State m_recorded;   // as of the last record, undo or redo
    State m_saved;      // as of the last save or load
    bool m_restoring = false;
    Step* m_openCell = nullptr;
    bool m_merged = false;        // the last push merged into the step on top   // the step of the cell being typed in, while its edit is open
};
