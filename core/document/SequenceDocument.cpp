#include "document/SequenceDocument.h"

#include "sequence/HeaderValues.h"
#include "sequence/SequenceCheck.h"
#include "sequence/SequenceLoad.h"

#include <algorithm>

SequenceDocument::SequenceDocument(QObject* parent)
    : QObject(parent), m_checkCaption(::checkCaption())
{
    m_grid.setVisibleSteps(variantMaxSteps(m_variant));
    m_grid.fillFromTable(m_table, StorageSteps);
}

SequenceDocument::Snapshot SequenceDocument::snapshot() const
{
    Snapshot s;
    s.variant = m_variant;
    for (int r = 1; r <= StorageSteps; ++r)
        for (int c = 0; c < EditableColumns; ++c)
            s.cells[std::size_t(r - 1)][std::size_t(c)] = m_grid.cell(c + 1, r);
    s.table = m_table;
    s.count = m_countHeld;
    s.tsEnd = m_tsEnd;
    s.speed = m_speed;
    s.repeat = m_repeat;
    s.slotIndex = m_slotIndex;
    s.followIndex = m_followIndex;
    s.percent = m_percent;
    s.checkedCount = m_checkedCount;
    s.checkCaption = m_checkCaption;
    return s;
}

void SequenceDocument::restore(const Snapshot& s)
{
    // The variant first: it decides how many rows the grid shows.
    setVariant(s.variant);
    for (int r = 1; r <= StorageSteps; ++r)
        for (int c = 0; c < EditableColumns; ++c)
            m_grid.setCell(c + 1, r, s.cells[std::size_t(r - 1)][std::size_t(c)]);
    if (!(m_table == s.table)) {
        m_table = s.table;
        emit tableChanged();
    }
    const int countBefore = count();
    m_countHeld = s.count;
    if (count() != countBefore)
        emit countChanged(count());
    setTsEnd(s.tsEnd);
    setSpeed(s.speed);
    setRepeat(s.repeat);
    setSlotIndex(s.slotIndex);
    setFollowIndex(s.followIndex);
    for (int c = 0; c < 3; ++c)
        setPercent(c, s.percent[std::size_t(c)]);
    setCheckedCount(s.checkedCount);
    setCheckCaption(s.checkCaption);
}

namespace {
// The load's receiver: the document's own setters, so a loaded value is held as a typed one.
class DocumentLoadTarget : public SequenceLoadTarget {
public:
    DocumentLoadTarget(SequenceDocument& document, SequenceGridModel& grid) : m_document(document), m_grid(grid) {}
    void selectVariant(ModuleVariant variant) override { m_document.setVariant(variant); }
    void setCount(int value) override { m_document.setCount(value); }
    void setSpeed(int value) override { m_document.setSpeed(value); }
    void setTsEnd(int value) override { m_document.setTsEnd(value); }
    void setRepeat(int value) override { m_document.setRepeat(value); }
    int stepCount() const override { return m_document.maxSteps(); }
    void setStep(int index, const RgbFileStep& step) override
    {
        const int row = index + 1;
        m_grid.setCell(SequenceGridModel::ColTicks, row, QString::number(step.ts));
        m_grid.setCell(SequenceGridModel::ColRed, row, QString::number(step.r));
        m_grid.setCell(SequenceGridModel::ColGreen, row, QString::number(step.g));
        m_grid.setCell(SequenceGridModel::ColBlue, row, QString::number(step.b));
        m_grid.setCell(SequenceGridModel::ColClock, row, QString());
    }
    void stepsLoaded() override {}

private:
    SequenceDocument& m_document;
    SequenceGridModel& m_grid;
};
} // namespace

void SequenceDocument::load(const RgbFileData& data)
{
    DocumentLoadTarget target(*this, m_grid);
    applySequenceFile(data, target);
}

void SequenceDocument::setVariant(ModuleVariant variant)
{
    if (variant == m_variant)
        return;
    const int countBefore = count();
    m_variant = variant;
    m_grid.setVisibleSteps(variantMaxSteps(variant));
    emit variantChanged(variant);
    if (count() != countBefore)
        emit countChanged(count());
}

int SequenceDocument::count() const
{
    return clampFieldValue(m_countHeld, HeaderRange::CountMin, maxSteps());
}

void SequenceDocument::setCount(int count)
{
    const int before = this->count();
    m_countHeld = clampFieldValue(count, HeaderRange::CountMin, maxSteps());
    if (this->count() != before)
        emit countChanged(this->count());
}

void SequenceDocument::setTsEnd(int tsEnd)
{
    tsEnd = clampFieldValue(tsEnd, HeaderRange::TsEndMin, HeaderRange::TsEndMax);
    if (tsEnd == m_tsEnd)
        return;
    m_tsEnd = tsEnd;
    emit tsEndChanged(tsEnd);
}

void SequenceDocument::setSpeed(int speed)
{
    // An odd Speed (from a file, a typed value) becomes the even tick length it stands for.
    speed = heldSpeed(speed);
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged(speed);
}

void SequenceDocument::setRepeat(int repeat)
{
    repeat = clampFieldValue(repeat, HeaderRange::RepeatMin, HeaderRange::RepeatMax);
    if (repeat == m_repeat)
        return;
    m_repeat = repeat;
    emit repeatChanged(repeat);
}

void SequenceDocument::setSlotIndex(int index)
{
    if (index == m_slotIndex)
        return;
    m_slotIndex = index;
    emit slotIndexChanged(index);
}

void SequenceDocument::setFollowIndex(int index)
{
    if (index == m_followIndex)
        return;
    m_followIndex = index;
    emit followIndexChanged(index);
}

int SequenceDocument::percent(int channel) const
{
    return m_percent[std::size_t(std::clamp(channel, 0, 2))];
}

void SequenceDocument::setPercent(int channel, int percent)
{
    if (channel < 0 || channel > 2)
        return;
    percent = clampFieldValue(percent, HeaderRange::PercentMin, HeaderRange::PercentMax);
    int& held = m_percent[std::size_t(channel)];
    if (percent == held)
        return;
    held = percent;
    emit percentChanged(channel, percent);
}

void SequenceDocument::setCheckedCount(int count)
{
    if (count == m_checkedCount)
        return;
    m_checkedCount = count;
    emit checkedCountChanged(count);
}

void SequenceDocument::setCheckCaption(const QString& caption)
{
    if (caption == m_checkCaption)
        return;
    m_checkCaption = caption;
    emit checkCaptionChanged(caption);
}
