#include "app/SequenceEditing.h"

#include "app/SequenceFileCommands.h"
#include "app/UnsavedChanges.h"
#include "editor/SequenceEditMenu.h"
#include "editor/SequenceEditor.h"
#include "sequence/SequenceGridModel.h"
#include "editor/SequenceHistory.h"
#include "editor/SequencePanel.h"

#include <QMenu>

SequenceEditing::SequenceEditing(const Controls& controls, const Services& services, QObject* parent)
    : QObject(parent), m_controls(controls), m_services(services)
{
    setObjectName(QStringLiteral("SequenceEditing"));
    m_history = new SequenceHistory([this] { return m_controls.document->snapshot(); },
                                    [this](const SequenceDocument::Snapshot& s) { restore(s); }, this);
    // The menu's handlers go with its items.
    m_menu = new SequenceEditMenu(*m_controls.menu, *m_controls.editor, m_controls.document->grid(), *m_history,
                                  *m_services.prompts, m_services.check, m_controls.menu);
    m_unsaved = new UnsavedChanges([this] { return m_controls.files->collect(); },
                                   [this] { return m_controls.files->save(); }, *m_services.prompts, this);
    m_controls.files->setDiscardCheck([this] { return m_unsaved->mayDiscard(); });
    connect(m_controls.files, &SequenceFileCommands::saved, m_unsaved, &UnsavedChanges::markSaved);
    watchEdits();
}

// Each control through which the sequence changes is connected after the handler that does
// the change, so the step is recorded once the change and its check are complete.
void SequenceEditing::watchEdits()
{
    SequenceEditor* e = m_controls.editor;
    SequenceGridModel& grid = m_controls.document->grid();
    connect(&grid, &SequenceGridModel::cellEdited, m_history, &SequenceHistory::cellEdited);
    connect(e, &SequenceEditor::cellEditEnded, m_history, &SequenceHistory::flushCellEdit);
    // Rotation buttons and the time dialog.
    connect(e, &SequenceEditor::gridEdited, this, [this](const QString& what) { m_history->record(what); });
    // The header values and the variant, however they change (field, radio button).
    SequenceDocument* document = m_controls.document;
    connect(document, &SequenceDocument::speedChanged, this,
            [this] { m_history->record(QStringLiteral("Intervall"), SequenceHistory::MergeSpeed); });
    connect(document, &SequenceDocument::repeatChanged, this,
            [this] { m_history->record(QStringLiteral("Wiederholungen"), SequenceHistory::MergeRepeat); });
    connect(document, &SequenceDocument::variantChanged, this, [this](ModuleVariant v) {
        static const char* const captions[] = {"ATtin85", "ATtin45", "ATtin45 (MS)"};
        m_history->record(QStringLiteral("Modulvariante %1").arg(QString::fromUtf8(captions[int(v)])));
    });
    // The check button corrects what the time dialog left unchecked.
    connect(m_controls.panel, &SequencePanel::checkClicked, this,
            [this] { m_history->record(QStringLiteral("Prüfen / Übernehmen")); });

    // The modified mark follows every change; typing marks it at once.
    connect(&grid, &QAbstractItemModel::dataChanged, m_unsaved, &UnsavedChanges::update);
    connect(&grid, &QAbstractItemModel::rowsInserted, m_unsaved, &UnsavedChanges::update);
    connect(&grid, &QAbstractItemModel::rowsRemoved, m_unsaved, &UnsavedChanges::update);
    for (auto changed : {&SequenceDocument::countChanged, &SequenceDocument::tsEndChanged,
                         &SequenceDocument::speedChanged, &SequenceDocument::repeatChanged})
        connect(document, changed, m_unsaved, &UnsavedChanges::update);
    connect(document, &SequenceDocument::variantChanged, m_unsaved, &UnsavedChanges::update);
    connect(m_history, &SequenceHistory::changed, m_unsaved, &UnsavedChanges::update);
    connect(m_history, &SequenceHistory::restored, m_unsaved, &UnsavedChanges::update);
}

void SequenceEditing::startFresh()
{
    m_history->restart();
    m_unsaved->markSaved();
}

void SequenceEditing::restore(const SequenceDocument::Snapshot& s)
{
    SequenceDocument* document = m_controls.document;
    document->restore(s);
    m_controls.editor->RG_ZeitClick();
    m_services.preview(document->checkedCount(), document->tsEnd());
}
