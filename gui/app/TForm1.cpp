#include "app/TForm1.h"

#include "app/ProgramState.h"
#include "app/ScreenFit.h"
#include "app/EditTracking.h"
#include "app/SequenceFileCommands.h"
#include "app/SideColumn.h"
#include "app/UnsavedChanges.h"
#include "app/VariantProfiles.h"
#include "panels/ChannelSliders.h"
#include "panels/ChannelValues.h"
#include "panels/ConfigProcedure.h"
#include "panels/ConfigProcedurePanel.h"
#include "panels/KeypadPanel.h"
#include "panels/ModuleSelection.h"
#include "panels/ModeAndReset.h"
#include "panels/NormalPanel.h"
#include "base/Version.h"
#include "preview/FramePacer.h"
#include "preview/PlaybackSimulation.h"
#include "preview/PreviewArea.h"
#include "preview/WaveformPreview.h"
#include "document/SequenceChecker.h"
#include "document/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "editor/SequencePanel.h"
#include "editor/SequenceUploader.h"
#include "link/TransmitterDiscovery.h"
#include "modules/ModulesDock.h"
#include "link/SharedToggleWatcher.h"
#include "widgets/FlatButton.h"
#include "document/Prompts.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const QString TForm1::ApplicationTitle = QStringLiteral("Tintaro V" TINTARO_VERSION);
const QString TForm1::TitleText = TForm1::ApplicationTitle + QStringLiteral("  (c) Tintaro-Entwicklerteam");

namespace {
// Where the tab panels stand: right of the narrow column, below the tab buttons.
constexpr QRect PanelPlace(400, 28, 351, 253);
constexpr int TabTop = 4;
constexpr int PreviewTop = 314;

struct TabDef {
    const char* name;
    const char* caption;
    int tag;
};
// Left to right as they stand on the window; the Tag names the panel.
constexpr TabDef Tabs[] = {
    {"BB_Tab_Normal", "Normal", 1},   {"BB_Tab_Sequenz", "Sequenz", 2}, {"BB_Tab_OSC", "Osc. Kal.", 3},
    {"BB_Tab_Adresse", "Adresse", 4}, {"BB_Tab_MF_Pin", "MF-Pin", 6},   {"BB_Tab_Helligkeit", "Helligkeit", 5},
};
} // namespace

TForm1::TForm1(ProgramState& state, FormServices services, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_services(std::move(services))
{
    setObjectName(QStringLiteral("Form1"));
    if (!m_services.processEvents)
        m_services.processEvents = [] { QCoreApplication::processEvents(); };
    if (!m_services.exitProcess)
        m_services.exitProcess = [](int code) {
            std::fflush(nullptr);
            std::_Exit(code);
        };

    setFont(programFont());
    setMinimumSize(DesignWidth, DesignHeight);
    resize(DesignWidth, DesignHeight);

    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("ClientArea"));
    m_central->installEventFilter(this);
    setCentralWidget(m_central);

    keypad = new KeypadPanel(m_state.transmitter, m_central);
    keypad->move(0, 0);
    sliders = new ChannelSliders(m_central);
    sliders->move(198, 0);

    QStringList modules;
    for (int i = 0; i <= 6; ++i)
        modules << QString::number(i);
    modules << QStringLiteral("alle");
    RG_Geraeteadresse = new TRadioGroup(QStringLiteral("RGB-Modul Adresse:"), modules, 4, m_central);
    RG_Geraeteadresse->setObjectName(QStringLiteral("RG_Geraeteadresse"));
    RG_Geraeteadresse->setGeometry(8, 258, 300, 52);
    showModuleSelection(*RG_Geraeteadresse, m_state.moduleSelection);

    side = new SideColumn(m_state.document, m_central);
    side->move(304, 0);

    // Design time: the panels stand apart; start-up moves them onto PA_Normal's place.
    normal = new NormalPanel(m_central);
    normal->setGeometry(PanelPlace);
    sequence = new SequencePanel(m_state.document, m_central);
    for (int i = 0; i < 4; ++i)
        procedures[i] = new ConfigProcedurePanel(configPanelDefs()[i], m_central);
    tabPanels = {normal, sequence, procedures[0], procedures[1], procedures[2], procedures[3]};
    for (int i = 1; i < 6; ++i)
        tabPanels[i]->setGeometry(PanelPlace.translated(0, PanelPlace.height() + 20 * i));
    buildTabs();

    editor = new SequenceEditor(m_state.document, m_state.timeDisplay, m_central);
    editor->setPrompts(m_services.prompts);
    preview = new PreviewArea(m_central);

    buildMenu();

    wireDevices();
    wireDirectControl();
    wireSequence();
    wirePreview();
    wireVariants();
    wireFiles();
    wireEditing();
    buildModulesDock();
    FormCreate();
}

void TForm1::buildModulesDock()
{
    if (!m_services.modules)
        return;
    auto* dock = new ModulesDock(*m_services.modules, m_state.transmitter, m_state.discovery.get(), m_state.document,
                                 m_services.useVirtualTransmitter, this);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // Floating beside the window: docked it would take its room from the fixed layout.
    dock->setFloating(true);
    dock->resize(dock->sizeHint());
    dock->setVisible(m_services.showModules);
    // The transmitter status names the virtual transmitter as such and offers it.
    connect(dock, &ModulesDock::deviceCaption, keypad, &KeypadPanel::showDeviceName);
    keypad->addDeviceAction(dock->virtualTransmitterAction());
    dock->transmitterChanged();
    QTimer::singleShot(0, dock, [this, dock] {
        QPoint at = frameGeometry().topRight() + QPoint(8, 0);
        if (const QScreen* s = screen())  // kept on the screen, over the window if need be
            at.setX(std::max(s->availableGeometry().left(), std::min(at.x(), s->availableGeometry().right() - dock->width())));
        dock->move(at);
    });
    QMenu* view = new QMenu(QStringLiteral("&Ansicht"), this);
    view->setObjectName(QStringLiteral("Ansicht1"));
    view->addAction(dock->toggleViewAction());
    view->addAction(dock->virtualTransmitterAction());
    menuBar()->insertMenu(Hilfe1->menuAction(), view);
}

int TForm1::maxSteps() const
{
    return m_state.document.maxSteps();
}

// The discovery names the transmitter it found on the keypad's device label.
void TForm1::wireDevices()
{
    if (m_state.discovery)
        connect(m_state.discovery.get(), &TransmitterDiscovery::labelChanged, keypad, &KeypadPanel::showDeviceName);
    // The toggle check boxes show the transmitter's shared bits also when another program
    // moved them, without waiting for this window's next frame.
    auto* toggles = new SharedToggleWatcher(m_state.transmitter, this);
    toggles->setObjectName(QStringLiteral("SharedToggles"));
    connect(toggles, &SharedToggleWatcher::togglesChanged, this, [this](const SharedToggles& shared) {
        keypad->showSharedToggle(shared.standard);
        normal->setToggle(shared.extended);
    });
    toggles->refresh();
}

// Sliders, free frame, mode and reset, and the configuration procedures (each driven
// by its row of the command table) act on controls of several areas.
void TForm1::wireDirectControl()
{
    const auto module = [this] { return moduleIndex(); };
    m_channelValues = new ChannelValues(m_state.transmitter, *sliders, *normal, module, this);
    connect(side, &SideColumn::liveSendingChanged, m_channelValues, &ChannelValues::setLiveSending);
    // The LED starts with the sliders' colour: all at position 255, so black.
    side->showColour(m_channelValues->colour());
    connect(m_channelValues, &ChannelValues::colourChanged, side, &SideColumn::showColour);
    for (int c = 0; c < 3; ++c)
        m_channelValues->setPercent(c, m_state.document.percent(c));
    connect(&m_state.document, &SequenceDocument::percentChanged, m_channelValues, &ChannelValues::setPercent);
    m_modeAndReset = new ModeAndReset(m_state.transmitter, *normal, *m_channelValues, module, this);
    for (std::size_t i = 0; i < procedures.size(); ++i) {
        m_procedureControls[i] = new ConfigProcedure(protocol::procedures()[i], *procedures[i], m_state.transmitter,
                                                     m_state.moduleSelection, this);
        connect(m_procedureControls[i], &ConfigProcedure::simulationStopRequested, side, &SideColumn::stopSimulation);
    }
}

// The check reads the document's grid and writes its table, Count, TS_End and caption; the
// upload reads the table and the header values. Both ask for MaxSteps when they run. The
// pacing values follow their spin edits.
void TForm1::wireSequence()
{
    connect(sequence, &SequencePanel::repeatCountChanged, this,
            [this](int v) { m_state.transmitter.setRepeatCount(v); });
    connect(sequence, &SequencePanel::repeatDelayChanged, this,
            [this](int v) { m_state.transmitter.setRepeatDelayMs(v); });

    m_checker = new SequenceChecker(m_state.document, *m_services.prompts, this);
    connect(sequence, &SequencePanel::checkClicked, this, &TForm1::BB_SequenzPruefenClick);
    connect(editor, &SequenceEditor::runCheck, this, &TForm1::BB_SequenzPruefenClick);

    SequenceUploader::Services services{[this] { return moduleIndex(); }, m_services.processEvents, {}};
    m_uploader = new SequenceUploader(m_state.transmitter, m_state.document, *sequence, services, this);
    connect(m_uploader, &SequenceUploader::simulationStopRequested, side, &SideColumn::stopSimulation);
}

void TForm1::wirePreview()
{
    m_waveform = new WaveformPreview(m_state.document, m_state.playback, *preview, this);
    // The zoom lives in the side column's hidden field, which reports back what it holds.
    connect(m_waveform, &WaveformPreview::zoomRequested, side, &SideColumn::setZoom);
    connect(side, &SideColumn::zoomChanged, m_waveform, &WaveformPreview::CSpinEdit1Change);
    connect(m_waveform, &WaveformPreview::cursorTickChanged, side, &SideColumn::showCursorTick);
    connect(m_waveform, &WaveformPreview::channelPositionRequested, m_channelValues, &ChannelValues::setPosition);
    connect(normal, &NormalPanel::markerVisibleChanged, m_waveform, &WaveformPreview::CB_MarkerEnabledClick);
    connect(m_checker, &SequenceChecker::previewRequested, m_waveform, &WaveformPreview::RebuildPreview);
    connect(editor, &SequenceEditor::ShowStepMarker, m_waveform, &WaveformPreview::ShowStepMarker);

    m_simulation = new PlaybackSimulation(m_state.playback, preview, this);
    m_simulation->setInterval(side->simulationInterval());
    // A playback tick moves the position and sends; the cursor road's views catch up before
    // the display's next paint.
    m_simulation->framePacer()->setBeforePaint([this] {
        m_waveform->showCursor();
        m_channelValues->showValues();
    });
    connect(side, &SideColumn::simulationChanged, m_simulation, &PlaybackSimulation::CB_SimulationClick);
    connect(side, &SideColumn::simulationIntervalChanged, m_simulation, &PlaybackSimulation::setInterval);
    // The percentages share the interval's change handler; for them it only re-applies it.
    connect(&m_state.document, &SequenceDocument::percentChanged, m_simulation,
            &PlaybackSimulation::CSpinEdit2Change);
}

// The module variant reshapes the lists of several areas and the tab buttons.
void TForm1::wireVariants()
{
    m_variants = new VariantSwitch(m_state.document, this);
    connect(m_variants, &VariantSwitch::brightnessTabShown, this, &TForm1::showBrightnessTab);
    connect(m_variants, &VariantSwitch::sequenceSlotsChanged, sequence, &SequencePanel::setSequenceSlots);
    connect(m_variants, &VariantSwitch::sequenceSlotsChanged, normal, &NormalPanel::setSequenceSlots);
    connect(m_variants, &VariantSwitch::pinExtrasChanged, procedures[protocol::ProcedurePin],
            &ConfigProcedurePanel::setPinExtras);
}

void TForm1::showBrightnessTab(bool shown)
{
    auto tabWithTag = [this](int tag) -> TFlatSpeedButton* {
        for (TFlatSpeedButton* b : tabButtons)
            if (b->Tag == tag)
                return b;
        return nullptr;
    };
    TFlatSpeedButton* brightness = tabWithTag(VariantSwitch::BrightnessTag);
    brightness->setVisible(shown);
    if (shown || !brightness->isChecked())
        return;
    // The brightness panel must not stay on screen without its tab: fall back to "Normal"
    // as a click on its tab does (the tab's handler runs at once).
    tabWithTag(VariantSwitch::NormalTag)->click();
}

// Loading a file selects its variant, fills the header controls and the grid, and then runs
// the time column and the check; both commands name the file in the caption.
void TForm1::wireFiles()
{
    m_sequenceFile = new SequenceFileCommands(m_state.document, *m_services.prompts, RGBSequenzladen1,
                                              RGBSequenzspeichernunter1, this);
    connect(m_sequenceFile, &SequenceFileCommands::fileNamed, this, &TForm1::showFileInCaption);
    connect(RGBSequenzspeichern1, &QAction::triggered, m_sequenceFile, &SequenceFileCommands::RGBSequenzspeichern1Click);
    connect(m_sequenceFile, &SequenceFileCommands::stepsLoaded, this, [this] {
        RG_ZeitClick();
        BB_SequenzPruefenClick();
        // A loaded file starts a fresh history and is the saved sequence.
        if (m_editing)
            m_editing->startFresh();
    });
}

// Every change of the sequence becomes a step of its history; the caption carries the
// modified mark while the sequence differs from the last load or save.
void TForm1::wireEditing()
{
    EditTracking::Controls controls{Bearbeiten1, editor, &m_state.document, sequence, m_sequenceFile};
    EditTracking::Services services{m_services.prompts,
                                       [this](QStringList* collected) {
                                           m_checker->collectMessages(collected);
                                           BB_SequenzPruefenClick();
                                           m_checker->collectMessages(nullptr);
                                       },
                                       [this](int count, int tsEnd) { m_waveform->RebuildPreview(count, tsEnd); }};
    m_editing = new EditTracking(controls, services, this);
    connect(&m_editing->unsaved(), &UnsavedChanges::modifiedChanged, this, &TForm1::showCaption);
}

int TForm1::moduleIndex() const
{
    return m_state.moduleSelection.moduleIndex();
}

void TForm1::buildMenu()
{
    QMenu* datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    RGBSequenzladen1 = datei->addAction(QStringLiteral("RGB-Sequenz laden"));
    RGBSequenzladen1->setObjectName(QStringLiteral("RGBSequenzladen1"));
    RGBSequenzspeichern1 = datei->addAction(QStringLiteral("RGB-Sequenz &speichern"));
    RGBSequenzspeichern1->setObjectName(QStringLiteral("RGBSequenzspeichern1"));
    RGBSequenzspeichern1->setShortcut(QKeySequence::Save);
    RGBSequenzspeichernunter1 = datei->addAction(QStringLiteral("RGB-Sequenz speichern unter ..."));
    RGBSequenzspeichernunter1->setObjectName(QStringLiteral("RGBSequenzspeichernunter1"));
    datei->addSeparator();
    Beenden1 = datei->addAction(QStringLiteral("B&eenden"));
    Beenden1->setObjectName(QStringLiteral("Beenden1"));
    connect(Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);

    // Its items come with the editing (wireEditing).
    Bearbeiten1 = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    Bearbeiten1->setObjectName(QStringLiteral("Bearbeiten1"));

    Hilfe1 = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfe1->menuAction()->setEnabled(false);
}

void TForm1::buildTabs()
{
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        auto* b = new TFlatSpeedButton(QString::fromUtf8(Tabs[i].caption), m_central);
        b->setObjectName(QString::fromLatin1(Tabs[i].name));
        b->Tag = Tabs[i].tag;
        b->setGeometry(PanelPlace.left() + i * 58, TabTop, 57, 22);
        group->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, b] { BB_Tab_NormalClick(b); });
        tabButtons[i] = b;
    }
    tabButtons[0]->setChecked(true);
    for (int i = 1; i < 6; ++i)
        tabPanels[i]->hide();
}

void TForm1::BB_Tab_NormalClick(TFlatSpeedButton* sender)
{
    for (QWidget* panel : tabPanels)
        panel->hide();
    if (sender->Tag >= 1 && sender->Tag <= 6)
        tabPanels[sender->Tag - 1]->show();
}

void TForm1::Beenden1Click()
{
    if (m_editing && !m_editing->unsaved().mayDiscard())
        return;
    m_services.exitProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_editing && !m_editing->unsaved().mayDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::loadSequenceFile(const QString& path)
{
    m_sequenceFile->loadFile(path);
}

// The window's creation handler: the start-up steps in their order.
void TForm1::FormCreate()
{
    showFileInCaption(QString());

    sequence->setRepeatDelay(m_state.transmitter.repeatDelayMs());
    sequence->setRepeatCount(m_state.transmitter.repeatCount());

    procedures[protocol::ProcedurePin]->selectFirstEntry();
    m_state.document.setSlotIndex(0);
    m_state.document.setFollowIndex(0);

    for (QWidget* panel : tabPanels)
        panel->setGeometry(normal->geometry());

    // The grid shows MaxSteps + 1 rows from the start; fill them from the table.
    m_state.document.edit({}, [this](SequenceDocument::Edit& e) { e.grid().fillFromTable(e.table(), maxSteps()); });

    RG_ZeitClick();
    BB_SequenzPruefenClick();
    Speed_CSpinEditChange();
    // The start-up sequence is where the history starts; it counts as saved.
    m_editing->startFresh();
}

QFont TForm1::programFont()
{
    QFont arial(QStringLiteral("Arial"), 8);
    arial.setStyleHint(QFont::SansSerif);
    return arial;
}

void TForm1::showFileInCaption(const QString& fileName)
{
    m_captionFile = fileName;
    showCaption();
}

void TForm1::showCaption()
{
    const bool modified = m_editing && m_editing->unsaved().isModified();
    // The placeholder stands in the title only while it marks something.
    setWindowTitle(TitleText + QStringLiteral("   [") + m_captionFile + QStringLiteral("]") +
                   (modified ? QStringLiteral("[*]") : QString()));
    setWindowModified(modified);
}

void TForm1::RG_ZeitClick()
{
    editor->RG_ZeitClick();
}

void TForm1::BB_SequenzPruefenClick()
{
    m_checker->BB_SequenzPruefenClick();
}

void TForm1::Speed_CSpinEditChange()
{
    editor->Speed_CSpinEditChange();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_central && event->type() == QEvent::Resize)
        placeAnchoredAreas();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::placeAnchoredAreas()
{
    const int w = m_central->width();
    const int h = m_central->height();
    // The right column is anchored to the right edge; the grid grows downwards.
    editor->setGeometry(w - (DesignWidth - SequenceEditor::DesignLeft), 0,
                        DesignWidth - SequenceEditor::DesignLeft, h);
    // The scope area is anchored on all four sides.
    // At the design size the panel is 735 px wide: a 733 px wave screen inside its frame.
    preview->setGeometry(8, PreviewTop, qMax(100, w - (DesignWidth - 735)), qMax(120, h - PreviewTop - 8));
}

void TForm1::fitToScreen(const QRect& availableGeometry)
{
    const WindowFit fit = fitWindow(QSize(DesignWidth, DesignHeight), TypicalWindowFrame, availableGeometry,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (fit.scrolls && !m_scrollArea) {
        // The client area keeps its design size inside the scroll area; larger windows
        // still stretch it, so the anchored areas grow as before.
        m_central->setMinimumSize(DesignWidth, DesignHeight - menuBar()->sizeHint().height());
        m_scrollArea = new QScrollArea(this);
        m_scrollArea->setObjectName(QStringLiteral("ClientScrollArea"));
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setWidgetResizable(true);
        takeCentralWidget();
        m_scrollArea->setWidget(m_central);
        setCentralWidget(m_scrollArea);
    }
    setMinimumSize(fit.minimumSize);
    resize(fit.size);
    move(fit.framePosition);
}
