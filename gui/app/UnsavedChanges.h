#pragma once

#include "sequence/RgbFile.h"

#include <QObject>

#include <functional>

class Prompts;

// Whether the sequence differs from the last load or save, and the question before such a
// sequence would be lost (closing the window, "Beenden", loading another file). Differs means:
// a save now would write other values than the file loaded or saved last (at start-up: than
// the start-up sequence).
class UnsavedChanges : public QObject {
    Q_OBJECT
public:
    static const QString Question;   // "Die Sequenz wurde geändert. Änderungen speichern?"
    static const QStringList Answers;   // "Speichern", "Verwerfen", "Abbrechen"

    // current: what a save would write now; save: the menu's save, true when it succeeded.
    UnsavedChanges(std::function<RgbFileData()> current, std::function<bool()> save, Prompts& prompts,
                   QObject* parent = nullptr);

    bool isModified() const { return m_modified; }
    // The sequence as it is now counts as saved (after a load, a save, the start-up).
    void markSaved();
    // Compares the sequence with the saved one again; modifiedChanged when that changed.
    void update();
    // True when the sequence may go: nothing unsaved, or the user chose "Verwerfen", or
    // "Speichern" and the save succeeded. "Abbrechen" and closing the box give false.
    bool mayDiscard();

signals:
    void modifiedChanged(bool modified);

private:
    std::function<RgbFileData()> m_current;
    std::function<bool()> m_save;
    Prompts& m_prompts;
    RgbFileData m_saved;
    bool m_modified = false;
};
