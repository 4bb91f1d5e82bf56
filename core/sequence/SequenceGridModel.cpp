/*
 * Keeps the grid's texts in a fixed array of 38 rows by six columns and shows views only the
 * header row plus the visible step rows. setCell changes a cell and signals only rows that are
 * shown. A view's edit goes through setData to the edit handler, or, without one, straight to
 * storeEdited, which also emits cellEdited. fillFromTable writes through setCell, so cells whose
 * text is unchanged send no signal.
 */
#include "sequence/SequenceGridModel.h"

#include "sequence/SequenceTable.h"

SequenceGridModel::SequenceGridModel(QObject* parent) : QAbstractTableModel(parent) {}

QString SequenceGridModel::cell(int col, int row) const
{
    if (col < 0 || col >= Columns || row < 0 || row >= StoredRows)
        return {};
    return m_cells[row][col];
}

void SequenceGridModel::setCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= Columns || row < 0 || row >= StoredRows || m_cells[row][col] == text)
        return;
    m_cells[row][col] = text;
    // Hidden rows lie beyond rowCount, so only their text changes; with 10 visible steps, row 11
    // changes silently.
    if (row <= m_visibleSteps)
        emitCellChanged(col, row);
}

void SequenceGridModel::emitCellChanged(int col, int row)
{
    // Every cell of a step row is drawn by the row's time (empty row, end row, colours), so a
    // changed time changes the look of the whole row.
    if (col == ColTicks && row > 0)
        emit dataChanged(index(row, 0), index(row, Columns - 1));
    else
        emit dataChanged(index(row, col), index(row, col));
}

void SequenceGridModel::setVisibleSteps(int steps)
{
    // At least one step stays shown and at most 37, so rowCount stays between 2 and 38.
    steps = qBound(1, steps, StoredRows - 1);
    if (steps == m_visibleSteps)
        return;
    if (steps > m_visibleSteps) {
        // Step rows start at 1 after the header, so growing from 10 to 15 steps inserts rows 11 to
        // 15; the count changes between begin and end so views read it at endInsertRows.
        beginInsertRows({}, m_visibleSteps + 1, steps);
        m_visibleSteps = steps;
        endInsertRows();
    } else {
        beginRemoveRows({}, steps + 1, m_visibleSteps);
        m_visibleSteps = steps;
        endRemoveRows();
    }
}

void SequenceGridModel::fillFromTable(const SequenceTable& table, int steps)
{
    static const char* const headers[Columns] = {"", "Zeit (Ticks)", "Zeit (m:s.t)", "Rot", "Grün", "Blau"};
    for (int c = 0; c < Columns; ++c)
        setCell(c, 0, QString::fromUtf8(headers[c]));
    for (int r = 1; r <= steps; ++r) {
        // Grid row r shows the table's step r - 1.
        const SequenceStep s = table.step(r - 1);
        setCell(ColNumber, r, QString::number(r));
        setCell(ColTicks, r, QString::number(s.time));
        setCell(ColClock, r, QString());
        setCell(ColRed, r, QString::number(s.red));
        setCell(ColGreen, r, QString::number(s.green));
        setCell(ColBlue, r, QString::number(s.blue));
    }
}

int SequenceGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_visibleSteps + 1;
}

int SequenceGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant SequenceGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.column(), index.row());
}

bool SequenceGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The header row and the number column are read-only, as flags reports.
    if (!index.isValid() || role != Qt::EditRole || index.row() == 0 || index.column() == 0)
        return false;
    const QString text = value.toString();
    // An unchanged text counts as accepted but calls no handler, so no edit is made.
    if (m_cells[index.row()][index.column()] == text)
        return true;
    if (m_editHandler)
        m_editHandler(index.column(), index.row(), text);
    else
        storeEdited(index.column(), index.row(), text);
    return true;
}

void SequenceGridModel::storeEdited(int col, int row, const QString& text)
{
    if (col < 1 || col >= Columns || row < 1 || row >= StoredRows || m_cells[row][col] == text)
        return;
    m_cells[row][col] = text;
    emitCellChanged(col, row);
    emit cellEdited(col, row);
}

Qt::ItemFlags SequenceGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() == 0 || index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
