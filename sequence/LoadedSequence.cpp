/*
 * Builds a LoadedSequence from the values read out of a sequence file. The module variant, step
 * limit, speed and repeat come from the file header. The steps are written as text into a private
 * grid and run through the sequence check, which fills the table, reports through the caller's
 * reporter and supplies count and TS_End.
 */
#include "sequence/LoadedSequence.h"

#include "sequence/HeaderValues.h"

#include <array>

namespace {

// The grid's texts for the check: rows 1..37 of the tick and level columns.
class TextGrid : public CheckGrid {
public:
    QString cellText(int row, int column) const override
    {
        return inside(row, column) ? m_cells[std::size_t(row)][std::size_t(column)] : QString();
    }
    void setCellText(int row, int column, const QString& text) override
    {
        if (!inside(row, column))
            return;
        m_cells[std::size_t(row)][std::size_t(column)] = text;
    }

private:
    static bool inside(int row, int column)
    {
        // Row 0 and anything past StorageSteps or the Blue column fall outside: reads there give
        // an empty string and writes are dropped.
        return row >= 1 && row <= StorageSteps && column >= 0 && column <= SequenceColumn::Blue;
    }
    // One row more than StorageSteps, so rows index directly from 1.
    std::array<std::array<QString, SequenceColumn::Blue + 1>, StorageSteps + 1> m_cells;
};

} // namespace

LoadedSequence acceptSequenceFile(const RgbFileData& data, CheckReporter& reporter)
{
    LoadedSequence s;
    s.variant = moduleVariantFromFile(data.modul);
    s.maxSteps = variantMaxSteps(s.variant);
    s.speed = heldSpeed(data.speed);
    s.repeat = clampFieldValue(data.repeat, HeaderRange::RepeatMin, HeaderRange::RepeatMax);

    TextGrid grid;
    // Only the variant's first maxSteps file steps enter the grid, with file step i in grid row i
    // + 1.
    for (int i = 0; i < s.maxSteps; ++i) {
        const RgbFileStep& step = data.steps[std::size_t(i)];
        grid.setCellText(i + 1, SequenceColumn::Ticks, QString::number(step.ts));
        grid.setCellText(i + 1, SequenceColumn::Red, QString::number(step.r));
        grid.setCellText(i + 1, SequenceColumn::Green, QString::number(step.g));
        grid.setCellText(i + 1, SequenceColumn::Blue, QString::number(step.b));
    }
    s.check = runSequenceCheck(grid, reporter, s.table, s.maxSteps, s.speed);
    // The file's Count and TS_End are replaced by what the check derives.
    s.count = clampFieldValue(s.check.count, HeaderRange::CountMin, s.maxSteps);
    s.tsEnd = clampFieldValue(s.check.tsEnd, HeaderRange::TsEndMin, HeaderRange::TsEndMax);
    return s;
}
