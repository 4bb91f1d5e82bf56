#include "editor/SequenceHistory.h"

#include "sequence/SequenceGridModel.h"

#include <QUndoCommand>

namespace {
constexpr int ClockColumnIndex = SequenceGridModel::ColClock - 1;   // in SequenceDocument::RowTexts

// The parts of a snapshot that a step covers: the clock column and the upload's own fields
// (slot, follow-up, percentages) are set to fixed values.
SequenceDocument::Snapshot covered(SequenceDocument::Snapshot s)
{
    for (auto& row : s.cells)
        row[ClockColumnIndex].clear();
    s.slotIndex = 0;
    s.followIndex = 0;
    s.percent = {0, 0, 0};
    return s;
}
} // namespace

// One edit: the sequence before and after it. The first redo comes from the push, when the
// edit has already happened.
class SequenceHistory::Step : public QUndoCommand {
public:
    Step(SequenceHistory& history, Snapshot before, Snapshot after, const QString& what, int id)
        : QUndoCommand(what), m_history(history), m_before(std::move(before)), m_after(std::move(after)), m_id(id)
    {
    }
    void undo() override { m_history.apply(m_before); }
    void redo() override
    {
        if (m_pushed)
            m_history.apply(m_after);
        m_pushed = true;
    }
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const Step*>(other);
        m_after = next->m_after;
        // A field changed back to where it started leaves nothing to take back.
        if (sameSequence(m_before, m_after))
            setObsolete(true);
        return true;
    }

private:
    SequenceHistory& m_history;
    Snapshot m_before;
    Snapshot m_after;
    int m_id;
    bool m_pushed = false;
};

SequenceHistory::SequenceHistory(std::function<Snapshot()> take, std::function<void(const Snapshot&)> restore,
                                 QObject* parent)
    : QObject(parent), m_take(std::move(take)), m_restore(std::move(restore)), m_recorded(m_take())
{
    setObjectName(QStringLiteral("SequenceHistory"));
    m_stack.setObjectName(QStringLiteral("SequenceUndoStack"));
    connect(&m_stack, &QUndoStack::indexChanged, this, &SequenceHistory::changed);
}

SequenceHistory::~SequenceHistory()
{
    // Clearing the stack on its way out would still report to the menu.
    disconnect(&m_stack, nullptr, this, nullptr);
}

bool SequenceHistory::sameSequence(const Snapshot& a, const Snapshot& b)
{
    return covered(a) == covered(b);
}

QString SequenceHistory::cellText(int col, int row)
{
    static const char* const names[] = {"", "Zeit", "Zeit", "Rot", "Grün", "Blau"};
    const char* name = col >= 1 && col <= 5 ? names[col] : "Zelle";
    return QStringLiteral("%1 in Zeile %2").arg(QString::fromUtf8(name)).arg(row);
}

void SequenceHistory::record(const QString& what, MergeId merge)
{
    if (m_restoring)
        return;
    flushCellEdit();
    push(m_take(), what, merge);
}

void SequenceHistory::push(Snapshot after, const QString& what, MergeId merge)
{
    if (sameSequence(after, m_recorded))
        return;
    Snapshot before = std::exchange(m_recorded, after);
    m_stack.push(new Step(*this, std::move(before), std::move(after), what, merge));
    emit changed();
}

void SequenceHistory::cellEdited(int col, int row)
{
    if (m_restoring)
        return;
    if (m_pendingCol != 0 && (m_pendingCol != col || m_pendingRow != row))
        flushCellEdit();
    const bool opened = m_pendingCol == 0;
    m_pendingCol = col;
    m_pendingRow = row;
    // The keystroke and its check are complete: whatever changes after this belongs to
    // another step, even when it comes before the edit is seen to end.
    m_pendingAfter = m_take();
    if (opened)
        emit changed();
}

void SequenceHistory::flushCellEdit()
{
    if (m_pendingCol == 0)
        return;
    const QString what = cellText(m_pendingCol, m_pendingRow);
    m_pendingCol = m_pendingRow = 0;
    push(std::move(m_pendingAfter), what, NoMerge);
    m_pendingAfter = {};
    emit changed();
}

void SequenceHistory::restart()
{
    m_pendingCol = m_pendingRow = 0;
    m_stack.clear();
    m_recorded = m_take();
    emit changed();
}

bool SequenceHistory::canUndo() const
{
    return m_pendingCol != 0 || m_stack.canUndo();
}

bool SequenceHistory::canRedo() const
{
    return m_pendingCol == 0 && m_stack.canRedo();
}

QString SequenceHistory::undoText() const
{
    if (m_pendingCol != 0)
        return cellText(m_pendingCol, m_pendingRow);
    return m_stack.canUndo() ? m_stack.undoText() : QString();
}

QString SequenceHistory::redoText() const
{
    return canRedo() ? m_stack.redoText() : QString();
}

void SequenceHistory::undo()
{
    flushCellEdit();
    m_stack.undo();
}

void SequenceHistory::redo()
{
    flushCellEdit();
    m_stack.redo();
}

void SequenceHistory::apply(const Snapshot& snapshot)
{
    // The fields outside the history keep their current values.
    Snapshot target = snapshot;
    const Snapshot now = m_take();
    for (std::size_t r = 0; r < target.cells.size(); ++r)
        target.cells[r][ClockColumnIndex] = now.cells[r][ClockColumnIndex];
    target.slotIndex = now.slotIndex;
    target.followIndex = now.followIndex;
    target.percent = now.percent;
    m_restoring = true;
    m_restore(target);
    m_restoring = false;
    m_recorded = m_take();
    emit restored();
}
