/*
 * Builds the undo history, the edit menu and the unsaved-changes check around one
 * SequenceDocument, and wires them together. The history gets two callbacks: one reads the
 * document's state, the other puts a state back through restore. The history becomes the
 * document's recorder. Saving, the end of a cell edit and history changes are connected so the
 * unsaved state is recomputed. The destructor detaches the recorder again.
 */
#include "app/EditTracking.h"

#include "app/SequenceFileCommands.h"
#include "app/UnsavedChanges.h"
#include "editor/EditMenu.h"
#include "editor/SequenceEditor.h"
#include "editor/SequenceHistory.h"

#include <QMenu>


EditTracking::EditTracking(const Controls& controls, const Services& services, QObject* parent)
    : QObject(parent), m_controls(controls), m_services(services)
{
    setObjectName(QStringLiteral("EditTracking"));
    SequenceDocument* document = m_controls.document;
    // The history holds no document pointer of its own. It takes snapshots through the first
    // callback and restores them through restore, which also refreshes the clock column and the
    // preview.
    m_history = new SequenceHistory([document] { return document->state(); },
                                    [this](const SequenceDocument::State& s) { restore(s); }, this);
    // Every edit of the document reaches the history once it is complete.
    document->setRecorder(m_history);
    // The menu's handlers go with its items.
    m_menu = new EditMenu(*m_controls.menu, *m_controls.editor, *document, *m_history, *m_services.prompts,
                                  m_services.check, m_controls.menu);
    // The sequence counts as unchanged when the history says it is clean; the second callback lets
    // the question save through the file commands.
    m_unsaved = new UnsavedChanges([this] { return m_history->isClean(); }, [this] { return m_controls.files->save(); },
                                   *m_services.prompts, this);
    m_controls.files->setDiscardCheck([this] { return m_unsaved->mayDiscard(); });
    connect(m_controls.files, &SequenceFileCommands::saved, this, [this] {
        // After a save, the current step becomes the clean one, and then the modified mark is
        // recomputed.
        m_history->markClean();
        m_unsaved->update();
    });
    // A cell's keystrokes form one step until its edit ends.
    connect(m_controls.editor, &SequenceEditor::cellEditEnded, m_history, &SequenceHistory::flushCellEdit);
    // The modified mark follows the history's clean state.
    connect(m_history, &SequenceHistory::cleanChanged, m_unsaved, &UnsavedChanges::update);
    connect(m_history, &SequenceHistory::changed, m_unsaved, &UnsavedChanges::update);
}

EditTracking::~EditTracking()
{
    // Detached here, because the history is a child of this object and is destroyed only after
    // this body has run.
    m_controls.document->setRecorder(nullptr);
}

void EditTracking::startFresh()
{
    m_history->restart();
    m_unsaved->update();
}

void EditTracking::restore(const SequenceDocument::State& s)
{
    SequenceDocument* document = m_controls.document;
    document->restoreState(s);
    // Rebuilt after the restore, since the restored state supplies the ticks and the column must
    // be derived from them.
    m_controls.editor->RG_ZeitClick();
    m_services.preview(document->checkedCount(), document->tsEnd());
}
