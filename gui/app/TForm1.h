#pragma once

#include <QMainWindow>

#include <array>
#include <functional>

class ChannelSliders;
class ChannelValues;
class ConfigProcedure;
class ConfigProcedurePanel;
class KeypadPanel;
class ModeAndReset;
class NormalPanel;
class PlaybackSimulation;
class PreviewArea;
class ProgramState;
class Prompts;
class QAction;
class QMenu;
class QScrollArea;
class SequenceChecker;
class EditTracking;
class SequenceEditor;
class SequenceFileCommands;
class SequenceGridModel;
class SequencePanel;
class SequenceTable;
class SequenceUploader;
class SideColumn;
class TFlatSpeedButton;
class TRadioGroup;
class Transmitter;
class VariantSwitch;
class WaveformPreview;

namespace emulator {
class ModuleEmulator;
}

// What the main window needs from outside besides the program's state; tests pass fakes.
struct FormServices {
    Prompts* prompts = nullptr;                 // required
    std::function<void()> processEvents;        // event pumping of the upload (default: Qt's)
    std::function<void(int)> exitProcess;       // "Beenden" (default: end the process at once)
    emulator::ModuleEmulator* modules = nullptr;  // the dock "Module" (none without)
    bool showModules = false;                   // the dock is shown at start
    std::function<void(bool)> useVirtualTransmitter;  // lists the virtual transmitter (empty: not offered)
};

// The main window: builds every area over the borrowed program state, places the tab
// panels and wires the areas together. The behaviour lives in the areas' own classes;
// controls are found by their objectName.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static const QString ApplicationTitle;   // "Tintaro V4.1"
    static const QString TitleText;          // the application title and the maker notice
    static constexpr int DesignWidth = 1076;
    static constexpr int DesignHeight = 777;

    // `state` must outlive the window.
    TForm1(ProgramState& state, FormServices services, QWidget* parent = nullptr);

    // Arial 8 pt (a metric-compatible face where Arial is missing).
    static QFont programFont();
    // The caption: the title text and, in brackets, the sequence file's name without its folder;
    // while the sequence has unsaved changes also Qt's modified mark "[*]".
    void showFileInCaption(const QString& fileName);

    // Shows the panel that belongs to the button's Tag; other Tags hide all six.
    void BB_Tab_NormalClick(TFlatSpeedButton* sender);
    void Beenden1Click();
    // Loads a sequence file as "RGB-Sequenz laden" does after its dialog.
    void loadSequenceFile(const QString& path);

    // Sizes and places the window for a screen's available area (app/ScreenFit.h): as designed
    // where it fits, else limited to the screen with the fixed layout in a scroll area.
    void fitToScreen(const QRect& availableGeometry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks before unsaved changes to the sequence would be lost.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildTabs();
    void wireDevices();
    void wireDirectControl();
    void wireSequence();
    // The check rebuilds the preview; a selected grid cell moves its marker.
    void wirePreview();
    void wireVariants();
    // BB_Tab_Helligkeit shown or hidden by the module variant.
    void showBrightnessTab(bool shown);
    void wireFiles();
    // Undo and redo, the menu "&Bearbeiten" and the question before unsaved changes are lost.
    void wireEditing();
    // The dock "Module" with its entry in the menu "&Ansicht", when the modules are emulated.
    void buildModulesDock();
    void showCaption();
    void FormCreate();
    // MaxSteps of the document's variant.
    int maxSteps() const;
    // ModuleIndex: the module selection's item, low 8 bits.
    int moduleIndex() const;
    // The sequence editor's handlers that start-up and loading a file run.
    void RG_ZeitClick();
    void BB_SequenzPruefenClick();
    void Speed_CSpinEditChange();
    // The right column and the scope area follow the client area's size.
    void placeAnchoredAreas();

    ProgramState& m_state;
    FormServices m_services;
    QWidget* m_central;
    QScrollArea* m_scrollArea = nullptr;   // only on screens too small for the window

    // Areas (each owns its controls; controls carry their names as objectName).
    KeypadPanel* keypad;
    ChannelSliders* sliders;
    TRadioGroup* RG_Geraeteadresse;
    SideColumn* side;
    NormalPanel* normal;
    SequencePanel* sequence;
    std::array<ConfigProcedurePanel*, 4> procedures;   // PA_OSC, PA_Adresse, PA_Helligkeit, PA_MF_Pin
    SequenceEditor* editor;
    PreviewArea* preview;
    std::array<TFlatSpeedButton*, 6> tabButtons;        // in their order on the window
    std::array<QWidget*, 6> tabPanels;                  // by Tag 1..6
    QAction* RGBSequenzladen1;
    QAction* RGBSequenzspeichern1;
    QAction* RGBSequenzspeichernunter1;
    QAction* Beenden1;
    QMenu* Bearbeiten1;
    QMenu* Hilfe1;
    QString m_captionFile;   // the file the caption names

    // Handlers acting on controls of several areas; children of the window.
    ChannelValues* m_channelValues = nullptr;
    ModeAndReset* m_modeAndReset = nullptr;
    std::array<ConfigProcedure*, 4> m_procedureControls{};
    SequenceChecker* m_checker = nullptr;
    SequenceUploader* m_uploader = nullptr;
    WaveformPreview* m_waveform = nullptr;
    PlaybackSimulation* m_simulation = nullptr;
    VariantSwitch* m_variants = nullptr;
    SequenceFileCommands* m_sequenceFile = nullptr;
    EditTracking* m_editing = nullptr;
};
