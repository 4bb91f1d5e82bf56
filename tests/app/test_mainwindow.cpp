/*
 * Checks the main window that FormRig builds: its start-up widget state, ranges, captions, lists,
 * menu and tab panels, and how it reacts to the fake transmitter, device watcher and start-up
 * failures. Each test makes a fresh FormRig, which owns the form, the program state, scripted
 * prompts, the fake HID link and the recorded exit codes, and finds widgets by object name.
 * Data-driven slots pair a _data table with a body that reads the row through QFETCH. The last
 * tests check both directions of a binding: a change in a model (sequence document, module
 * selection, time display) shows in the widgets, and a click or typed value goes back into the
 * model.
 */
#include "app/StartupGuard.h"
#include "app/TForm1.h"
#include "panels/ModuleSelection.h"
#include "app/ProgramState.h"
#include "document/ModuleSelection.h"
#include "document/SequenceDocument.h"
#include "document/TimeDisplay.h"
#include "sequence/SequenceGridModel.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTest>

#include <new>
#include <stdexcept>

namespace {
// The panels that the tab buttons switch between; they all share PA_Normal's geometry, and at most
// one is visible.
const char* const PanelNames[] = {"PA_Normal", "PA_Sequenz", "PA_OSC", "PA_Adresse", "PA_Helligkeit", "PA_MF_Pin"};
} // namespace

// Each _data slot feeds the slot of the same name without the suffix, one run per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void spinEditRanges_data();
    void spinEditRanges();
    void captions_data();
    void captions();
    void listsAtStart();
    void tabSwitching_data();
    void tabSwitching();
    void unknownTagHidesAll();
    void radioGroupsFitTheirButtons_data();
    void radioGroupsFitTheirButtons();
    void minimumSize();
    void menu();
    void beendenEndsWithZero();
    void accessibleNames();
    void pacingFollowsSpinEdits();
    void transmitterFoundOnceTheLoopTurns();
    void hotPlugReachesTheWindowAtOnce();
    void sendRc5InvertsToggleWithoutTransmitter();
    void startupErrorsAreShown_data();
    void startupErrorsAreShown();
    void fieldsShowTheSequenceDocument();
    void moduleSelectionLivesInItsModel_data();
    void moduleSelectionLivesInItsModel();
    void timeDisplayLivesInItsModel();
};

void TestMainWindow::startState()
{
    FormRig w;
    // The title is TitleText with "   []" appended.
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   []"));
    QVERIFY(TForm1::TitleText.startsWith(QStringLiteral("Tintaro V4.1  ")));
    QCOMPARE(w.form->size(), QSize(1076, 777));
    QCOMPARE(w.form->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w.form->font().pointSize(), 8);
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->text(), QString());
    QCOMPARE(w.find<QLabel>("Geraet_Label")->text(), QStringLiteral("USB-Gerätename:"));

    auto* normalTab = w.find<TFlatSpeedButton>("BB_Tab_Normal");
    QVERIFY(normalTab->isChecked());
    // Shows the form first, because isVisible is only true for widgets of a shown window.
    w.form->show();
    const QRect place = w.find<QWidget>("PA_Normal")->geometry();
    QCOMPARE(place.size(), QSize(351, 253));
    for (const char* name : PanelNames) {
        auto* panel = w.find<QWidget>(name);
        QVERIFY2(panel, name);
        QCOMPARE(panel->geometry(), place);
        // At start only PA_Normal is visible.
        QCOMPARE(panel->isVisible(), QByteArray(name) == "PA_Normal");
    }

    for (const char* name : {"Toggle_CheckBox", "CheckBox_50ms", "Senden_CheckBox", "CB_Simulation",
                             "E_Toggle_CheckBox", "CB_MarkerEnabled"})
        QVERIFY2(!w.find<QCheckBox>(name)->isChecked(), name);
    QVERIFY(w.find<QRadioButton>("RB_ATtiny85")->isChecked());
    QVERIFY(w.find<QRadioButton>("RB_Absolut")->isChecked());
    // Index 7 is the "alle" entry, as listsAtStart shows.
    QCOMPARE(w.find<TRadioGroup>("RG_Geraeteadresse")->ItemIndex(), 7);
    QCOMPARE(moduleIndexOf(*w.find<TRadioGroup>("RG_Geraeteadresse")), 7);
    QCOMPARE(w.find<TRadioGroup>("RG_Mode")->ItemIndex(), 0);
    for (const char* name : {"ScrollBar_Red", "ScrollBar_Green", "ScrollBar_Blue"}) {
        auto* bar = w.find<QScrollBar>(name);
        QCOMPARE(bar->value(), 255);
        QCOMPARE(bar->maximum(), 255);
        QCOMPARE(bar->pageStep(), 5);
    }
    for (const char* name : {"Red_Edit", "Green_Edit", "Blue_Edit", "CursorPos_Edit"})
        QCOMPARE(w.find<QLineEdit>(name)->text(), QStringLiteral("0"));
    auto* track = w.find<QSlider>("TrackBar1");
    QCOMPARE(track->value(), 0);
    QCOMPARE(track->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(w.find<QProgressBar>("ProgressBar1")->maximum(), 194);
    QVERIFY(w.find<TFlatButton>("BB_SequenzSenden")->isEnabled());
    for (const char* name : {"BB_SequenzAbspielen", "BB_SequenzSpeichern", "BB_SequenzAbbruch"})
        QVERIFY2(!w.find<TFlatButton>(name)->isEnabled(), name);
    for (const char* name : {"BB_Osc_Kal", "BB_Adresse", "BB_Helligkeit", "BB_MF_Pin"})
        QVERIFY2(w.find<TFlatButton>(name)->isEnabled(), name);
    for (const char* name : {"BT_Osc_Freq_P", "BT_Osc_Freq_M", "BB_OSC_Setzen", "BT_Osc_Speichern", "BT_Osc_Abbruch",
                             "BB_Adr_Setzen", "BB_Adr_Speichern", "BB_Adr_Abbruch", "BB_Hell_Setzen",
                             "BB_Hell_Speichern", "BB_Hell_Abbruch", "BB_MF_Pin_Setzen", "BB_MF_Pin_Speichern",
                             "BB_MF_Pin_Abbruch"})
        QVERIFY2(!w.find<TFlatButton>(name)->isEnabled(), name);
    auto* count = w.find<TCSpinEdit>("Count_CSpinEdit");
    // The count field starts disabled and hidden, with a maximum of 37.
    QVERIFY(!count->isEnabled() && count->isHidden());
    QCOMPARE(count->maximum(), 37);
    QVERIFY(w.find<TCSpinEdit>("CSpinEdit1")->isHidden());
    QVERIFY(w.find<QWidget>("RGB_LED_Balken1"));
    QCOMPARE(w.find<QWidget>("RGB_LED")->size(), QSize(69, 49));
    QCOMPARE(w.find<QWidget>("WaveScreen1")->size(), QSize(733, 373));
    QCOMPARE(w.find<QWidget>("RGB_LED_Balken1")->size(), QSize(722, 19));
}

// Each row gives a field's name, range and start value. A start of -1 marks a value the start-up
// check sets, so the body skips it.
void TestMainWindow::spinEditRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    const struct {
        const char* name;
        int min, max, start;
    } rows[] = {
        {"ADR_CSpinEdit", 0, 31, 0},     {"CMD_CSpinEdit", 0, 63, 0},        {"CSpinEdit2", 5, 1000, 100},
        {"CSpinEdit1", 1, 6554, -1},    {"E_ADR_CSpinEdit", 0, 3, 0},       {"E_DAT_CSpinEdit", 0, 255, 0},
        {"Red_Pro_CSpinEdit", 0, 100, 100}, {"Green_Pro_CSpinEdit", 0, 100, 100},
        {"Blue_Pro_CSpinEdit", 0, 100, 100}, {"CSE_Delay", 0, 100, 0},        {"CSE_Repeat", 1, 10, 2},
        {"CSE_OSCCAL", 0, 255, 146},     {"CSE_Adr", 0, 6, 0},               {"CSE_Hell", 1, 100, 100},
        {"Speed_CSpinEdit", 2, 510, 10}, {"CSE_PlayMode", 0, 255, 0},        {"TSEnd_CSpinEdit", 0, 65535, -1},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.min << r.max << r.start;
}

void TestMainWindow::spinEditRanges()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, start);
    FormRig w;
    auto* spin = w.form->findChild<TCSpinEdit*>(name);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    if (start >= 0)   // values the start-up check derives are tested with the check
        QCOMPARE(spin->value(), start);
    QVERIFY(!spin->accessibleName().isEmpty());
    // Setting a value clamps it to the range.
    spin->setValue(maximum + 1000);
    // Both ends clamp: maximum + 1000 gives the maximum, and minimum - 1000 gives the minimum.
    QCOMPARE(spin->value(), maximum);
    spin->setValue(minimum - 1000);
    QCOMPARE(spin->value(), minimum);
}

void TestMainWindow::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const struct {
        const char* name;
        const char* caption;
    } rows[] = {
        {"RC5_Button", "Send RC5"},
        {"BB_13", "Speichern"},
        {"FlatButton5", "B+"},
        {"BT_RC5_16B_senden", "Send RC5 (16Bit-Mode)"},
        {"BB_RC5_extended", "Sende RGB-Werte"},
        {"BT_Setze_Mode", "Setze Modus"},
        {"BT_Mode_Speichern", "Modus speichern"},
        {"BB_Reset", "Reset"},
        // The start-up check shows the duration of the start-up sequence.
        {"BB_SequenzPruefen", "Prüfen / Übernehmen  (Sequenzdauer = 0:15.300)"},
        {"BB_SequenzSenden", "Übertragen"},
        {"BB_SequenzAbspielen", "Abspielen"},
        {"BB_Osc_Kal", "Osc. Kalibriermodus setzen"},
        {"BB_Adresse", "Adressierungsmodus setzen"},
        {"BB_Helligkeit", "Helligkeitsmodus setzen"},
        {"BB_MF_Pin", "MF-Pin Modus setzen"},
        {"BB_OSC_Setzen", "Übertragen"},
        {"BT_Osc_Abbruch", "Abbruch"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.caption);
}

void TestMainWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    FormRig w;
    auto* button = w.form->findChild<QAbstractButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
}

void TestMainWindow::listsAtStart()
{
    FormRig w;
    QStringList nine;
    // Builds "Sequenz 1" to "Sequenz 9".
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("Sequenz %1").arg(i);
    auto* slot = w.find<QComboBox>("CB_SequenzProgNummer");
    QCOMPARE(comboItems(slot), nine);
    QCOMPARE(slot->currentIndex(), 0);
    auto* follow = w.find<QComboBox>("CB_SequenzFolgeProgNummer");
    // Index 0 is "keine" and index 1 is "Feste Farbe", so index k from 2 up means "Sequenz k-1";
    // for example, index 3 is "Sequenz 2".
    QCOMPARE(comboItems(follow), QStringList({QStringLiteral("keine"), QStringLiteral("Feste Farbe")}) + nine);
    QCOMPARE(follow->currentIndex(), 0);
    auto* pin = w.find<QComboBox>("CB_MF_Pin");
    QCOMPARE(comboItems(pin), (QStringList{"nix", "9846,15Hz", "RC5 Error", "RC5 Filter Output", "Master Sync Output",
                                      "Slave Sync Input"}));
    QCOMPARE(pin->currentIndex(), 0);
    // RG_Mode has the same nine slots after one "Feste Farbe" item.
    QCOMPARE(w.find<TRadioGroup>("RG_Mode")->items(), QStringList{QStringLiteral("Feste Farbe")} + nine);
    QCOMPARE(w.find<TRadioGroup>("RG_Geraeteadresse")->items(),
             (QStringList{"0", "1", "2", "3", "4", "5", "6", "alle"}));
}

void TestMainWindow::tabSwitching_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("panel");
    // Each row gives a tab button, its Tag (1 to 6) and the panel that Tag shows.
    QTest::newRow("Normal") << "BB_Tab_Normal" << 1 << "PA_Normal";
    QTest::newRow("Sequenz") << "BB_Tab_Sequenz" << 2 << "PA_Sequenz";
    QTest::newRow("Osc. Kal.") << "BB_Tab_OSC" << 3 << "PA_OSC";
    QTest::newRow("Adresse") << "BB_Tab_Adresse" << 4 << "PA_Adresse";
    QTest::newRow("Helligkeit") << "BB_Tab_Helligkeit" << 5 << "PA_Helligkeit";
    QTest::newRow("MF-Pin") << "BB_Tab_MF_Pin" << 6 << "PA_MF_Pin";
}

void TestMainWindow::tabSwitching()
{
    QFETCH(QString, button);
    QFETCH(int, tag);
    QFETCH(QString, panel);
    FormRig w;
    w.form->show();
    const QRect place = w.find<QWidget>("PA_Normal")->geometry();
    // Start elsewhere, so every switch is a real change.
    QTest::mouseClick(w.find<TFlatSpeedButton>(tag == 2 ? "BB_Tab_OSC" : "BB_Tab_Sequenz"), Qt::LeftButton);
    auto* b = w.form->findChild<TFlatSpeedButton*>(button);
    QCOMPARE(b->Tag, tag);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(b->isChecked());
    int down = 0;
    for (TFlatSpeedButton* t : w.form->findChildren<TFlatSpeedButton*>())
        down += t->isChecked();
    // Exactly one tab button stays checked, so the buttons act as an exclusive group.
    QCOMPARE(down, 1);
    for (const char* name : PanelNames) {
        QCOMPARE(w.find<QWidget>(name)->isVisible(), panel == QLatin1String(name));
        // Switching only changes visibility; every panel keeps the shared geometry.
        QCOMPARE(w.find<QWidget>(name)->geometry(), place);
    }
}

void TestMainWindow::unknownTagHidesAll()
{
    FormRig w;
    w.form->show();
    // A button outside the form, with a Tag that matches no panel, is passed straight to the
    // shared click handler.
    TFlatSpeedButton stray(QStringLiteral("x"));
    stray.Tag = 7;
    w.form->BB_Tab_NormalClick(&stray);
    // With Tag 7 every panel ends up hidden, not just left as it was.
    for (const char* name : PanelNames)
        QVERIFY2(!w.find<QWidget>(name)->isVisible(), name);
}

void TestMainWindow::minimumSize()
{
    FormRig w;
    QCOMPARE(w.form->minimumSize(), QSize(1076, 777));
    w.form->resize(800, 600);
    // A resize below the minimum is held at the minimum, which equals the start size.
    QCOMPARE(w.form->size(), QSize(1076, 777));
}

void TestMainWindow::menu()
{
    FormRig w;
    const QList<QAction*> top = w.form->menuBar()->actions();
    // Three top-level menus: Datei, Bearbeiten and Hilfe.
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0]->text(), QStringLiteral("&Datei"));
    // "&Bearbeiten" (its items: test_editing) stands between the two.
    QCOMPARE(top[1]->text(), QStringLiteral("&Bearbeiten"));
    QCOMPARE(top[2]->text(), QStringLiteral("&Hilfe"));
    // Hilfe is disabled and has no items.
    QVERIFY(!top[2]->isEnabled());
    QVERIFY(top[2]->menu()->actions().isEmpty());
    const QList<QAction*> items = top[0]->menu()->actions();
    // Five entries, counting the separator at index 3.
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0]->text(), QStringLiteral("RGB-Sequenz laden"));
    QCOMPARE(items[1]->text(), QStringLiteral("RGB-Sequenz &speichern"));
    QCOMPARE(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(items[2]->text(), QStringLiteral("RGB-Sequenz speichern unter ..."));
    QVERIFY(items[3]->isSeparator());
    QCOMPARE(items[4]->text(), QStringLiteral("B&eenden"));
}

void TestMainWindow::beendenEndsWithZero()
{
    FormRig w;
    w.find<QAction>("Beenden1")->trigger();
    // The rig records exit requests instead of ending the process; Beenden makes exactly one
    // request, with code 0.
    QCOMPARE(w.exits, QList<int>{0});
}

void TestMainWindow::accessibleNames()
{
    FormRig w;
    for (const char* name : {"Error_Edit", "ScrollBar_Red", "Sequenz_StringGrid", "TrackBar1", "Red_Edit",
                             "CursorPos_Edit", "CB_SequenzProgNummer", "CB_MF_Pin", "BT_Osc_Freq_P"}) {
        auto* widget = w.find<QWidget>(name);
        QVERIFY2(widget, name);
        QVERIFY2(!widget->accessibleName().isEmpty(), name);
    }
    // The spin edit's accessible name is its label text.
    QCOMPARE(w.find<QWidget>("ADR_CSpinEdit")->accessibleName(), QStringLiteral("Adresse:"));
}

void TestMainWindow::pacingFollowsSpinEdits()
{
    FormRig w;
    // The start values 2 and 0 match the spinEditRanges rows for CSE_Repeat and CSE_Delay.
    QCOMPARE(w.state->transmitter.repeatCount(), 2);
    QCOMPARE(w.state->transmitter.repeatDelayMs(), 0);
    w.find<TCSpinEdit>("CSE_Repeat")->setValue(5);
    w.find<TCSpinEdit>("CSE_Delay")->setValue(40);
    // setValue alone updates the transmitter's pacing; nothing else needs to be triggered.
    QCOMPARE(w.state->transmitter.repeatCount(), 5);
    QCOMPARE(w.state->transmitter.repeatDelayMs(), 40);
}

void TestMainWindow::transmitterFoundOnceTheLoopTurns()
{
    FormRig w({.discovery = true});
    w.hid.plugTransmitter();
    auto* label = w.find<QLabel>("Geraet_Label");
    QCOMPARE(label->text(), QStringLiteral("USB-Gerätename:"));   // until the first device change
    // QTRY_COMPARE turns the event loop until discovery has updated the label, or until it times
    // out.
    QTRY_COMPARE(label->text(), QStringLiteral("USB-Gerätename: RU5-Dadezuviriz"));

    QTest::mouseClick(w.find<TFlatButton>("RC5_Button"), Qt::LeftButton);
    QCOMPARE(w.hid.sent.size(), std::size_t(1));
    // One send puts exactly these bytes into the single report.
    QCOMPARE(w.hid.sent[0].bytes, (std::vector<std::uint8_t>{0x00, 0x0E, 0xC0, 0x00, 0, 0, 0}));
    // The status line shows the sent data in hexadecimal.
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->text(), QStringLiteral("RC5-Daten: 0E C0 00 "));
    // The toggle starts unchecked (see startState) and is inverted by the send.
    QVERIFY(w.find<QCheckBox>("Toggle_CheckBox")->isChecked());
}

// The device watcher's signal runs the controller's enumeration and the discovery directly.
void TestMainWindow::hotPlugReachesTheWindowAtOnce()
{
    FormRig w({.discovery = true});
    auto* label = w.find<QLabel>("Geraet_Label");
    // Waits until the first enumeration has finished with no device name.
    QTRY_COMPARE(label->text(), QStringLiteral("USB-Gerätename: "));
    const QString identity = w.hid.plugTransmitter();
    // The watcher's signal updates the label at once, without event-loop turns, which is why a
    // plain QCOMPARE follows.
    w.watcher.plugEvent();
    QCOMPARE(label->text(), QStringLiteral("USB-Gerätename: RU5-Dadezuviriz"));
    QVERIFY(w.state->transmitter.device());
    // Unplugs by the identity that plugTransmitter returned.
    w.hid.unplug(identity);
    w.watcher.plugEvent();
    QCOMPARE(label->text(), QStringLiteral("USB-Gerätename: "));
    QVERIFY(!w.state->transmitter.device());
}

void TestMainWindow::sendRc5InvertsToggleWithoutTransmitter()
{
    FormRig w({.discovery = true});
    QTRY_COMPARE(w.find<QLabel>("Geraet_Label")->text(), QStringLiteral("USB-Gerätename: "));
    auto* toggle = w.find<QCheckBox>("Toggle_CheckBox");
    auto* status = w.find<QLineEdit>("Error_Edit");
    status->setText(QStringLiteral("vorher"));
    QTest::mouseClick(w.find<TFlatButton>("RC5_Button"), Qt::LeftButton);
    // Without a transmitter the toggle is still inverted, while the status text is unchanged and
    // nothing is sent.
    QVERIFY(toggle->isChecked());
    QCOMPARE(status->text(), QStringLiteral("vorher"));
    QVERIFY(w.hid.sent.empty());
}

// An error escaping the start-up reaches the general error display; the process then ends
// with exit code 1 instead of terminating.
void TestMainWindow::startupErrorsAreShown_data()
{
    QTest::addColumn<int>("kind");  // 0: none, 1: std::runtime_error, 2: std::bad_alloc, 3: not a std::exception
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("shown");
    // A clean run passes the function's own return value, 7, through unchanged and shows nothing.
    QTest::newRow("clean run") << 0 << 7 << QStringList{};
    QTest::newRow("runtime error") << 1 << 1 << QStringList{QStringLiteral("Fenster kaputt")};
    QTest::newRow("out of memory") << 2 << 1 << QStringList{QStringLiteral("std::bad_alloc")};
    QTest::newRow("anything else") << 3 << 1 << QStringList{QStringLiteral("Unbekannter Fehler")};
}

void TestMainWindow::startupErrorsAreShown()
{
    QFETCH(int, kind);
    QFETCH(int, exitCode);
    QFETCH(QStringList, shown);
    ScriptedPrompts prompts;
    // runShowingErrors runs the function and turns each kind of escaping exception into a shown
    // text and exit code 1.
    const int code = runShowingErrors(prompts, [kind]() -> int {
        switch (kind) {
        case 1: throw std::runtime_error("Fenster kaputt");
        case 2: throw std::bad_alloc();
        // Throws an int, which is not derived from std::exception.
        case 3: throw 42;
        default: return 7;
        }
    });
    QCOMPARE(code, exitCode);
    QCOMPARE(prompts.exceptions, shown);
    // Escaping exceptions go only to the exceptions list, never to the ordinary error list.
    QVERIFY(prompts.errors.isEmpty());
}

void TestMainWindow::radioGroupsFitTheirButtons_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("RG_Geraeteadresse") << QStringLiteral("RG_Geraeteadresse");
    QTest::newRow("RG_Mode") << QStringLiteral("RG_Mode");
}

// Every radio circle lies inside its group's frame, and none touches another: the two rows of
// the low address group used to overlap, the lower circles cut off.
void TestMainWindow::radioGroupsFitTheirButtons()
{
    QFETCH(QString, group);
    // The form is shown, so the buttons have their laid-out positions and sizes.
    FormRig w({.show = true});
    auto* g = w.find<TRadioGroup>(group.toLatin1().constData());
    QList<QRect> circles;
    for (int i = 0; i < g->count(); ++i) {
        QRadioButton* b = g->button(i);
        QStyleOptionButton option;
        option.initFrom(b);
        // The indicator rectangle is in the button's own coordinates; shifting it by b->pos() puts
        // every circle in the group's coordinates, so circles of different buttons can be
        // compared.
        const QRect indicator = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b);
        circles << indicator.translated(b->pos());
        // The circle has to lie inside its own button, or the button cuts it off.
        QVERIFY2(b->rect().contains(indicator), qPrintable(QStringLiteral("item %1 is cut").arg(i)));
    }
    for (int i = 0; i < circles.size(); ++i) {
        QVERIFY2(g->contentsRect().contains(circles[i]), qPrintable(QStringLiteral("item %1 leaves the frame").arg(i)));
        for (int j = i + 1; j < circles.size(); ++j)
            QVERIFY2(!circles[i].adjusted(0, 0, 1, 1).intersects(circles[j]),
                     qPrintable(QStringLiteral("items %1 and %2 touch").arg(i).arg(j)));
    }
}

TINTARO_REGISTER_TEST(TestMainWindow);

// The sequence fields, lists, variant buttons and the check button's caption are views of the
// sequence document: what the document holds shows in them, and what the user enters in
// them goes into the document.
void TestMainWindow::fieldsShowTheSequenceDocument()
{
    FormRig w;
    SequenceDocument& doc = w.state->document;
    // The start-up sequence has 7 steps and a TS_End of 1530.
    QCOMPARE(doc.count(), 7);
    QCOMPARE(doc.tsEnd(), 1530);
    QCOMPARE(w.find<QAbstractButton>("BB_SequenzPruefen")->text(), doc.checkCaption());

    // Document to fields.
    doc.setSpeed(11);   // the tick-length handler keeps Speed even
    // The odd 11 comes back as 12, and the spin edit and interval label show 12.
    QCOMPARE(doc.speed(), 12);
    QCOMPARE(w.find<TCSpinEdit>("Speed_CSpinEdit")->value(), 12);
    QCOMPARE(w.find<QLabel>("LB_Intervall_real")->text(), QStringLiteral("12.000ms"));
    doc.setRepeat(9);
    QCOMPARE(w.find<TCSpinEdit>("CSE_PlayMode")->value(), 9);
    doc.setPercent(1, 40);
    QCOMPARE(w.find<TCSpinEdit>("Green_Pro_CSpinEdit")->value(), 40);
    doc.setCount(5);
    doc.setTsEnd(700);
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 5);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 700);
    doc.setFollowIndex(3);
    QCOMPARE(w.find<QComboBox>("CB_SequenzFolgeProgNummer")->currentIndex(), 3);
    // The MS variant cuts the slot list to 5 entries and the count maximum to 33.
    doc.setVariant(ModuleVariant::ATtiny45MS);
    QVERIFY(w.find<QRadioButton>("RB_ATtiny45_S")->isChecked());
    QCOMPARE(w.find<QComboBox>("CB_SequenzProgNummer")->count(), 5);
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->maximum(), 33);
    doc.setCheckCaption(QStringLiteral("x"));
    QCOMPARE(w.find<QAbstractButton>("BB_SequenzPruefen")->text(), QStringLiteral("x"));

    // Fields to document.
    QTest::mouseClick(w.find<QRadioButton>("RB_ATtiny85"), Qt::LeftButton);
    QCOMPARE(doc.variant(), ModuleVariant::ATtiny85);
    // Switching back to ATtiny85 restores 37 steps.
    QCOMPARE(doc.maxSteps(), 37);
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(6);
    // The combo index and slotIndex are the same number; index 6 is "Sequenz 7".
    QCOMPARE(doc.slotIndex(), 6);
    w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(10);
    QCOMPARE(doc.followIndex(), 10);
    auto* red = w.find<TCSpinEdit>("Red_Pro_CSpinEdit");
    // selectAll first, so the typed text replaces the field's value instead of adding to it.
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("7"));
    QCOMPARE(doc.percent(0), 7);
    auto* repeat = w.find<TCSpinEdit>("CSE_PlayMode");
    repeat->selectAll();
    QTest::keyClicks(repeat, QStringLiteral("300"));
    // The field keeps what the user typed; the document holds the clamped value.
    QCOMPARE(repeat->text(), QStringLiteral("300"));
    // 300 lies above the field's maximum of 255, so the document stores 255.
    QCOMPARE(doc.repeat(), 255);
}

#include "test_mainwindow.moc"

void TestMainWindow::moduleSelectionLivesInItsModel_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("moduleIndex");
    // The module selection and the address in the first report. An index of -1 selects no button,
    // reads as module 255 and gives the same address as "alle".
    QTest::addColumn<int>("address");   // of the red frame
    QTest::newRow("module 0") << 0 << 0 << 0;
    QTest::newRow("module 6") << 6 << 6 << 24;
    QTest::newRow("alle") << 7 << 7 << 28;
    QTest::newRow("none") << -1 << 255 << 28;
}

// The radio group shows the module selection and sets it; the senders read the model.
void TestMainWindow::moduleSelectionLivesInItsModel()
{
    QFETCH(int, index);
    QFETCH(int, moduleIndex);
    QFETCH(int, address);
    FormRig w({.transmitter = true});
    ModuleSelection& model = w.state->moduleSelection;
    auto* group = w.find<TRadioGroup>("RG_Geraeteadresse");
    // The model starts at 7, "alle", like the group in startState.
    QCOMPARE(model.index(), 7);

    // Through the model: the group follows, and "Sende RGB-Werte" goes to the module.
    model.setIndex(3);
    QCOMPARE(group->ItemIndex(), 3);
    model.setIndex(index);
    QCOMPARE(group->ItemIndex(), index);
    QCOMPARE(model.moduleIndex(), moduleIndex);
    w.find<QPushButton>("BB_RC5_extended")->click();
    // One click on "Sende RGB-Werte" sends three reports.
    QCOMPARE(w.reports().size(), 3);
    QCOMPARE(w.reports().first().address, address);
    // An index the group does not hold changes nothing.
    model.setIndex(8);
    model.setIndex(-2);
    // Both out-of-range calls leave the model and the group on the row's index.
    QCOMPARE(model.index(), index);
    QCOMPARE(group->ItemIndex(), index);

    // Through the group, as the user's click: the model follows.
    const int other = index == 2 ? 5 : 2;
    group->button(other)->click();
    QCOMPARE(model.index(), other);
    QCOMPARE(model.moduleIndex(), other);
}

// The radio buttons show the time display mode and set it; the clock column follows the model.
void TestMainWindow::timeDisplayLivesInItsModel()
{
    FormRig w;
    TimeDisplay& model = w.state->timeDisplay;
    auto* absolute = w.find<QRadioButton>("RB_Absolut");
    auto* relative = w.find<QRadioButton>("RB_Relativ");
    const SequenceGridModel& grid = w.state->document.grid();
    // The start-up sequence: a step every 2.55 s.
    QCOMPARE(model.mode(), TimeDisplay::Mode::Absolute);
    // Steps are 2.55 s apart from 0:00.000, so row 3 shows 0:05.100 in absolute mode, and 0:02.550
    // since the previous row in relative mode.
    QCOMPARE(grid.cell(SequenceGridModel::ColClock, 3), QStringLiteral("0:05.100"));

    model.setMode(TimeDisplay::Mode::Relative);
    // Setting the model's mode checks the matching radio button and unchecks the other.
    QVERIFY(relative->isChecked());
    QVERIFY(!absolute->isChecked());
    QCOMPARE(grid.cell(SequenceGridModel::ColClock, 3), QStringLiteral("0:02.550"));

    // Clicking a radio button sets the mode, and the clock column shows the new text at once.
    QTest::mouseClick(absolute, Qt::LeftButton);
    QCOMPARE(model.mode(), TimeDisplay::Mode::Absolute);
    QCOMPARE(grid.cell(SequenceGridModel::ColClock, 3), QStringLiteral("0:05.100"));
    QTest::mouseClick(relative, Qt::LeftButton);
    QCOMPARE(model.mode(), TimeDisplay::Mode::Relative);
    QCOMPARE(grid.cell(SequenceGridModel::ColClock, 3), QStringLiteral("0:02.550"));
}
