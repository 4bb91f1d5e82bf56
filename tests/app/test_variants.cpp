/*
 * Tests that switching the module variant in the main form reshapes the variant-dependent controls
 * and leaves everything else alone. Each test builds a Rig, which wraps the form and its
 * application state from FormRig. The switch happens either by a mouse click on a variant radio
 * button or through document.setVariant. expectedFor writes out each variant's lists, step maximum
 * and brightness tab independently of the profile table. verifyProfile then compares all of them
 * against the combo boxes, the radio group, the Count spin edit, the grid model and the table
 * view, while further tests cover selection hand-over, kept item identities, clamped Count, hidden
 * grid rows and the absence of sent reports.
 */
#include "app/SideColumn.h"
#include "app/VariantProfiles.h"
#include "sequence/SequenceGridModel.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Indexed by int(ModuleVariant), so the enum order must be ATtiny85, ATtiny45, ATtiny45MS to match
// these object names; verifyProfile relies on the same order when it walks ModuleVariant(0) to
// ModuleVariant(2).
const char* const ButtonNames[] = {"RB_ATtiny85", "RB_ATtiny45", "RB_ATtiny45_S"};

// Builds "Sequenz 1" up to "Sequenz count", one-based like the displayed slot names; a count of 0
// or less gives an empty list.
QStringList sequences(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("Sequenz %1").arg(i);
    return list;
}

// The target column of the profile table, written out.
struct Expected {
    QStringList slotList, followList, modeList, pinList;
    int maxSteps;
    bool brightnessTab;
};

// Nine sequence slots for ATtiny85 and five otherwise. The follow list puts two fixed entries
// first and the mode list one, so ATtiny85 gives 9, 11 and 10 entries and both ATtiny45 variants
// give 5, 7 and 6. The pin list starts with two shared entries: ATtiny45 adds none (2 in all),
// while the other two add four each (6). ATtiny45MS puts two "---" placeholders where ATtiny85 has
// its RC5 entries.
Expected expectedFor(ModuleVariant variant)
{
    const int n = variant == ModuleVariant::ATtiny85 ? 9 : 5;
    Expected e;
    e.slotList = sequences(n);
    e.followList = QStringList{QStringLiteral("keine"), QStringLiteral("Feste Farbe")} + sequences(n);
    e.modeList = QStringList{QStringLiteral("Feste Farbe")} + sequences(n);
    e.pinList = {QStringLiteral("nix"), QStringLiteral("9846,15Hz")};
    switch (variant) {
    case ModuleVariant::ATtiny85:
        e.pinList << QStringLiteral("RC5 Error") << QStringLiteral("RC5 Filter Output")
                  << QStringLiteral("Master Sync Output") << QStringLiteral("Slave Sync Input");
        break;
    case ModuleVariant::ATtiny45: break;
    case ModuleVariant::ATtiny45MS:
        e.pinList << QStringLiteral("---") << QStringLiteral("---") << QStringLiteral("Master Sync Output")
                  << QStringLiteral("Slave Sync Input");
        break;
    }
    e.maxSteps = variant == ModuleVariant::ATtiny85 ? 37 : 33;
    e.brightnessTab = variant != ModuleVariant::ATtiny45MS;
    return e;
}

// Adds lookups by object name and the profile check on top of FormRig, whose constructors it
// reuses; every accessor calls find on each use, so no widget pointer is cached across switches.
struct Rig : FormRig {
    using FormRig::FormRig;

    // Tests that click or check visibility call this first; a failing QVERIFY here returns only
    // from this helper, while QtTest still records the failure for the running test.
    void showWindow()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    QRadioButton* variantButton(ModuleVariant v) const { return find<QRadioButton>(ButtonNames[int(v)]); }
    // As the user does it: a mouse click on the radio button.
    void click(ModuleVariant v) { QTest::mouseClick(variantButton(v), Qt::LeftButton); }
    QComboBox* slotList() const { return find<QComboBox>("CB_SequenzProgNummer"); }
    QComboBox* followList() const { return find<QComboBox>("CB_SequenzFolgeProgNummer"); }
    TRadioGroup* modes() const { return find<TRadioGroup>("RG_Mode"); }
    QComboBox* pins() const { return find<QComboBox>("CB_MF_Pin"); }
    TCSpinEdit* count() const { return find<TCSpinEdit>("Count_CSpinEdit"); }
    TFlatSpeedButton* tab(const char* name) const { return find<TFlatSpeedButton>(name); }

    // Checks every variant-dependent item at once. The grid model and the table view both hold one
    // row more than maxSteps, e.g. 38 rows for 37 steps. The brightness tab is compared with
    // isHidden, so the check holds even before the window is shown. The last loop demands that
    // exactly one variant button is checked.
    void verifyProfile(ModuleVariant v) const
    {
        const Expected e = expectedFor(v);
        QCOMPARE(comboItems(slotList()), e.slotList);
        QCOMPARE(comboItems(followList()), e.followList);
        QCOMPARE(modes()->items(), e.modeList);
        QCOMPARE(comboItems(pins()), e.pinList);
        QCOMPARE(state->document.maxSteps(), e.maxSteps);
        QCOMPARE(count()->maximum(), e.maxSteps);
        QCOMPARE(state->document.grid().rowCount(), e.maxSteps + 1);
        QCOMPARE(find<QTableView>("Sequenz_StringGrid")->model()->rowCount(), e.maxSteps + 1);
        QCOMPARE(tab("BB_Tab_Helligkeit")->isHidden(), !e.brightnessTab);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(variantButton(ModuleVariant(i))->isChecked(), i == int(v));
    }
};

} // namespace

// Registers ModuleVariant with the meta-type system so the data-driven tests can use it as a
// column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(ModuleVariant)

class TestVariants : public QObject {
    Q_OBJECT
private slots:
    void profileTable();
    void startIsATtiny85();
    void switchOrders_data();
    void switchOrders();
    void switchingBackAndForthKeepsSharedEntries();
    void brightnessTab_data();
    void brightnessTab();
    void fewerStepsLimitGridAndCount();
    void countSurvivesVariantRoundTrip();
    void hiddenRowsKeepTheirTexts();
    void clickingTheSelectedButtonChangesNothing_data();
    void clickingTheSelectedButtonChangesNothing();
    void selectionOfRemovedEntries();
    void selectionOfPinFunctions_data();
    void selectionOfPinFunctions();
    void keptSelectionsStay();
    void switchLeavesSequenceAndHeaderAlone();
    void nothingIsSent();
};

// Reads the profile table directly, without a form. The pin extras follow the two shared pin
// entries, so index 2 of the ATtiny45MS extras is the list's fifth entry, index 4.
void TestVariants::profileTable()
{
    const VariantProfile& p85 = variantProfile(ModuleVariant::ATtiny85);
    const VariantProfile& p45 = variantProfile(ModuleVariant::ATtiny45);
    const VariantProfile& pMs = variantProfile(ModuleVariant::ATtiny45MS);
    QCOMPARE(p85.maxSteps, 37);
    QCOMPARE(p45.maxSteps, 33);
    QCOMPARE(pMs.maxSteps, 33);
    QCOMPARE(p85.sequenceSlots, 9);
    QCOMPARE(p45.sequenceSlots, 5);
    QCOMPARE(pMs.sequenceSlots, 5);
    QVERIFY(p85.brightnessTab);
    QVERIFY(p45.brightnessTab);
    QVERIFY(!pMs.brightnessTab);
    QCOMPARE(p45.pinExtraCount, 0);
    QCOMPARE(pMs.pinExtraCount, 4);
    QCOMPARE(QByteArray(pMs.pinExtras[2]), QByteArray("Master Sync Output"));
}

// Without showing the window or clicking, a new form starts on ATtiny85 with the first entry of
// every list selected.
void TestVariants::startIsATtiny85()
{
    Rig r;
    r.verifyProfile(ModuleVariant::ATtiny85);
    QCOMPARE(r.slotList()->currentIndex(), 0);
    QCOMPARE(r.followList()->currentIndex(), 0);
    QCOMPARE(r.modes()->ItemIndex(), 0);
    QCOMPARE(r.pins()->currentIndex(), 0);
}

// The six rows cover every ordered pair of the three distinct variants.
void TestVariants::switchOrders_data()
{
    QTest::addColumn<ModuleVariant>("from");
    QTest::addColumn<ModuleVariant>("to");
    using V = ModuleVariant;
    QTest::newRow("85 -> 45") << V::ATtiny85 << V::ATtiny45;
    QTest::newRow("45 -> 45MS") << V::ATtiny45 << V::ATtiny45MS;
    QTest::newRow("45MS -> 85") << V::ATtiny45MS << V::ATtiny85;
    QTest::newRow("45 -> 85") << V::ATtiny45 << V::ATtiny85;
    QTest::newRow("45MS -> 45") << V::ATtiny45MS << V::ATtiny45;
    QTest::newRow("85 -> 45MS") << V::ATtiny85 << V::ATtiny45MS;
}

// Clicking `from` first lets each row start at any variant; in the rows starting at ATtiny85, that
// first click lands on the button that is already checked.
void TestVariants::switchOrders()
{
    QFETCH(ModuleVariant, from);
    QFETCH(ModuleVariant, to);
    Rig r;
    r.showWindow();
    r.click(from);
    r.verifyProfile(from);
    r.click(to);
    r.verifyProfile(to);
    QCOMPARE(r.state->document.variant(), to);
}

// Only the tails change: the entries both profiles have are the same objects before and after.
void TestVariants::switchingBackAndForthKeepsSharedEntries()
{
    Rig r;
    r.showWindow();
    // The first six mode buttons are the fixed entry plus five sequences, the part both ATtiny45
    // variants keep; their pointers must come back unchanged.
    QList<QRadioButton*> modeButtons;
    for (int i = 0; i < 6; ++i)
        modeButtons << r.modes()->button(i);
    // Item data marks entries every profile shares: slot index 4 and follow index 6 are both
    // "Sequenz 5", and pin index 1 is the second shared pin entry. A rebuilt list would lose these
    // values.
    r.slotList()->setItemData(4, 4711);
    r.followList()->setItemData(6, 4712);
    r.pins()->setItemData(1, 4713);

    // Going through both smaller variants shrinks the lists and then swaps the pin tail before
    // growing back.
    r.click(ModuleVariant::ATtiny45);
    r.click(ModuleVariant::ATtiny45MS);
    r.click(ModuleVariant::ATtiny85);
    r.verifyProfile(ModuleVariant::ATtiny85);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(r.modes()->button(i), modeButtons[i]);
    QCOMPARE(r.slotList()->itemData(4).toInt(), 4711);
    QCOMPARE(r.followList()->itemData(6).toInt(), 4712);
    QCOMPARE(r.pins()->itemData(1).toInt(), 4713);
}

void TestVariants::brightnessTab_data()
{
    // Each row names a tab to open, its panel, and the tab and panel expected once ATtiny45MS
    // hides brightness; only the Helligkeit row moves to Normal, and every other row stays where
    // it was.
    QTest::addColumn<QByteArray>("tab");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<QByteArray>("tabAfter");
    QTest::addColumn<QByteArray>("panelAfter");
    QTest::newRow("Helligkeit") << QByteArray("BB_Tab_Helligkeit") << QByteArray("PA_Helligkeit")
                                << QByteArray("BB_Tab_Normal") << QByteArray("PA_Normal");
    QTest::newRow("Normal") << QByteArray("BB_Tab_Normal") << QByteArray("PA_Normal") << QByteArray("BB_Tab_Normal")
                            << QByteArray("PA_Normal");
    QTest::newRow("Sequenz") << QByteArray("BB_Tab_Sequenz") << QByteArray("PA_Sequenz")
                             << QByteArray("BB_Tab_Sequenz") << QByteArray("PA_Sequenz");
    QTest::newRow("MF-Pin") << QByteArray("BB_Tab_MF_Pin") << QByteArray("PA_MF_Pin") << QByteArray("BB_Tab_MF_Pin")
                            << QByteArray("PA_MF_Pin");
    QTest::newRow("Osc") << QByteArray("BB_Tab_OSC") << QByteArray("PA_OSC") << QByteArray("BB_Tab_OSC")
                         << QByteArray("PA_OSC");
}

void TestVariants::brightnessTab()
{
    QFETCH(QByteArray, tab);
    QFETCH(QByteArray, panel);
    QFETCH(QByteArray, tabAfter);
    QFETCH(QByteArray, panelAfter);
    // All six panels, including PA_Adresse, which no row opens; the loop below demands that
    // exactly panelAfter is visible and every other panel hidden.
    const char* const panels[] = {"PA_Normal", "PA_Sequenz", "PA_OSC", "PA_Adresse", "PA_Helligkeit", "PA_MF_Pin"};
    Rig r;
    r.showWindow();
    QTest::mouseClick(r.tab(tab.constData()), Qt::LeftButton);
    QVERIFY(r.find<QWidget>(panel.constData())->isVisible());

    r.click(ModuleVariant::ATtiny45MS);
    QVERIFY(!r.tab("BB_Tab_Helligkeit")->isVisible());
    QVERIFY(r.tab(tabAfter.constData())->isChecked());
    for (const char* name : panels)
        QCOMPARE(r.find<QWidget>(name)->isVisible(), panelAfter == name);

    // Back to a variant with brightness: the tab returns, the shown panel stays.
    r.click(ModuleVariant::ATtiny45);
    QVERIFY(r.tab("BB_Tab_Helligkeit")->isVisible());
    QVERIFY(r.tab(tabAfter.constData())->isChecked());
    QVERIFY(r.find<QWidget>(panelAfter.constData())->isVisible());
}

void TestVariants::fewerStepsLimitGridAndCount()
{
    Rig r;
    r.showWindow();
    r.state->document.setCount(37);   // Count is what the check or a load sets
    QCOMPARE(r.count()->value(), 37);

    r.click(ModuleVariant::ATtiny45);
    auto* grid = r.find<QTableView>("Sequenz_StringGrid");
    // Under ATtiny45 the grid has 34 rows, so row 33 is the last valid one and shows its number
    // "33", while row 34 is outside the model.
    QCOMPARE(grid->model()->rowCount(), 34);
    QCOMPARE(grid->model()->index(33, 0).data().toString(), QStringLiteral("33"));
    QVERIFY(!grid->model()->index(34, 0).isValid());
    // The spin edit shows the value clamped to the new maximum of 33.
    QCOMPARE(r.count()->value(), 33);

    // ATtiny45MS has the same 33 steps, so the row count and maximum do not move.
    r.click(ModuleVariant::ATtiny45MS);
    QCOMPARE(grid->model()->rowCount(), 34);
    QCOMPARE(r.count()->maximum(), 33);
    QCOMPARE(r.count()->value(), 33);

    // The switches only moved the maximum: Count reads what it held again.
    r.click(ModuleVariant::ATtiny85);
    QCOMPARE(grid->model()->rowCount(), 38);
    QCOMPARE(r.count()->value(), 37);

    // A value set under the smaller maximum is held clamped.
    r.click(ModuleVariant::ATtiny45);
    r.state->document.setCount(34);
    QCOMPARE(r.count()->value(), 33);
    r.state->document.setCount(12);
    QCOMPARE(r.count()->value(), 12);
    r.click(ModuleVariant::ATtiny85);
    QCOMPARE(r.count()->value(), 12);
}

// 37 rising steps checked under ATtiny85, then ATtiny45 and back: the upload sends Count 37
// and saving writes it, with no check in between.
void TestVariants::countSurvivesVariantRoundTrip()
{
    // The transmitter option is set because the test reads the uploaded frames through reports()
    // below.
    Rig r({.transmitter = true});
    r.showWindow();
    // Rows 1 to 37 get ticks 10, 20, up to 370, a strictly rising sequence that fills all 37
    // ATtiny85 steps, each edit made through editGrid.
    for (int row = 1; row <= 37; ++row)
        editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColTicks, row, QString::number(10 * row)); });
    // The check button sets Count from the grid, here 37, and must raise no error prompt.
    r.find<TFlatButton>("BB_SequenzPruefen")->click();
    QCOMPARE(r.count()->value(), 37);
    QVERIFY(r.prompts.errors.isEmpty());

    r.click(ModuleVariant::ATtiny45);
    QCOMPARE(r.count()->value(), 33);
    r.click(ModuleVariant::ATtiny85);
    QCOMPARE(r.count()->value(), 37);

    r.forget();
    r.find<TFlatButton>("BB_SequenzSenden")->click();
    const QList<SentFrame> frames = r.reports();
    // 388 reports in all, 194 distinct frames.
    QCOMPARE(frames.size(), 2 * 194);
    // Each frame twice (RepeatCount 2): the opening pair, then the count byte.
    QCOMPARE(frames[4], (SentFrame{false, 28, 37}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.rgb"));
    // The path is queued as the answer to the save prompt, so triggering the save action writes to
    // it.
    r.prompts.saveAnswers << path;
    r.find<QAction>("RGBSequenzspeichernunter1")->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The saved file uses CRLF line ends; on failure the message shows its first 80 bytes.
    QVERIFY2(text.contains("\r\nCount=37\r\n"), text.left(80).constData());
}

void TestVariants::hiddenRowsKeepTheirTexts()
{
    Rig r;
    const SequenceGridModel& grid = r.state->document.grid();
    // Rows 35 and 37 lie beyond row 33, so ATtiny45's 34 rows hide them; after growing back to 38
    // they must read the same, and row 37's number column reads "37".
    editGrid(r.state->document, [](SequenceGridModel& g) {
        g.setCell(SequenceGridModel::ColTicks, 35, QStringLiteral("4000"));
        g.setCell(SequenceGridModel::ColGreen, 37, QStringLiteral("99"));
    });
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    QCOMPARE(grid.rowCount(), 34);
    r.state->document.setVariant(ModuleVariant::ATtiny85);
    QCOMPARE(grid.rowCount(), 38);
    QCOMPARE(grid.data(grid.index(35, SequenceGridModel::ColTicks)).toString(), QStringLiteral("4000"));
    QCOMPARE(grid.data(grid.index(37, SequenceGridModel::ColGreen)).toString(), QStringLiteral("99"));
    QCOMPARE(grid.data(grid.index(37, SequenceGridModel::ColNumber)).toString(), QStringLiteral("37"));
}

void TestVariants::clickingTheSelectedButtonChangesNothing_data()
{
    QTest::addColumn<ModuleVariant>("variant");
    QTest::newRow("85") << ModuleVariant::ATtiny85;
    QTest::newRow("45") << ModuleVariant::ATtiny45;
    QTest::newRow("45MS") << ModuleVariant::ATtiny45MS;
}

void TestVariants::clickingTheSelectedButtonChangesNothing()
{
    QFETCH(ModuleVariant, variant);
    Rig r;
    r.showWindow();
    r.click(variant);
    // Marks that applying a profile would undo.
    r.pins()->addItem(QStringLiteral("marker"));
    r.slotList()->addItem(QStringLiteral("marker"));
    // A maximum of 10 differs from every profile's 37 or 33, so a reapplied profile would
    // overwrite it.
    r.count()->setMaximum(10);
    // Catches any row removal that the repeated selection might cause on the grid model.
    QSignalSpy rows(&r.state->document.grid(), &QAbstractItemModel::rowsRemoved);

    // A second click on the checked radio button must keep it checked and leave all three marks in
    // place.
    r.click(variant);
    QVERIFY(r.variantButton(variant)->isChecked());
    QCOMPARE(r.pins()->itemText(r.pins()->count() - 1), QStringLiteral("marker"));
    QCOMPARE(r.slotList()->itemText(r.slotList()->count() - 1), QStringLiteral("marker"));
    QCOMPARE(r.count()->maximum(), 10);
    QCOMPARE(rows.count(), 0);

    // Selecting it from code (as loading a file does) changes nothing either.
    r.state->document.setVariant(variant);
    QCOMPARE(r.pins()->itemText(r.pins()->count() - 1), QStringLiteral("marker"));
    QCOMPARE(r.count()->maximum(), 10);
}

// A selected entry that goes away hands the selection to the last entry that stays, in one change.
void TestVariants::selectionOfRemovedEntries()
{
    Rig r;
    r.showWindow();
    r.slotList()->setCurrentIndex(6);     // "Sequenz 7"
    r.followList()->setCurrentIndex(10);  // "Sequenz 9"
    r.modes()->setItemIndex(8);           // "Sequenz 8"
    QSignalSpy slotSpy(r.slotList(), &QComboBox::currentIndexChanged);
    QSignalSpy followSpy(r.followList(), &QComboBox::currentIndexChanged);
    QSignalSpy modeSpy(r.modes(), &TRadioGroup::itemIndexChanged);

    // Each selection lay past the end of the ATtiny45 lists (5, 7 and 6 entries), so each moves to
    // the last index, 4, 6 and 5, all showing "Sequenz 5". Each control emits one change signal,
    // and the mode signal carries the final index.
    r.click(ModuleVariant::ATtiny45);
    QCOMPARE(r.slotList()->currentIndex(), 4);
    QCOMPARE(r.slotList()->currentText(), QStringLiteral("Sequenz 5"));
    QCOMPARE(r.followList()->currentIndex(), 6);
    QCOMPARE(r.followList()->currentText(), QStringLiteral("Sequenz 5"));
    QCOMPARE(r.modes()->ItemIndex(), 5);
    QVERIFY(r.modes()->button(5)->isChecked());
    QCOMPARE(slotSpy.count(), 1);
    QCOMPARE(followSpy.count(), 1);
    QCOMPARE(modeSpy.count(), 1);
    QCOMPARE(modeSpy.first().first().toInt(), 5);

    // Growing again keeps the selection where it is.
    r.click(ModuleVariant::ATtiny85);
    QCOMPARE(r.slotList()->currentIndex(), 4);
    QCOMPARE(r.followList()->currentIndex(), 6);
    QCOMPARE(r.modes()->ItemIndex(), 5);
}

void TestVariants::selectionOfPinFunctions_data()
{
    QTest::addColumn<ModuleVariant>("from");
    QTest::addColumn<int>("selected");
    QTest::addColumn<ModuleVariant>("to");
    QTest::addColumn<int>("expected");
    using V = ModuleVariant;
    // Each row is a pin index under `from`, then the expected index under `to`. A selection stays
    // only where the target list has the same text at the same index, e.g. Master Sync at 4 in
    // ATtiny85 and ATtiny45MS. Every other selection drops to index 0, not to the last remaining
    // entry as the sequence lists do.
    QTest::newRow("RC5 Error to 45") << V::ATtiny85 << 2 << V::ATtiny45 << 0;
    QTest::newRow("RC5 Error to 45MS") << V::ATtiny85 << 2 << V::ATtiny45MS << 0;
    QTest::newRow("Master Sync to 45MS") << V::ATtiny85 << 4 << V::ATtiny45MS << 4;
    QTest::newRow("Slave Sync to 85") << V::ATtiny45MS << 5 << V::ATtiny85 << 5;
    QTest::newRow("--- to 85") << V::ATtiny45MS << 3 << V::ATtiny85 << 0;
    QTest::newRow("Master Sync to 45") << V::ATtiny45MS << 4 << V::ATtiny45 << 0;
    QTest::newRow("9846 to 45") << V::ATtiny85 << 1 << V::ATtiny45 << 1;
    QTest::newRow("9846 to 85") << V::ATtiny45 << 1 << V::ATtiny85 << 1;
}

void TestVariants::selectionOfPinFunctions()
{
    QFETCH(ModuleVariant, from);
    QFETCH(int, selected);
    QFETCH(ModuleVariant, to);
    QFETCH(int, expected);
    Rig r;
    // Switching through setVariant works without a shown window; the index is then chosen in the
    // `from` list.
    r.state->document.setVariant(from);
    r.pins()->setCurrentIndex(selected);
    r.state->document.setVariant(to);
    QCOMPARE(r.pins()->currentIndex(), expected);
    // The shown text must match the expected item, so no stale text from the old list remains.
    QCOMPARE(r.pins()->currentText(), r.pins()->itemText(expected));
}

void TestVariants::keptSelectionsStay()
{
    Rig r;
    // All three indices stay inside the ATtiny45MS lists: slot 2 is "Sequenz 3", and follow 1 and
    // mode 0 are the "Feste Farbe" entries. None may move, and the spied slot and mode controls
    // may not signal.
    r.slotList()->setCurrentIndex(2);
    r.followList()->setCurrentIndex(1);
    r.modes()->setItemIndex(0);
    QSignalSpy slotSpy(r.slotList(), &QComboBox::currentIndexChanged);
    QSignalSpy modeSpy(r.modes(), &TRadioGroup::itemIndexChanged);
    r.state->document.setVariant(ModuleVariant::ATtiny45MS);
    QCOMPARE(r.slotList()->currentIndex(), 2);
    QCOMPARE(r.followList()->currentIndex(), 1);
    QCOMPARE(r.modes()->ItemIndex(), 0);
    QCOMPARE(slotSpy.count(), 0);
    QCOMPARE(modeSpy.count(), 0);
}

// The table, the header values and the grid's texts stay; only the row count changes.
void TestVariants::switchLeavesSequenceAndHeaderAlone()
{
    Rig r;
    const SequenceTable before = r.state->document.table();
    const int tsEnd = r.find<TCSpinEdit>("TSEnd_CSpinEdit")->value();
    const int count = r.count()->value();
    const QString caption = r.form->windowTitle();
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    r.state->document.setVariant(ModuleVariant::ATtiny45MS);
    // Compares every one of the StorageSteps stored steps field by field, not just the steps the
    // grid still shows.
    for (int i = 0; i < StorageSteps; ++i) {
        const SequenceStep a = r.state->document.table().step(i), b = before.step(i);
        QCOMPARE(a.time, b.time);
        QCOMPARE(a.red, b.red);
        QCOMPARE(a.green, b.green);
        QCOMPARE(a.blue, b.blue);
    }
    QCOMPARE(r.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), tsEnd);
    QCOMPARE(r.count()->value(), count);
    QCOMPARE(r.find<TCSpinEdit>("Speed_CSpinEdit")->value(), 10);
    // The file name stays; the variant is part of the file, so the caption marks the change.
    QCOMPARE(r.form->windowTitle(), caption + QStringLiteral("[*]"));
    QVERIFY(r.prompts.errors.isEmpty());
}

void TestVariants::nothingIsSent()
{
    Rig r({.discovery = true});
    // Waits, polling the event loop, until the label names the plugged device, so the sent list
    // cleared next is empty before the first variant click.
    r.hid.plugTransmitter();
    auto* label = r.find<QLabel>("Geraet_Label");
    QTRY_COMPARE(label->text(), QStringLiteral("USB-Gerätename: RU5-Dadezuviriz"));
    r.showWindow();
    r.hid.sent.clear();
    r.click(ModuleVariant::ATtiny45);
    r.click(ModuleVariant::ATtiny45MS);
    r.click(ModuleVariant::ATtiny85);
    // Three clicks reaching every variant leave the fake's sent list empty.
    QCOMPARE(r.hid.sent.size(), std::size_t(0));
}

TINTARO_REGISTER_TEST(TestVariants);
#include "test_variants.moc"
