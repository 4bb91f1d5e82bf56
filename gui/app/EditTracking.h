#pragma once

#include "document/SequenceDocument.h"

#include <QObject>

#include <array>
#include <functional>

class Prompts;
class QMenu;
class EditMenu;
class SequenceEditor;
class SequenceFileCommands;
class SequenceHistory;
class SequencePanel;
class UnsavedChanges;

// Editing the sequence without fear: the history of every change (undo, redo), the menu
// "&Bearbeiten" and the unsaved-changes question. The document reports each of its edits to
// the history, which records it as one step; loading a file starts a fresh history.
class EditTracking : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QMenu* menu;                            // "&Bearbeiten"
        SequenceEditor* editor;                 // grid, time display mode, rotation buttons
        SequenceDocument* document;             // the sequence the history covers
        SequencePanel* panel;                   // its check button ("Prüfen / Übernehmen")
        SequenceFileCommands* files;
    };
    struct Services {
        Prompts* prompts;
        // BB_SequenzPruefenClick; with a list its findings go there instead of a box each.
        std::function<void(QStringList* collected)> check;
        std::function<void(int count, int tsEnd)> preview;   // RebuildPreview
    };

    EditTracking(const Controls& controls, const Services& services, QObject* parent = nullptr);
    ~EditTracking() override;

    SequenceHistory& history() const { return *m_history; }
    EditMenu& menu() const { return *m_menu; }
    UnsavedChanges& unsaved() const { return *m_unsaved; }

    // The sequence as it is now is where history starts and what counts as saved
    // (start-up, a loaded file).
    void startFresh();

    // Puts a recorded state of the document back and shows it: the fields and the grid follow
    // the document, the clock column follows the ticks in the display mode chosen now, and the
    // preview shows the restored check's results.
    void restore(const SequenceDocument::State& state);

private:

    Controls m_controls;
    Services m_services;
    SequenceHistory* m_history;
    EditMenu* m_menu;
    UnsavedChanges* m_unsaved;
};
