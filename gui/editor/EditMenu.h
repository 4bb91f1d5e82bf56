#pragma once

#include "base/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Prompts;
class QAction;
class QEvent;
class QMenu;
class QWidget;
class SequenceDocument;
class SequenceEditor;
class SequenceGridModel;
class SequenceHistory;

// The menu "&Bearbeiten": undo and redo of the sequence's history, cut, copy and paste of
// whole steps as text (one line per step, "ticks<TAB>red<TAB>green<TAB>blue", as spreadsheets
// take it), inserting and deleting a step at the current row, and the colour dialog for the
// current step. Every command that changes the sequence runs the time column and the check
// once and is one step of the history; a refused one changes nothing and says why in one
// "Fehler" box.
class EditMenu : public QObject {
    Q_OBJECT
public:
    // `check` runs the sequence check (BB_SequenzPruefenClick); given a list, it puts its
    // findings there instead of showing a box for each. The menu gets its items.
    using Check = std::function<void(QStringList* collected)>;
    EditMenu(QMenu& menu, SequenceEditor& editor, SequenceDocument& document, SequenceHistory& history,
                     Prompts& prompts, Check check, QObject* parent = nullptr);

    QAction* Rueckgaengig1;
    QAction* Wiederherstellen1;
    QAction* Ausschneiden1;
    QAction* Kopieren1;
    QAction* Einfuegen1;
    QAction* FarbwerteLeeren1;
    QAction* SchrittEinfuegen1;
    QAction* SchrittLoeschen1;
    QAction* FarbeWaehlen1;

    void Rueckgaengig1Click();
    void Wiederherstellen1Click();
    void Ausschneiden1Click();
    void Kopieren1Click();
    void Einfuegen1Click();
    void FarbwerteLeeren1Click();
    void SchrittEinfuegen1Click();
    void SchrittLoeschen1Click();
    void FarbeWaehlen1Click();

    // Enables the items that can do something and names what undo and redo take back.
    void updateActions();

private:
    // Ends an open cell edit: its text is in the cell already and becomes its own step.
    void finishCellEdit();
    // A command as one edit of the document named `what`: `change` writes the grid, or refuses
    // with a message that is shown here; after a change the time column and the check run
    // inside the same edit, so the history records them as one step.
    void command(const QString& what, const std::function<Result<void, QString>(SequenceGridModel& grid)>& change);
    void clipboardChanged();
    // Whether "Farbe wählen …" can act on row `row`: a step before the end mark.
    bool colourAllowed(int row) const;

    SequenceEditor& m_editor;
    SequenceDocument& m_document;
    const SequenceGridModel& m_grid;
    SequenceHistory& m_history;
    Prompts& m_prompts;
    Check m_check;
    bool m_clipboardHasText = false;
};
