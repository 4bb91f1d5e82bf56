#pragma once

#include "document/SequenceDocument.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

// The undo history of the sequence: one QUndoStack command per edit, each holding the whole
// sequence before and after it (a few kilobytes; nothing needs to know how to take an edit
// back). An edit is recorded after it happened: record() compares the sequence with the state
// of the last record and pushes the difference as one step.
//
// The fields that a sequence file does not keep and the user does not edit as part of the
// sequence (slot, follow-up, percentages) and the clock column, which the window derives from
// the ticks in its display mode, are not part of a step: restoring keeps their current values.
//
// Typing in a cell is one step per cell, not per keystroke: cellEdited() only marks the cell,
// and the step is recorded when the edit ends (flushCellEdit: another cell becomes current,
// the editor closes, another edit or an undo comes).
class SequenceHistory : public QObject {
    Q_OBJECT
public:
    using Snapshot = SequenceDocument::Snapshot;

    // take: the sequence now; restore: puts a snapshot back (the window then shows it).
    SequenceHistory(std::function<Snapshot()> take, std::function<void(const Snapshot&)> restore,
                    QObject* parent = nullptr);
    ~SequenceHistory() override;

    // Merging: consecutive steps of the same field with the same id become one step.
    enum MergeId { NoMerge = -1, MergeSpeed = 1, MergeRepeat = 2 };

    // Records the change since the last record as one step named `what` (German, as the
    // menu shows it after "Rückgängig: "). Ends an open cell edit first. Nothing when the
    // sequence did not change, or while a snapshot is being restored.
    void record(const QString& what, MergeId merge = NoMerge);
    // A cell's text changed in the cell editor (col, row of the grid).
    void cellEdited(int col, int row);
    // Records the open cell edit, if any, as one step.
    void flushCellEdit();
    // Forgets every step: the sequence as it is now is where the history starts (loading a
    // file, start-up).
    void restart();

    bool canUndo() const;
    bool canRedo() const;
    // What undo and redo would take back or bring again; empty when nothing.
    QString undoText() const;
    QString redoText() const;
    void undo();
    void redo();
    // True while undo or redo puts a snapshot back.
    bool restoring() const { return m_restoring; }
    int steps() const { return m_stack.count(); }

    // Where the history stands in the two snapshots' comparison: the parts a step covers.
    static bool sameSequence(const Snapshot& a, const Snapshot& b);

signals:
    // Undo, redo, a record or a restart changed what the history offers.
    void changed();
    // Undo or redo put a snapshot back.
    void restored();

private:
    class Step;
    void apply(const Snapshot& snapshot);
    // Pushes the change from the last record to `after` as one step (none when unchanged).
    void push(Snapshot after, const QString& what, MergeId merge);
    static QString cellText(int col, int row);

    std::function<Snapshot()> m_take;
    std::function<void(const Snapshot&)> m_restore;
    QUndoStack m_stack;
    Snapshot m_recorded;   // the sequence as of the last record, undo or redo
    bool m_restoring = false;
    int m_pendingCol = 0;  // an open cell edit (0: none)
    int m_pendingRow = 0;
    Snapshot m_pendingAfter;   // the sequence after the open cell edit's last keystroke
};
