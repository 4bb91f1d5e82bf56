#pragma once

#include <QObject>

#include <functional>

class Prompts;

// Whether the sequence differs from the last load or save, and the question before such a
// sequence would be lost (closing the window, "Beenden", loading another file). Differs means:
// the undo history is not at its clean state (a save or a load sets it; undoing back to it,
// or an edit that brings the saved sequence back, reaches it again).
class UnsavedChanges : public QObject {
    Q_OBJECT
public:
    static const QString Question;   // "Die Sequenz wurde geändert. Änderungen speichern?"
    static const QStringList Answers;   // "Speichern", "Verwerfen", "Abbrechen"

    // clean: whether the history stands at its clean state; save: the menu's save, true when
    // it succeeded.
    UnsavedChanges(std::function<bool()> clean, std::function<bool()> save, Prompts& prompts,
                   QObject* parent = nullptr);

    bool isModified() const { return m_modified; }
    // Reads the clean state again; modifiedChanged when that changed.
    void update();
    // True when the sequence may go: nothing unsaved, or the user chose "Verwerfen", or
    // "Speichern" and the save succeeded. "Abbrechen" and closing the box give false.
    bool mayDiscard();

signals:
    void modifiedChanged(bool modified);

private:
    std::function<bool()> m_clean;
    std::function<bool()> m_save;
    Prompts& m_prompts;
    bool m_modified = false;
};
