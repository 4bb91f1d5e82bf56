/*
 * Runs every change to the sequence through edit(), which counts nesting so that edits made by
 * signal handlers join the outermost one, and gives the recorder the name and resulting State only
 * when that outermost edit ends and no restore is running. The setters clamp their input, return
 * early on no change and otherwise emit inside an edit; the upload settings bypass edit()
 * entirely. state() and snapshot() read the values out, restoreState() and restore() write them
 * back through restoreValues(), and load() feeds a file through the same setters.
 */
#include "document/SequenceDocument.h"

#include "sequence/HeaderValues.h"
#include "sequence/CheckRules.h"
#include "sequence/SequenceLoad.h"

#include <algorithm>

SequenceDocument::SequenceDocument(QObject* parent)
    : QObject(parent), m_checkCaption(::checkCaption())
{
    // Rows beyond the visible MaxSteps are filled too, so they already hold texts when a variant
    // shows more rows.
    m_grid.setVisibleSteps(variantMaxSteps(m_variant));
    m_grid.fillFromTable(m_table, StorageSteps);
    // What the grid's view writes is an edit like any other.
    m_grid.setEditHandler([this](int col, int row, const QString& text) { editCell(col, row, text); });
}

namespace {
// RowTexts slot 0 is grid column 1, so the 1-based clock column sits one lower.
constexpr int ClockIndex = SequenceGridModel::ColClock - 1;   // in RowTexts
} // namespace

void SequenceDocument::edit(const EditName& name, const std::function<void(Edit&)>& body)
{
    // Only the outermost call keeps its name: a check run from a cell's handler is recorded under
    // the cell's name.
    if (m_editDepth == 0)
        m_editName = name;
    Edit e(*this);
    {
        // The depth comes back down even when a handler throws.
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(m_editDepth);
        // If body throws, the exception leaves before the recorder call, so a failed edit is never
        // recorded.
        body(e);
        // Each level has its own Edit, so tableChanged follows any body that asked for table(),
        // even one that changed nothing.
        if (e.m_tableTouched)
            emit tableChanged();
    }
    // The outermost edit has ended, and with it every handler its changes ran.
    if (m_editDepth == 0 && m_recorder && !m_restoring)
        m_recorder->recordEdit(m_editName, state());
}

void SequenceDocument::editCell(int col, int row, const QString& text)
{
    static const char* const names[] = {"", "Zeit", "Zeit", "Rot", "Grün", "Blau"};
    const char* name = col >= 1 && col <= 5 ? names[col] : "Zelle";
    // Columns 1 and 2 both read Zeit and others Zelle; with MergeCell and the position, keystrokes
    // in one cell merge, so column 3, row 4 becomes "Rot in Zeile 4".
    const EditName cell{QStringLiteral("%1 in Zeile %2").arg(QString::fromUtf8(name)).arg(row), MergeCell, col, row};
    edit(cell, [&](Edit& e) { e.grid().storeEdited(col, row, text); });
}

SequenceDocument::State SequenceDocument::state() const
{
    State s;
    s.sequence.variant = m_variant;
    // Covers every stored row, not only the visible ones; the clock slot stays empty, so states
    // differing only in clock texts compare equal.
    for (int r = 1; r <= StorageSteps; ++r)
        for (int c = 0; c < EditableColumns; ++c)
            if (c != ClockIndex)
                s.sequence.cells[std::size_t(r - 1)][std::size_t(c)] = m_grid.cell(c + 1, r);
    s.sequence.table = m_table;
    // The held Count, not count(), so a value above the current MaxSteps survives an undo.
    s.sequence.count = m_countHeld;
    s.sequence.tsEnd = m_tsEnd;
    s.sequence.speed = m_speed;
    s.sequence.repeat = m_repeat;
    s.check.checkedCount = m_checkedCount;
    s.check.checkCaption = m_checkCaption;
    return s;
}

SequenceDocument::Snapshot SequenceDocument::snapshot() const
{
    const State now = state();
    Snapshot s{now.sequence, now.check, {m_slotIndex, m_followIndex, m_percent}};
    for (int r = 1; r <= StorageSteps; ++r)
        s.sequence.cells[std::size_t(r - 1)][ClockIndex] = m_grid.cell(SequenceGridModel::ColClock, r);
    return s;
}

void SequenceDocument::restoreState(const State& s)
{
    // Only the outermost restore clears the flag on leaving, even by exception, so nested restores
    // keep the recorder silent until the first one ends.
    const bool outer = !m_restoring;
    m_restoring = true;
    struct Done {
        bool& restoring;
        bool outer;
        ~Done()
        {
            if (outer)
                restoring = false;
        }
    } done{m_restoring, outer};
    // false: the clock cells keep their text, which State does not carry.
    restoreValues(s.sequence, s.check, false);
}

void SequenceDocument::restore(const Snapshot& s)
{
    // The flag is not set here, so a recorder hears of these values as an unnamed edit; the upload
    // settings change outside it.
    restoreValues(s.sequence, s.check, true);
    setSlotIndex(s.upload.slotIndex);
    setFollowIndex(s.upload.followIndex);
    for (int c = 0; c < 3; ++c)
        setPercent(c, s.upload.percent[std::size_t(c)]);
}

void SequenceDocument::restoreValues(const Sequence& s, const CheckResults& check, bool clockColumn)
{
    edit({}, [&](Edit& e) {
        // The variant first: it decides how many rows the grid shows.
        setVariant(s.variant);
        for (int r = 1; r <= StorageSteps; ++r)
            for (int c = 0; c < EditableColumns; ++c)
                if (clockColumn || c != ClockIndex)
                    e.grid().setCell(c + 1, r, s.cells[std::size_t(r - 1)][std::size_t(c)]);
        // Only a differing table is assigned, since reaching table() alone fires tableChanged.
        if (!(m_table == s.table))
            e.table() = s.table;
        const int countBefore = count();
        // Set directly: setCount would clamp to the current MaxSteps and lose a held value above
        // it.
        m_countHeld = s.count;
        if (count() != countBefore)
            emit countChanged(count());
        setTsEnd(s.tsEnd);
        setSpeed(s.speed);
        setRepeat(s.repeat);
        setCheckedCount(check.checkedCount);
        setCheckCaption(check.checkCaption);
    });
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
    // Read when asked, so it gives the MaxSteps of a variant the load has already selected.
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
    // One named edit around the whole load: the setters it calls nest inside it, so the file
    // becomes one undo step.
    edit({QStringLiteral("RGB-Sequenz laden")}, [&](Edit& e) {
        DocumentLoadTarget target(*this, e.grid());
        applySequenceFile(data, target);
    });
}

void SequenceDocument::setVariant(ModuleVariant variant)
{
    if (variant == m_variant)
        return;
    static const char* const captions[] = {"ATtin85", "ATtin45", "ATtin45 (MS)"};
    edit({QStringLiteral("Modulvariante %1").arg(QString::fromUtf8(captions[int(variant)]))}, [&](Edit& e) {
        // A held Count of 37 reads 33 once the variant shows 33 rows and 37 again on the way back,
        // so countChanged fires both times.
        const int countBefore = count();
        m_variant = variant;
        e.grid().setVisibleSteps(variantMaxSteps(variant));
        emit variantChanged(variant);
        if (count() != countBefore)
            emit countChanged(count());
    });
}

int SequenceDocument::count() const
{
    return clampFieldValue(m_countHeld, HeaderRange::CountMin, maxSteps());
}

void SequenceDocument::setCount(int count)
{
    edit({}, [&](Edit&) {
        const int before = this->count();
        // Held to the range of this moment: with MaxSteps 33, 40 is held as 33 and stays 33 when
        // MaxSteps grows to 37.
        m_countHeld = clampFieldValue(count, HeaderRange::CountMin, maxSteps());
        if (this->count() != before)
            emit countChanged(this->count());
    });
}

void SequenceDocument::setTsEnd(int tsEnd)
{
    // Clamped before comparing, so an input that clamps to the held value opens no edit.
    tsEnd = clampFieldValue(tsEnd, HeaderRange::TsEndMin, HeaderRange::TsEndMax);
    if (tsEnd == m_tsEnd)
        return;
    edit({}, [&](Edit&) {
        m_tsEnd = tsEnd;
        emit tsEndChanged(tsEnd);
    });
}

void SequenceDocument::setSpeed(int speed)
{
    // An odd Speed (from a file, a typed value) becomes the even tick length it stands for.
    speed = heldSpeed(speed);
    if (speed == m_speed)
        return;
    // MergeSpeed lets consecutive Speed changes form one undo step; MergeRepeat does the same for
    // Repeat below.
    edit({QStringLiteral("Intervall"), MergeSpeed}, [&](Edit&) {
        m_speed = speed;
        emit speedChanged(speed);
    });
}

void SequenceDocument::setRepeat(int repeat)
{
    repeat = clampFieldValue(repeat, HeaderRange::RepeatMin, HeaderRange::RepeatMax);
    if (repeat == m_repeat)
        return;
    edit({QStringLiteral("Wiederholungen"), MergeRepeat}, [&](Edit&) {
        m_repeat = repeat;
        emit repeatChanged(repeat);
    });
}

void SequenceDocument::setSlotIndex(int index)
{
    if (index == m_slotIndex)
        return;
    // No edit: the upload settings are never recorded or undone.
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
    // An out-of-range channel reads the nearest one: -1 reads channel 0, 5 reads channel 2.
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
    // An unnamed edit: inside the check's edit it joins that one.
    edit({}, [&](Edit&) {
        m_checkedCount = count;
        emit checkedCountChanged(count);
    });
}

void SequenceDocument::setCheckCaption(const QString& caption)
{
    if (caption == m_checkCaption)
        return;
    edit({}, [&](Edit&) {
        m_checkCaption = caption;
        emit checkCaptionChanged(caption);
    });
}
