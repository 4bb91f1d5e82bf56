#include "document/SequenceDocument.h"

#include "sequence/HeaderValues.h"
#include "sequence/SequenceCheck.h"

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
    speed = clampFieldValue(speed, HeaderRange::SpeedMin, HeaderRange::SpeedMax);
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
