#pragma once

#include "sequence/RgbFile.h"

#include <QObject>

#include <functional>

class Prompts;
class QAction;
class SequenceDocument;

// The menu commands "RGB-Sequenz laden" and "RGB-Sequenz speichern unter ...": the ".rgb" file
// against the sequence document (the grid's texts, the header values and the module variant).
class SequenceFileCommands : public QObject {
    Q_OBJECT
public:
    // load and saveAs are the menu's RGBSequenzladen1 and RGBSequenzspeichernunter1.
    SequenceFileCommands(SequenceDocument& document, Prompts& prompts, QAction* load, QAction* saveAs,
                         QObject* parent = nullptr);

    // Asked before the open dialog of the menu's load: false keeps the sequence and loads nothing.
    void setDiscardCheck(std::function<bool()> mayDiscard) { m_mayDiscard = std::move(mayDiscard); }

    // Loads a file chosen in the open dialog: variant first, then the header values, then
    // MaxSteps steps into the grid; the time column and the check follow.
    void RGBSequenzladen1Click();
    // The same load without the dialog: the file named on the command line.
    void loadFile(const QString& path);
    // Saves the header values and always 37 steps of the grid (not the table) to a file
    // chosen in the save dialog. No check runs and nothing confirms the save.
    void RGBSequenzspeichernunter1Click();
    // The same save; true when a file was chosen and written.
    bool saveAs();
    // "RGB-Sequenz speichern" (Ctrl+S): saves to the file last loaded or saved, the one the
    // window's caption names, without a dialog; without one it is "speichern unter".
    void RGBSequenzspeichern1Click();
    // The same save; true when the file was written.
    bool save();

    // What saving would write now.
    RgbFileData collect() const;

signals:
    // A file was chosen for loading (and read) or for saving: its name without the folder.
    void fileNamed(const QString& fileName);
    // A loaded file's steps stand in the grid: the time column and the check follow.
    void stepsLoaded();
    // A save wrote the whole file.
    void saved();

private:
    void apply(const RgbFileData& data);

    SequenceDocument& m_document;
    Prompts& m_prompts;
    bool write(const QString& path);

    std::function<bool()> m_mayDiscard;
    QString m_path;   // the file last loaded or saved; empty: none yet
};
