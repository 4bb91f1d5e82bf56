#include "document/LoadedSequence.h"

#include "sequence/HeaderValues.h"
#include "sequence/SequenceLoad.h"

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
        return row >= 1 && row <= StorageSteps && column >= 0 && column <= SequenceColumn::Blue;
    }
    std::array<std::array<QString, SequenceColumn::Blue + 1>, StorageSteps + 1> m_cells;
};

// The load's receiver without a window: the header values held as the fields hold them, the
// steps as texts for the check, which then derives Count and TS_End.
class LoadInto : public SequenceLoadTarget {
public:
    LoadInto(LoadedSequence& s, CheckReporter& reporter) : m_s(s), m_reporter(reporter) {}

    void selectVariant(ModuleVariant variant) override
    {
        m_s.variant = variant;
        m_s.maxSteps = variantMaxSteps(variant);
    }
    void setCount(int value) override { m_s.count = clampFieldValue(value, HeaderRange::CountMin, m_s.maxSteps); }
    void setSpeed(int value) override { m_s.speed = heldSpeed(value); }
    void setTsEnd(int value) override
    {
        m_s.tsEnd = clampFieldValue(value, HeaderRange::TsEndMin, HeaderRange::TsEndMax);
    }
    void setRepeat(int value) override
    {
        m_s.repeat = clampFieldValue(value, HeaderRange::RepeatMin, HeaderRange::RepeatMax);
    }
    int stepCount() const override { return m_s.maxSteps; }
    void setStep(int index, const RgbFileStep& step) override
    {
        const int row = index + 1;
        m_grid.setCellText(row, SequenceColumn::Ticks, QString::number(step.ts));
        m_grid.setCellText(row, SequenceColumn::Red, QString::number(step.r));
        m_grid.setCellText(row, SequenceColumn::Green, QString::number(step.g));
        m_grid.setCellText(row, SequenceColumn::Blue, QString::number(step.b));
    }
    void stepsLoaded() override
    {
        m_s.check = runSequenceCheck(m_grid, m_reporter, m_s.table, m_s.maxSteps, m_s.speed);
        // The file's Count and TS_End are replaced by what the check derives.
        m_s.count = clampFieldValue(m_s.check.count, HeaderRange::CountMin, m_s.maxSteps);
        m_s.tsEnd = clampFieldValue(m_s.check.tsEnd, HeaderRange::TsEndMin, HeaderRange::TsEndMax);
    }

private:
    LoadedSequence& m_s;
    CheckReporter& m_reporter;
    TextGrid m_grid;
};

} // namespace

LoadedSequence acceptSequenceFile(const RgbFileData& data, CheckReporter& reporter)
{
    LoadedSequence s;
    LoadInto target(s, reporter);
    applySequenceFile(data, target);
    return s;
}
