#include "editor/SequenceHistory.h"

#include <QUndoCommand>

// One edit: the recorded state before and after it. The first redo comes from the push, when
// the edit has already happened.
class SequenceHistory::Step : public QUndoCommand {
public:
    Step(SequenceHistory& history, State before, State after, const SequenceDocument::EditName& name)
        : QUndoCommand(name.what), m_history(history), m_before(std::move(before)), m_after(std::move(after)),
          m_id(name.merge), m_col(name.col), m_row(name.row)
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
        // A cell's keystrokes merge while its edit is open, and only into that cell's step.
        if (m_id == MergeCell && (m_history.m_openCell != this || next->m_col != m_col || next->m_row != m_row))
            return false;
        m_after = next->m_after;
        m_history.m_merged = true;
        // A field or cell changed back to where it started leaves nothing to take back.
        if (m_before == m_after) {
            setObsolete(true);
            if (m_history.m_openCell == this)
                m_history.m_openCell = nullptr;
        }
        return true;
    }

private:
    SequenceHistory& m_history;
    State m_before;
    State m_after;
    int m_id;
    int m_col;
    int m_row;
    bool m_pushed = false;
};

SequenceHistory::SequenceHistory(std::function<State()> take, std::function<void(const State&)> restore,
                                 QObject* parent)
    : QObject(parent), m_take(std::move(take)), m_restore(std::move(restore)), m_recorded(m_take()),
      m_saved(m_recorded)
{
    setObjectName(QStringLiteral("SequenceHistory"));
    m_stack.setObjectName(QStringLiteral("SequenceUndoStack"));
    m_stack.setUndoLimit(UndoLimit);
    connect(&m_stack, &QUndoStack::indexChanged, this, &SequenceHistory::changed);
    connect(&m_stack, &QUndoStack::cleanChanged, this, &SequenceHistory::cleanChanged);
}

SequenceHistory::~SequenceHistory()
{
    // Clearing the stack on its way out would still report to the menu.
    disconnect(&m_stack, nullptr, this, nullptr);
}

void SequenceHistory::recordEdit(const SequenceDocument::EditName& name, const State& after)
{
    if (m_restoring)
        return;
    if (name.merge != MergeCell)
        flushCellEdit();
    if (after == m_recorded)
        return;
    State before = std::exchange(m_recorded, after);
    auto* step = new Step(*this, std::move(before), after, name);
    m_merged = false;
    m_stack.push(step);   // merged into the step on top (and deleted), or on top itself
    if (!m_merged)
        m_openCell = name.merge == MergeCell ? step : nullptr;
    cleanWhenSaved();
    emit changed();
}

void SequenceHistory::flushCellEdit()
{
    m_openCell = nullptr;
}

void SequenceHistory::restart()
{
    m_openCell = nullptr;
    m_stack.clear();
    m_recorded = m_take();
    markClean();
    emit changed();
}

void SequenceHistory::markClean()
{
    flushCellEdit();
    m_saved = m_recorded = m_take();
    m_stack.setClean();
}

void SequenceHistory::cleanWhenSaved()
{
    if (!m_stack.isClean() && m_recorded == m_saved)
        m_stack.setClean();
}

QString SequenceHistory::undoText() const
{
    return m_stack.canUndo() ? m_stack.undoText() : QString();
}

QString SequenceHistory::redoText() const
{
    return m_stack.canRedo() ? m_stack.redoText() : QString();
}

void SequenceHistory::undo()
{
    flushCellEdit();
    m_stack.undo();
    cleanWhenSaved();
}

void SequenceHistory::redo()
{
    flushCellEdit();
    m_stack.redo();
    cleanWhenSaved();
}

void SequenceHistory::apply(const State& state)
{
    m_restoring = true;
    m_restore(state);
    m_restoring = false;
    m_recorded = m_take();
    emit restored();
}
