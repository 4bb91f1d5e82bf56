/*
 * Connects the load and save menu actions to handlers that move a ".rgb" file to and from the
 * sequence document. Loading asks the discard check first, then reads the whole file through
 * loadRgbFile and reports any failure through Prompts. Only on success does it remember the path,
 * emit fileNamed, hand the data to the document and emit stepsLoaded. Saving builds an RgbFileData
 * from the document with collect() and writes it with saveRgbFile. save() reuses the remembered
 * path and falls back to the save dialog when none exists yet.
 */
#include "app/SequenceFileCommands.h"

#include "sequence/DecimalText.h"
#include "sequence/FileName.h"
#include "document/Prompts.h"
#include "document/SequenceDocument.h"
#include "sequence/SequenceGridModel.h"

#include <QAction>
#include <QFileInfo>

namespace {

// Load and save share the filters and the "rgb" default suffix; only the load request demands an
// existing file.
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
// Member pointers let collect fill each step with one inner loop: ColTicks goes to ts, ColRed to
// r, ColGreen to g and ColBlue to b.
constexpr StepColumn StepColumns[] = {
    {SequenceGridModel::ColTicks, &RgbFileStep::ts},
    {SequenceGridModel::ColRed, &RgbFileStep::r},
    {SequenceGridModel::ColGreen, &RgbFileStep::g},
    {SequenceGridModel::ColBlue, &RgbFileStep::b},
};

} // namespace

SequenceFileCommands::SequenceFileCommands(SequenceDocument& document, Prompts& prompts, QAction* load,
                                           QAction* saveAs, QObject* parent)
    : QObject(parent), m_document(document), m_prompts(prompts)
{
    setObjectName(QStringLiteral("SequenceFileCommands"));
    connect(load, &QAction::triggered, this, &SequenceFileCommands::RGBSequenzladen1Click);
    connect(saveAs, &QAction::triggered, this, &SequenceFileCommands::RGBSequenzspeichernunter1Click);
}

void SequenceFileCommands::RGBSequenzladen1Click()
{
    // With no check set the load goes ahead; a false answer returns before any dialog opens.
    if (m_mayDiscard && !m_mayDiscard())
        return;
    const QString path = m_prompts.openFileName(fileRequest(QStringLiteral("RGB-Sequenz laden"), true));
    if (!path.isEmpty())
        loadFile(path);
}

void SequenceFileCommands::loadFile(const QString& path)
{
    // The whole file is read first: a file that cannot be read, or is none, changes nothing.
    const auto data = loadRgbFile(path);
    if (!data) {
        // Unreadable errors go to showException; every other error kind goes to the plain error
        // message.
        if (data.error().kind == RgbFileError::Kind::Unreadable)
            m_prompts.showException(data.error().text);
        else
            m_prompts.error(data.error().text);
        return;
    }
    // The path and the caption change only after a successful read, so a failed load keeps the
    // previous save target.
    m_path = path;
    emit fileNamed(shownFileName(QFileInfo(path).fileName()));
    apply(*data);
}

void SequenceFileCommands::apply(const RgbFileData& data)
{
    // The document takes the file as every program does; the window's time column and check follow.
    m_document.load(data);
    emit stepsLoaded();
}

RgbFileData SequenceFileCommands::collect() const
{
    RgbFileData data;
    data.modul = moduleVariantFileValue(m_document.variant());
    data.count = m_document.count();
    data.speed = m_document.speed();
    data.tsEnd = m_document.tsEnd();
    data.repeat = m_document.repeat();
    // Always all 37 steps: the grid keeps the rows beyond a smaller variant's row count.
    for (int i = 0; i < RgbFileSteps; ++i)
        for (const StepColumn& c : StepColumns)
            data.steps[i].*c.field = decimalOrZero(m_document.grid().cell(c.column, i + 1));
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
    return write(path);
}

void SequenceFileCommands::RGBSequenzspeichern1Click()
{
    save();
}

bool SequenceFileCommands::save()
{
    // Before any load or save, m_path is empty, so this opens the save dialog.
    return m_path.isEmpty() ? saveAs() : write(m_path);
}

bool SequenceFileCommands::write(const QString& path)
{
    // The path and caption are taken before writing, so a later save targets this file even when
    // this write fails.
    m_path = path;
    emit fileNamed(shownFileName(QFileInfo(path).fileName()));
    if (const auto written = saveRgbFile(path, collect()); !written) {
        m_prompts.showException(written.error());
        return false;
    }
    // Emitted only after a successful write, so a failed save leaves the document marked as
    // modified.
    emit saved();
    return true;
}
