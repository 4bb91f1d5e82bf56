#include "app/SequenceFileCommands.h"

#include "app/VariantProfiles.h"
#include "sequence/DecimalText.h"
#include "sequence/FileName.h"
#include "sequence/SequenceLoad.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/Prompts.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QFileInfo>

namespace {

FileDialogRequest fileRequest(const QString& title, bool mustExist)
{
    FileDialogRequest r;
    r.title = title;
    r.filters = {QStringLiteral("RGB-Sequenz (*.rgb)"), QStringLiteral("Alle Dateien (*.*)")};
    r.defaultSuffix = QStringLiteral("rgb");
    r.mustExist = mustExist;
    return r;
}

// The grid columns of a step's four values, in the order of RgbFileStep.
struct StepColumn {
    int column;
    qint64 RgbFileStep::*field;
};
constexpr StepColumn StepColumns[] = {
    {SequenceGridModel::ColTicks, &RgbFileStep::ts},
    {SequenceGridModel::ColRed, &RgbFileStep::r},
    {SequenceGridModel::ColGreen, &RgbFileStep::g},
    {SequenceGridModel::ColBlue, &RgbFileStep::b},
};

} // namespace

SequenceFileCommands::SequenceFileCommands(SequenceGridModel& grid, VariantSwitch& variants, Prompts& prompts,
                                           const Controls& controls, QObject* parent)
    : QObject(parent), m_grid(grid), m_variants(variants), m_prompts(prompts), m_controls(controls)
{
    setObjectName(QStringLiteral("SequenceFileCommands"));
    connect(m_controls.load, &QAction::triggered, this, &SequenceFileCommands::RGBSequenzladen1Click);
    connect(m_controls.saveAs, &QAction::triggered, this, &SequenceFileCommands::RGBSequenzspeichernunter1Click);
}

void SequenceFileCommands::RGBSequenzladen1Click()
{
    const QString path = m_prompts.openFileName(fileRequest(QStringLiteral("RGB-Sequenz laden"), true));
    if (!path.isEmpty())
        loadFile(path);
}

void SequenceFileCommands::loadFile(const QString& path)
{
    // The whole file is read first: a file that cannot be read, or is none, changes nothing.
    const auto data = loadRgbFile(path);
    if (!data) {
        if (data.error().kind == RgbFileError::Kind::Unreadable)
            m_prompts.showException(data.error().text);
        else
            m_prompts.error(data.error().text);
        return;
    }
    emit fileNamed(shownFileName(QFileInfo(path).fileName()));
    apply(*data);
}

// The load's receiver in the window: the variant buttons, the header fields and the grid.
class SequenceFileCommands::WindowTarget : public SequenceLoadTarget {
public:
    explicit WindowTarget(SequenceFileCommands& c) : m_c(c) {}

    void selectVariant(ModuleVariant variant) override { m_c.m_variants.select(variant); }
    // Each field holds the value within its range; a changed Speed or repeat count runs the
    // tick-length handler, which keeps Speed even.
    void setCount(int value) override { m_c.m_controls.count->setValue(value); }
    void setSpeed(int value) override { m_c.m_controls.speed->setValue(value); }
    void setTsEnd(int value) override { m_c.m_controls.tsEnd->setValue(value); }
    void setRepeat(int value) override { m_c.m_controls.repeat->setValue(value); }
    // MaxSteps, the grid's step row count, as the variant left it.
    int stepCount() const override { return m_c.m_grid.visibleSteps(); }
    void setStep(int index, const RgbFileStep& step) override
    {
        const int row = index + 1;
        for (const StepColumn& c : StepColumns)
            m_c.m_grid.setCell(c.column, row, QString::number(step.*c.field));
        m_c.m_grid.setCell(SequenceGridModel::ColClock, row, QString());
    }
    void stepsLoaded() override { emit m_c.stepsLoaded(); }

private:
    SequenceFileCommands& m_c;
};

void SequenceFileCommands::apply(const RgbFileData& data)
{
    WindowTarget target(*this);
    applySequenceFile(data, target);
}

RgbFileData SequenceFileCommands::collect() const
{
    RgbFileData data;
    data.modul = moduleVariantFileValue(m_variants.selectedVariant());
    data.count = m_controls.count->value();
    data.speed = m_controls.speed->value();
    data.tsEnd = m_controls.tsEnd->value();
    data.repeat = m_controls.repeat->value();
    // Always all 37 steps: the grid keeps the rows beyond a smaller variant's row count.
    for (int i = 0; i < RgbFileSteps; ++i)
        for (const StepColumn& c : StepColumns)
            data.steps[i].*c.field = decimalOrZero(m_grid.cell(c.column, i + 1));
    return data;
}

void SequenceFileCommands::RGBSequenzspeichernunter1Click()
{
    const QString path =
        m_prompts.saveFileName(fileRequest(QStringLiteral("RGB-Sequenz speichern unter ..."), false));
    if (path.isEmpty())
        return;
    emit fileNamed(QFileInfo(path).fileName());
    if (const auto saved = saveRgbFile(path, collect()); !saved)
        m_prompts.showException(saved.error());
}
