#include "app/SequenceFileCommands.h"

#include "app/VariantProfiles.h"
#include "sequence/DecimalText.h"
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
    if (m_mayDiscard && !m_mayDiscard())
        return;
    const QString path = m_prompts.openFileName(fileRequest(QStringLiteral("RGB-Sequenz laden"), true));
    if (!path.isEmpty())
        loadFile(path);
}

void SequenceFileCommands::loadFile(const QString& path)
{
    // The whole file is read first: a file that cannot be read changes nothing.
    const auto data = loadRgbFile(path);
    if (!data) {
        m_prompts.showException(data.error());
        return;
    }
    emit fileNamed(QFileInfo(path).fileName());
    apply(*data);
}

void SequenceFileCommands::apply(const RgbFileData& data)
{
    // The variant comes first: its MaxSteps decides how many steps are read.
    m_variants.select(moduleVariantFromFile(data.modul));

    // Each control holds the value within its range; a changed Speed or repeat count runs the
    // tick-length handler, which keeps Speed even.
    m_controls.count->setValue(data.count);
    m_controls.speed->setValue(data.speed);
    m_controls.tsEnd->setValue(data.tsEnd);
    m_controls.repeat->setValue(data.repeat);

    // MaxSteps, the grid's step row count, as the variant left it.
    const int steps = m_grid.visibleSteps();
    for (int i = 0; i < steps; ++i) {
        const int row = i + 1;
        for (const StepColumn& c : StepColumns)
            m_grid.setCell(c.column, row, QString::number(data.steps[i].*c.field));
        m_grid.setCell(SequenceGridModel::ColClock, row, QString());
    }

    emit stepsLoaded();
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
    saveAs();
}

bool SequenceFileCommands::saveAs()
{
    const QString path =
        m_prompts.saveFileName(fileRequest(QStringLiteral("RGB-Sequenz speichern unter ..."), false));
    if (path.isEmpty())
        return false;
    emit fileNamed(QFileInfo(path).fileName());
    if (const auto written = saveRgbFile(path, collect()); !written) {
        m_prompts.showException(written.error());
        return false;
    }
    emit saved();
    return true;
}
