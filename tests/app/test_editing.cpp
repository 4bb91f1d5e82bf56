// The menu "&Bearbeiten" in the whole window, driven like a user: its items and shortcuts,
// undo and redo with their names, inserting and deleting at the ends and the colour dialog.
// Copy, cut and paste are in test_editing_clipboard.cpp.
#include "tests/support/DocumentWrites.h"
#include "tests/app/EditWindow.h"
#include "tests/support/TestRegistry.h"

#include "sequence/SequenceTable.h"

#include <QMenu>
#include <QMenuBar>

using namespace edittest;

namespace {
// A message box that takes the focus while it is open, as the check's real "Fehler" box does.
void boxTakesTheFocus()
{
    // Activates a plain window and then hands activation back to the one that was active before,
    // so the grid's editor loses focus and gets it back the way it would around a real message
    // box.
    QWidget* previous = QApplication::activeWindow();
    QWidget box;
    box.show();
    box.activateWindow();
    QApplication::setActiveWindow(&box);
    // Lets the activation change be delivered before the window is hidden again.
    QCoreApplication::processEvents();
    box.hide();
    if (previous) {
        previous->activateWindow();
        QApplication::setActiveWindow(previous);
    }
    // Delivers the return of activation before the caller goes on typing.
    QCoreApplication::processEvents();
}

} // namespace

// Each slot opens its own `EditWindow`; its grid starts at row 1 with tick 0, row 2 at 255 and row
// 3 at 510, and the end mark sits in row 8.
class TestEditing : public QObject {
    Q_OBJECT
private slots:
    void menuStandsBetweenDateiAndHilfe();
    void itemsAndShortcuts();
    void nothingToUndoAtStart();

    void cellEditIsOneStepWithTheChecksCorrections();
    void cellEditStaysOneStepWhileTheChecksBoxHasTheFocus();
    void undoRestoresTheChecksResults();
    void shortcutsUndoAndRedo();
    void undoKeyInTheOpenCellEditorTakesTheCellEditBack();
    void clipboardShortcutsInTheGrid();
    void everyKindOfEditIsNamed_data();
    void everyKindOfEditIsNamed();

    void insertAndDeleteAtTheEnds();
    void insertIntoAFullSequenceIsRefused();
    void insertAtTheEndMarkKeepsThePreview();
    void colourIsDisabledFromTheEndMarkOn();
    void colourDialogWritesOneStep();
    void colourDialogCancelledChangesNothing();
};

void TestEditing::menuStandsBetweenDateiAndHilfe()
{
    EditWindow w;
    QStringList menus;
    for (QAction* a : w.form->menuBar()->actions())
        menus << a->text();
    // Top-level menus in order; "&Bearbeiten" must be enabled as a whole.
    QCOMPARE(menus, QStringList({"&Datei", "&Bearbeiten", "&Hilfe"}));
    QVERIFY(w.find<QMenu>("Bearbeiten1")->menuAction()->isEnabled());
}

void TestEditing::itemsAndShortcuts()
{
    EditWindow w;
    QStringList items;
    for (QAction* a : w.find<QMenu>("Bearbeiten1")->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, QStringList({"&Rückgängig", "&Wiederherstellen", "-", "&Ausschneiden", "&Kopieren", "&Einfügen",
                                 "Farb&werte leeren", "-", "Schritt einfü&gen", "Schritt &löschen", "-",
                                 "&Farbe wählen …"}));
    QCOMPARE(w.action("FarbwerteLeeren1")->shortcut(), QKeySequence(QStringLiteral("Del")));
    QCOMPARE(w.action("SchrittEinfuegen1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Ins")));
    QCOMPARE(w.action("SchrittLoeschen1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
    // The grid's context menu holds the same commands.
    QCOMPARE(w.view->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The grid's right-click menu shows exactly the menu's actions, so both share their enabled
    // state and shortcuts.
    QCOMPARE(w.view->actions(), w.find<QMenu>("Bearbeiten1")->actions());
    QCOMPARE(w.action("Rueckgaengig1")->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    // Redo answers to two keys; undo answers to one.
    QCOMPARE(w.action("Wiederherstellen1")->shortcuts(),
             QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    QCOMPARE(w.action("Ausschneiden1")->shortcut(), QKeySequence(QKeySequence::Cut));
    QCOMPARE(w.action("Kopieren1")->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(w.action("Einfuegen1")->shortcut(), QKeySequence(QKeySequence::Paste));
}

void TestEditing::nothingToUndoAtStart()
{
    EditWindow w;
    QVERIFY(!w.action("Rueckgaengig1")->isEnabled());
    QVERIFY(!w.action("Wiederherstellen1")->isEnabled());
    QCOMPARE(w.history().steps(), 0);
    // At the start every command that works on the grid is enabled; only undo and redo are not.
    for (const char* name : {"Kopieren1", "Ausschneiden1", "SchrittEinfuegen1", "SchrittLoeschen1", "FarbeWaehlen1"})
        QVERIFY2(w.action(name)->isEnabled(), name);
    // The start-up state is untouched: caption, no messages.
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   []"));
    QVERIFY(!w.form->isWindowModified());
    QVERIFY(w.prompts.errors.isEmpty());
}

void TestEditing::cellEditIsOneStepWithTheChecksCorrections()
{
    EditWindow w;
    // Three keystrokes in one cell, the first one corrected by the check.
    QLineEdit* e = w.typeInto(Ticks, 3, QStringLiteral("3"));
    QVERIFY(e);
    QCOMPARE(w.cell(Ticks, 3), QStringLiteral("256"));
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, QStringLiteral("00"));
    // The later keystrokes add to the corrected text, and the whole edit stays one undo step named
    // after the column and the row.
    QCOMPARE(w.cell(Ticks, 3), QStringLiteral("25600"));
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Zeit in Zeile 3"));
    QVERIFY(w.action("Rueckgaengig1")->isEnabled());
    // Another cell ends the edit: one step.
    w.setCurrent(RedCol, 5);
    // Moving to another cell closes the edit; until then nothing is counted in the history.
    QCOMPARE(w.history().steps(), 1);

    w.action("Rueckgaengig1")->trigger();
    // Undo brings back the value from before the edit, 510, and not the check's 256; `stepTime`
    // counts from 0, so row 3 is step 2.
    QCOMPARE(w.cell(Ticks, 3), QStringLiteral("510"));
    QCOMPARE(w.stepTime(2), 510);
    QCOMPARE(w.shown("Wiederherstellen1"), QStringLiteral("Wiederherstellen: Zeit in Zeile 3"));
    QVERIFY(!w.action("Rueckgaengig1")->isEnabled());
    w.action("Wiederherstellen1")->trigger();
    QCOMPARE(w.cell(Ticks, 3), QStringLiteral("25600"));
    QCOMPARE(w.stepTime(2), 25600);
}

void TestEditing::cellEditStaysOneStepWhileTheChecksBoxHasTheFocus()
{
    EditWindow w;
    w.activate();
    int boxes = 0;
    w.prompts.onError = [&boxes](const QString&) {
        ++boxes;
        boxTakesTheFocus();
    };
    // Each level above 255 gets a box, which takes the focus while it is open.
    QLineEdit* e = w.typeInto(RedCol, 3, QStringLiteral("300"));
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QStringLiteral("5"));
    QCOMPARE(w.prompts.errors, QStringList({rangeMessage(3, "Rot"), rangeMessage(3, "Rot")}));
    QCOMPARE(boxes, 2);
    // The focus passing to the boxes must neither close the cell editor nor finish the edit as a
    // step.
    QCOMPARE(w.cellEditor(), e);
    QCOMPARE(w.history().steps(), 0);
    QTest::keyClick(e, Qt::Key_Return);   // the view closes the editor once the event loop turns
    QCoreApplication::processEvents();
    QVERIFY(!w.cellEditor());
    QCOMPARE(w.history().steps(), 1);
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Rot in Zeile 3"));
    w.action("Rueckgaengig1")->trigger();
    // The undo goes back past both corrections to the cell's value from before the edit.
    QCOMPARE(w.cell(RedCol, 3), QStringLiteral("0"));
}

void TestEditing::undoRestoresTheChecksResults()
{
    EditWindow w;
    auto* check = w.find<QAbstractButton>("BB_SequenzPruefen");
    const QString caption = check->text();
    // The button's caption shows the length of the sequence; the end at tick 1530 is shown
    // elsewhere as 0:15.300.
    QCOMPARE(caption, durationCaption("0:15.300"));
    QCOMPARE(w.state->playback.end(), 1530u);
    // `index` takes the row first and the column second, while `cell` takes the column first.
    w.model().setData(w.grid().index(7, Ticks), QStringLiteral("65536"));   // an end mark one row earlier
    w.setCurrent(RedCol, 1);
    // With the end mark in row 7, six steps are left, and the last of them, row 6, starts at 1275.
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 6);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 1275);
    QCOMPARE(w.state->playback.end(), 1275u);
    QVERIFY(check->text() != caption);
    // The number of messages so far is kept to show that the undo adds none.
    const int errors = int(w.prompts.errors.size());

    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 7);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 1530);
    QCOMPARE(check->text(), caption);
    // The preview shows the sequence as it was: it ends at the old TS_End again.
    QCOMPARE(w.state->playback.end(), 1530u);
    QCOMPARE(w.stepTime(6), 1530);
    QCOMPARE(w.cell(Clock, 7), QStringLiteral("0:15.300"));
    // Undo does not run the check: no message comes again.
    QCOMPARE(w.prompts.errors.size(), errors);
}

void TestEditing::shortcutsUndoAndRedo()
{
    EditWindow w;
    w.activate();
    w.find<QAbstractButton>("BT_Red_Down")->click();
    // Rotating the red column down leaves rows 1 to 3 as 255, 255, 0; undo and redo must switch
    // between this and 255, 0, 0.
    QCOMPARE(w.column(RedCol, 1, 3), QStringList({"255", "255", "0"}));
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.column(RedCol, 1, 3), QStringList({"255", "0", "0"}));
    QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.column(RedCol, 1, 3), QStringList({"255", "255", "0"}));
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Shift+Z redoes the same way Ctrl+Y does.
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.column(RedCol, 1, 3), QStringList({"255", "255", "0"}));
    // Shortcuts are no characters: no cell editor opened, no cell changed.
    QVERIFY(!w.cellEditor());
}

void TestEditing::undoKeyInTheOpenCellEditorTakesTheCellEditBack()
{
    EditWindow w;
    w.activate();
    QLineEdit* e = w.typeInto(GreenCol, 2, QStringLiteral("12"));
    QVERIFY(e);
    QCOMPARE(w.cell(GreenCol, 2), QStringLiteral("12"));
    // `level` counts steps from 0, so row 2 is step 1; typing writes through to the step data at
    // once, not only when the editor closes.
    QCOMPARE(w.level(1, GreenCol), 12);
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z inside the editor closes it and takes back the whole cell edit, which leaves it
    // available to redo.
    QCOMPARE(w.cell(GreenCol, 2), QStringLiteral("255"));
    QCOMPARE(w.level(1, GreenCol), 255);
    QVERIFY(!w.cellEditor());
    QCOMPARE(w.shown("Wiederherstellen1"), QStringLiteral("Wiederherstellen: Grün in Zeile 2"));
}

void TestEditing::clipboardShortcutsInTheGrid()
{
    EditWindow w;
    w.activate();
    w.selectRows(2, 3);
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_C, Qt::ControlModifier);
    // The copy holds one line per selected row, with ticks, red, green and blue separated by tabs.
    QCOMPARE(w.clipboard(), QStringLiteral("255\t0\t255\t0\n510\t0\t255\t255\n"));
    w.setCurrent(Ticks, 9);
    QTest::keyClick(w.view, Qt::Key_V, Qt::ControlModifier);
    // The paste starts at the current row and overwrites as many rows as the clipboard holds
    // lines.
    QCOMPARE(w.rows(9, 10), QStringList({"255 0 255 0", "510 0 255 255"}));
    w.selectRows(9, 10);
    QTest::keyClick(w.view, Qt::Key_X, Qt::ControlModifier);
    // Cutting empties the rows to zeros without moving the rows below; the paste and the cut are
    // the two steps in the history.
    QCOMPARE(w.rows(9, 10), QStringList({"0 0 0 0", "0 0 0 0"}));
    QCOMPARE(w.history().steps(), 2);
    QVERIFY(!w.cellEditor());
    // In an open cell editor the same keys work on its text, as in any text field.
    QLineEdit* e = w.typeInto(RedCol, 2, QStringLiteral("42"));
    QVERIFY(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C in the open editor copies its selected text only, not the grid's selection.
    QCOMPARE(w.clipboard(), QStringLiteral("42"));
}

void TestEditing::everyKindOfEditIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("cell") << "cell" << "Rückgängig: Blau in Zeile 4";
    QTest::newRow("time dialog") << "time" << "Rückgängig: Zeit in Zeile 4";
    QTest::newRow("rotation") << "rotate" << "Rückgängig: Grün nach oben rotieren";
    QTest::newRow("Speed") << "speed" << "Rückgängig: Intervall";
    QTest::newRow("Repeat") << "repeat" << "Rückgängig: Wiederholungen";
    QTest::newRow("variant") << "variant" << "Rückgängig: Modulvariante ATtin45 (MS)";
    QTest::newRow("paste") << "paste" << "Rückgängig: Einfügen: Zeilen 4 bis 5";
    QTest::newRow("cut") << "cut" << "Rückgängig: Ausschneiden: Zeile 4";
    QTest::newRow("insert") << "insert" << "Rückgängig: Schritt einfügen in Zeile 4";
    QTest::newRow("delete") << "delete" << "Rückgängig: Schritt löschen in Zeile 4";
    QTest::newRow("colour") << "colour" << "Rückgängig: Farbe in Zeile 4";
}

void TestEditing::everyKindOfEditIsNamed()
{
    QFETCH(QString, kind);
    EditWindow w;
    // The cells and both spin box values are taken before the edit, so the single undo can be
    // checked to bring them all back.
    const QStringList before = w.allCells();
    const int speed = w.find<TCSpinEdit>("Speed_CSpinEdit")->value();
    const int repeat = w.find<TCSpinEdit>("CSE_PlayMode")->value();
    w.setCurrent(Ticks, 4);
    if (kind == "cell") {
        w.model().setData(w.grid().index(4, BlueCol), QStringLiteral("7"));
    } else if (kind == "time") {
        // One time-dialog answer is queued with its result code before the click on the clock cell
        // opens the dialog.
        w.prompts.timeResults << 1;
        w.prompts.timeAnswers << ClockTime{0, 8, 0};
        w.clickCell(Clock, 4);
    } else if (kind == "rotate") {
        w.find<QAbstractButton>("BT_Green_Up")->click();
    } else if (kind == "speed") {
        w.find<TCSpinEdit>("Speed_CSpinEdit")->setValue(20);
        // Two changes of the same spin box in a row merge into one history step.
        w.find<TCSpinEdit>("Speed_CSpinEdit")->setValue(30);   // one step with the change before
    } else if (kind == "repeat") {
        w.find<TCSpinEdit>("CSE_PlayMode")->setValue(4);
    } else if (kind == "variant") {
        w.find<QRadioButton>("RB_ATtiny45_S")->click();
    } else if (kind == "paste") {
        w.setClipboard(QStringLiteral("700\t1\t2\t3\n720\t4\t5\t6\n"));
        w.action("Einfuegen1")->trigger();
    } else if (kind == "cut") {
        w.action("Ausschneiden1")->trigger();
    } else if (kind == "insert") {
        w.action("SchrittEinfuegen1")->trigger();
    } else if (kind == "delete") {
        w.action("SchrittLoeschen1")->trigger();
    } else if (kind == "colour") {
        w.prompts.colourAnswers << RgbLevels{1, 2, 3};
        w.action("FarbeWaehlen1")->trigger();
    }
    w.setCurrent(RedCol, 1);
    QCOMPARE(w.history().steps(), 1);
    QTEST(w.shown("Rueckgaengig1"), "undoText");
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.allCells(), before);
    QCOMPARE(w.find<TCSpinEdit>("Speed_CSpinEdit")->value(), speed);
    QCOMPARE(w.find<TCSpinEdit>("CSE_PlayMode")->value(), repeat);
    QVERIFY(w.find<QRadioButton>("RB_ATtiny85")->isChecked());
    // All 37 rows are visible again after the undo, including after the variant change.
    QCOMPARE(w.grid().visibleSteps(), 37);
}

void TestEditing::insertAndDeleteAtTheEnds()
{
    EditWindow w;
    // Row 1 at tick 0 leaves no time before it.
    w.setCurrent(Ticks, 1);
    w.action("SchrittEinfuegen1")->trigger();
    // Row 1 lies at tick 0, so there is no room in front of it; the command is refused with a
    // message.
    QCOMPARE(w.prompts.errors,
             QStringList{QStringLiteral("Vor Zeile 1 liegt keine freie Zeit für einen weiteren Schritt.")});
    w.prompts.clear();

    // At the end mark: one interval after the last step, with its colour.
    w.setCurrent(Ticks, 8);
    w.action("SchrittEinfuegen1")->trigger();
    // The new row 8 lies one interval after row 7, 1530 + 255 = 1785, with row 7's colour, and the
    // end mark moves down to row 9.
    QCOMPARE(w.rows(7, 9), QStringList({"1530 255 255 0", "1785 255 255 0", "65536 0 0 0"}));
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 8);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 1785);

    // The last row (37) lies after the end mark: refused, the row keeps its data.
    w.model().setData(w.grid().index(37, RedCol), QStringLiteral("9"));
    w.setCurrent(Ticks, 37);
    w.action("SchrittEinfuegen1")->trigger();
    QCOMPARE(w.rows(37, 37), QStringList({"0 9 0 0"}));
    QCOMPARE(w.prompts.errors, QStringList{QStringLiteral("Zeile 37 liegt hinter dem Ende der Sequenz (ENDE in Zeile "
                                                          "9); dort kann kein Schritt eingefügt werden.")});
    w.prompts.clear();

    // Deleting the first row moves every row up.
    w.setCurrent(RedCol, 1);
    w.action("SchrittLoeschen1")->trigger();
    // Deleting row 1 moves every later row up, so the times start at 255.
    QCOMPARE(w.column(Ticks, 1, 3), ints({255, 510, 765}));
    // The end mark cannot go.
    w.setCurrent(RedCol, 8);
    w.action("SchrittLoeschen1")->trigger();
    QCOMPARE(w.prompts.errors,
             QStringList{QStringLiteral("Zeile 8 ist das Ende der Sequenz (ENDE) und kann nicht gelöscht werden.")});
    // The last row.
    w.model().setData(w.grid().index(37, BlueCol), QStringLiteral("5"));
    w.setCurrent(Ticks, 37);
    w.action("SchrittLoeschen1")->trigger();
    QCOMPARE(w.rows(37, 37), QStringList({"0 0 0 0"}));
    QVERIFY(w.prompts.exceptions.isEmpty());
    // Three commands and the two cell edits; the refused ones are none.
    QCOMPARE(w.history().steps(), 5);
}

void TestEditing::insertIntoAFullSequenceIsRefused()
{
    EditWindow w;
    w.find<QRadioButton>("RB_ATtiny45")->click();
    QString lines;
    // Thirty-three steps with ticks 10 to 330 fill every row the ATtiny45 variant offers, so no
    // row is left for an end mark before the last one.
    for (int r = 1; r <= 33; ++r)
        lines += QStringLiteral("%1\t0\t0\t0\n").arg(r * 10);
    w.setClipboard(lines);
    w.setCurrent(Ticks, 1);
    w.action("Einfuegen1")->trigger();
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 33);
    const int steps = w.history().steps();
    w.setCurrent(Ticks, 5);
    w.action("SchrittEinfuegen1")->trigger();
    QCOMPARE(w.prompts.errors, QStringList{QStringLiteral("Kein Platz für einen weiteren Schritt: die letzte Zeile (33) "
                                                          "enthält schon einen Schritt vor dem Ende der Sequenz.")});
    // The refused insert records nothing in the history.
    QCOMPARE(w.history().steps(), steps);
    // Deleting one step of the full sequence puts the end mark into the row that came free.
    w.action("SchrittLoeschen1")->trigger();
    QCOMPARE(w.rows(32, 33), QStringList({"330 0 0 0", "65536 0 0 0"}));
}

void TestEditing::insertAtTheEndMarkKeepsThePreview()
{
    EditWindow w;
    // The preview's levels at a few ticks, as the checked table gives them.
    const auto preview = [&w] {
        QList<int> levels;
        const SequenceTable& table = w.state->document.table();
        // The ticks are sampled before, at and after the old end 1530 and the new step time 1785,
        // and up to the highest tick.
        for (std::uint32_t tick : {0u, 100u, 1529u, 1530u, 1785u, 20000u, 65535u})
            for (int ch = Red; ch <= Blue; ++ch)
                levels << int(LevelAtTick(table.curve(ColourChannel(ch)), w.state->document.checkedCount(), tick));
        return levels;
    };
    const QList<int> before = preview();
    w.clickCell(Ticks, 8);
    w.action("SchrittEinfuegen1")->trigger();
    QCOMPARE(w.rows(6, 9), QStringList({"1275 255 0 0", "1530 255 255 0", "1785 255 255 0", "65536 0 0 0"}));
    QCOMPARE(w.find<QAbstractButton>("BB_SequenzPruefen")->text(), durationCaption("0:17.850"));
    QCOMPARE(preview(), before);
    QVERIFY(w.prompts.errors.isEmpty());
    QVERIFY(w.form->isWindowModified());
    w.action("Rueckgaengig1")->trigger();
    // After the undo the end mark is back in row 8 and row 9 is empty again.
    QCOMPARE(w.rows(8, 9), QStringList({"65536 0 0 0", "0 0 0 0"}));

    // After the end mark: refused, nothing changes, nothing is recorded.
    const QStringList cells = w.allCells();
    w.clickCell(Ticks, 12);
    w.action("SchrittEinfuegen1")->trigger();
    QCOMPARE(w.prompts.errors, QStringList{QStringLiteral("Zeile 12 liegt hinter dem Ende der Sequenz (ENDE in Zeile "
                                                          "8); dort kann kein Schritt eingefügt werden.")});
    // The refused insert changes no cell and records nothing, so the step that was undone can
    // still be redone.
    QCOMPARE(w.allCells(), cells);
    QVERIFY(w.history().canRedo());
}

void TestEditing::colourIsDisabledFromTheEndMarkOn()
{
    EditWindow w;
    w.setCurrent(RedCol, 7);
    QVERIFY(w.action("FarbeWaehlen1")->isEnabled());
    // From the end mark on, the command is disabled, and triggering a disabled action does
    // nothing, so the queued answers are never used.
    for (int row : {8, 9, 37}) {
        w.setCurrent(RedCol, row);
        QVERIFY2(!w.action("FarbeWaehlen1")->isEnabled(), qPrintable(QString::number(row)));
        w.prompts.colourAnswers << RgbLevels{1, 2, 3};
        w.action("FarbeWaehlen1")->trigger();
    }
    // No preset was ever handed to a dialog, which shows the dialog never opened.
    QVERIFY(w.prompts.colourPresets.isEmpty());
    QCOMPARE(w.history().steps(), 0);
    QVERIFY(!w.form->isWindowModified());
    // The end mark typed one row earlier moves the limit with it.
    w.model().setData(w.grid().index(7, Ticks), QStringLiteral("65536"));
    w.setCurrent(RedCol, 7);
    QVERIFY(!w.action("FarbeWaehlen1")->isEnabled());
    w.setCurrent(RedCol, 6);
    QVERIFY(w.action("FarbeWaehlen1")->isEnabled());
}

void TestEditing::colourDialogWritesOneStep()
{
    EditWindow w;
    // Red in row 3 is set above 255 without recording a step; the preset below shows that it is
    // held to 255 for the dialog.
    editGrid(w.state->document, [&](SequenceGridModel& g) { g.setCell(RedCol, 3, QStringLiteral("300")); });   // held to the dialog's range
    const int steps = w.history().steps();
    w.setCurrent(Clock, 3);
    w.prompts.colourAnswers << RgbLevels{12, 34, 56};
    w.action("FarbeWaehlen1")->trigger();
    QCOMPARE(w.prompts.colourPresets.size(), 1);
    // Row 3 holds 300, 255, 255, so the dialog's preset is 255, 255, 255 once red is held to the
    // dialog's range.
    QVERIFY(w.prompts.colourPresets[0] == (RgbLevels{255, 255, 255}));
    // The chosen colour replaces all three levels of the row and leaves its time unchanged.
    QCOMPARE(w.rows(3, 3), QStringList({"510 12 34 56"}));
    QCOMPARE(w.level(2, RedCol), 12);
    QCOMPARE(w.level(2, BlueCol), 56);
    QCOMPARE(w.history().steps(), steps + 1);
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Farbe in Zeile 3"));
}

void TestEditing::colourDialogCancelledChangesNothing()
{
    EditWindow w;
    const QStringList before = w.allCells();
    w.setCurrent(GreenCol, 2);
    // No colour answer is queued, so the dialog counts as cancelled.
    w.action("FarbeWaehlen1")->trigger();   // no answer: cancelled
    QCOMPARE(w.prompts.colourPresets.size(), 1);
    // The preset is row 2's colour: red 0, green 255, blue 0.
    QVERIFY(w.prompts.colourPresets[0] == (RgbLevels{0, 255, 0}));
    QCOMPARE(w.allCells(), before);
    QCOMPARE(w.history().steps(), 0);
}

TINTARO_REGISTER_TEST(TestEditing);
#include "test_editing.moc"
