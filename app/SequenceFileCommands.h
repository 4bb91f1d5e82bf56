#pragma once

#include "sequence/RgbFile.h"

#include <QObject>

#include <functional>

class Prompts;
class QAction;
class SequenceGridModel;
class TCSpinEdit;
class VariantSwitch;

// The menu commands "RGB-Sequenz laden" and "RGB-Sequenz speichern unter ...": the ".rgb" file
// against the grid, the header controls and the module variant of the main window.
class SequenceFileCommands : public QObject {
    Q_OBJECT
public:
    // The controls the commands read and write; they belong to other areas.
    struct Controls {
        QAction* load;       // RGBSequenzladen1
        QAction* saveAs;     // RGBSequenzspeichernunter1
        TCSpinEdit* count;   // Count_CSpinEdit
        TCSpinEdit* speed;   // Speed_CSpinEdit
        TCSpinEdit* tsEnd;   // TSEnd_CSpinEdit
        TCSpinEdit* repeat;  // CSE_PlayMode
    };

    SequenceFileCommands(SequenceGridModel& grid, VariantSwitch& variants, Prompts& prompts,
                         const Controls& controls, QObject* parent = nullptr);

    // Asked before the open dialog of the menu's load: false keeps the sequence and loads nothing.
    void setDiscardCheck(std::function<bool()> mayDiscard) { m_mayDiscard = std::move(mayDiscard); }

    // Loads a file chosen in the open dialog: variant first, then the header values, then
    // MaxSteps steps into the grid; the time column and the check follow.
    void RGBSequenzladen1Click();
    // The same load without the dialog: the file named on the command line.
    void loadFile(const QString& path);
    // Saves the header controls and always 37 steps of the grid (not the table) to a file
    // chosen in the save dialog. No check runs and nothing confirms the save.
    void RGBSequenzspeichernunter1Click();
    // The same save; true when a file was chosen and written.
    bool saveAs();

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

    SequenceGridModel& m_grid;
    VariantSwitch& m_variants;
    Prompts& m_prompts;
    Controls m_controls;
    std::function<bool()> m_mayDiscard;
};
