// Copy, cut and paste through the menu "&Bearbeiten" in the whole window: the selected rows
// on the clipboard, pastes from a spreadsheet as one step with one check, refused pastes that
// change nothing, and cuts.
#include "tests/app/EditWindow.h"
#include "tests/support/TestRegistry.h"

using namespace edittest;

class TestEditingClipboard : public QObject {
    Q_OBJECT
private slots:
    void copyPutsTheSelectedRowsOnTheClipboard();
    void pasteFromASpreadsheetIsOneStep();
    void pasteRunsTheCheckOnce();
    void pasteFillsFromTheCurrentColumn();
    void pasteWithManyFindingsShowsOneSummary();
    void refusedPastesChangeNothing_data();
    void refusedPastesChangeNothing();
    void pasteIsDisabledWithoutText();
    void cutCopiesAndDeletes();
    void cutOverTheEndMarkIsRefused();
};
TINTARO_REGISTER_TEST(TestEditingClipboard);

void TestEditingClipboard::copyPutsTheSelectedRowsOnTheClipboard()
{
    // Each test builds a fresh window with the same starting sequence: rows 1 to 7 are steps with
    // times 0, 255, … 1530, row 8 is the end mark at 65536, and rows 9 to 37 hold time 0.
    EditWindow w;
    w.selectRows(2, 4);
    w.action("Kopieren1")->trigger();
    // Copied rows use one line per row, with the time and the three levels separated by tabs and a
    // line end after the last row; rows 2 to 4 give 255, 510 and 765.
    QCOMPARE(w.clipboard(), QStringLiteral("255\t0\t255\t0\n510\t0\t255\t255\n765\t0\t0\t255\n"));
    // Without a range: the current row.
    w.setCurrent(GreenCol, 8);
    w.action("Kopieren1")->trigger();
    // With no range selected, only the current row is copied, whatever its column; row 8 is the
    // end mark.
    QCOMPARE(w.clipboard(), QStringLiteral("65536\t0\t0\t0\n"));
    // Copying never adds a history step.
    QCOMPARE(w.history().steps(), 0);
}

void TestEditingClipboard::pasteFromASpreadsheetIsOneStep()
{
    EditWindow w;
    // Semicolons and CRLF line ends are accepted as well as tabs and plain line ends.
    w.setClipboard(QStringLiteral("1600;10;20;30\r\n1700;40;50;60\r\n65536;0;0;0\r\n"));
    w.setCurrent(Ticks, 8);
    w.action("Einfuegen1")->trigger();
    // Three rows pasted at row 8 overwrite rows 8 to 10, the old end mark included, and row 7
    // stays.
    QCOMPARE(w.rows(7, 10), QStringList({"1530 255 255 0", "1600 10 20 30", "1700 40 50 60", "65536 0 0 0"}));
    // The count goes from 7 to 9 because rows 8 and 9 are now steps before the new end mark in row
    // 10.
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 9);
    // stepTime counts from 0, so step 8 is row 9 with its pasted time 1700.
    QCOMPARE(w.stepTime(8), 1700);
    QCOMPARE(w.cell(Clock, 9), QStringLiteral("0:17.000"));
    QCOMPARE(w.history().steps(), 1);
    w.action("Rueckgaengig1")->trigger();
    // A single undo reverts all three pasted rows and restores the end mark at row 8.
    QCOMPARE(w.rows(7, 10), QStringList({"1530 255 255 0", "65536 0 0 0", "0 0 0 0", "0 0 0 0"}));
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 7);

    // One column pasted at the green column.
    w.setClipboard(QStringLiteral("11\n12\n"));
    w.setCurrent(GreenCol, 1);
    w.action("Einfuegen1")->trigger();
    // A single value per line fills only the green column of rows 1 and 2; times and the other
    // levels stay.
    QCOMPARE(w.rows(1, 3), QStringList({"0 255 11 0", "255 0 12 0", "510 0 255 255"}));
}

void TestEditingClipboard::pasteRunsTheCheckOnce()
{
    EditWindow w;
    w.setClipboard(QStringLiteral("100\t0\t0\t0\n50\t0\t0\t0\n"));
    w.setCurrent(Ticks, 2);
    // Pasting times 100 then 50 at row 2 puts a smaller time in row 3, which the check must
    // correct.
    w.action("Einfuegen1")->trigger();
    // Row 3 is not above row 2: one message, as the check always gives it.
    QCOMPARE(w.prompts.errors, QStringList{orderMessage(3)});
    // The check raises the time to the next possible value, 100 + 1.
    QCOMPARE(w.cell(Ticks, 3), QStringLiteral("101"));
    // The paste and the check's correction form one step, so the undo below reverts both to 255
    // and 510.
    QCOMPARE(w.history().steps(), 1);
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.column(Ticks, 2, 3), QStringList({"255", "510"}));
}

void TestEditingClipboard::pasteFillsFromTheCurrentColumn()
{
    EditWindow w;
    // Three numbers with Grün current: Rot stays; they would need a column after Blau.
    w.setClipboard(QStringLiteral("1\t2\t3\n"));
    w.setCurrent(GreenCol, 2);
    const QStringList before = w.allCells();
    w.action("Einfuegen1")->trigger();
    QCOMPARE(w.prompts.errors, QStringList{QStringLiteral("Die 3 Werte je Zeile der Zwischenablage passen ab der Spalte "
                                                          "Grün nicht in die Zeile: dort ist Platz für 2 (Grün, Blau).")});
    // A refused paste writes no cell at all, not even the columns that would have fitted.
    QCOMPARE(w.allCells(), before);
    QCOMPARE(w.history().steps(), 0);
    // Clearing the prompts lets the isEmpty check below see only messages from the pastes that
    // follow.
    w.prompts.clear();
    // With Rot current they fill Rot, Grün, Blau; two at Grün fill Grün and Blau.
    w.setCurrent(RedCol, 2);
    w.action("Einfuegen1")->trigger();
    // The three values land in Rot, Grün and Blau, and the time 255 of row 2 stays.
    QCOMPARE(w.rows(2, 2), QStringList({"255 1 2 3"}));
    w.setClipboard(QStringLiteral("4;5"));
    w.setCurrent(GreenCol, 3);
    w.action("Einfuegen1")->trigger();
    QCOMPARE(w.rows(3, 3), QStringList({"510 0 4 5"}));
    QVERIFY(w.prompts.errors.isEmpty());
    // Two steps, because the refused paste added none.
    QCOMPARE(w.history().steps(), 2);
}

void TestEditingClipboard::pasteWithManyFindingsShowsOneSummary()
{
    EditWindow w;
    // One step over the end mark: rows 9 to 37 (time 0) join the sequence and each is raised.
    w.setClipboard(QStringLiteral("1600\t1\t2\t3\n"));
    w.setCurrent(Ticks, 8);
    w.action("Einfuegen1")->trigger();
    // All findings are collected into one box: 10 are listed and the other 19 are counted, 29 in
    // all (37 − 9 + 1).
    QCOMPARE(w.prompts.errors.size(), 1);
    QCOMPARE(w.prompts.errors[0],
             QStringLiteral("Die Prüfung nach \"Einfügen: Zeile 8\" hat 29 Meldungen:\n\n"
                            "• Der Wert in Zeile: 9 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 10 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 11 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 12 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 13 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 14 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 15 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 16 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 17 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "• Der Wert in Zeile: 18 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert wird auf "
                            "den nächsten möglichen Wert gesetzt.\n"
                            "… und 19 weitere."));
    QCOMPARE(w.column(Ticks, 8, 10), ints({1600, 1601, 1602}));
    // Each row is raised to one above the previous row, so row 37 becomes 1600 + 29.
    QCOMPARE(w.cell(Ticks, 37), QStringLiteral("1629"));
    QCOMPARE(w.history().steps(), 1);
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.cell(Ticks, 8), QStringLiteral("65536"));
    QCOMPARE(w.cell(Ticks, 9), QStringLiteral("0"));

    // Typing keeps a box for each finding, as the check always gives them.
    w.prompts.clear();
    // Typing 1 over the end mark puts row 8 below row 7 (1530) and also brings in rows 9 to 37.
    QLineEdit* e = w.typeInto(Ticks, 8, QStringLiteral("1"));
    QVERIFY(e);
    // There are 30 boxes, one for row 8 and one for each of the 29 rows after it.
    QCOMPARE(w.prompts.errors.size(), 30);
    QCOMPARE(w.prompts.errors[0], orderMessage(8));
    QCOMPARE(w.prompts.errors[29], orderMessage(37));
}

void TestEditingClipboard::refusedPastesChangeNothing_data()
{
    // Each row gives the clipboard text, the row made current in the time column and the one
    // message expected.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("prose") << "Guten Tag" << 1
                           << "Zeile 1 der Zwischenablage ist kein Schritt: \"Guten Tag\"\nDer 1. Wert \"Guten Tag\" ist "
                              "keine ganze Zahl.\n\nErwartet werden je Zeile ein bis vier ganze Zahlen (Zeit, Rot, Grün, "
                              "Blau), getrennt durch Tabulator (⇥), Semikolon oder Komma.";
    // The tab at the end makes a fifth, empty value, one more than a row allows.
    QTest::newRow("trailing tab") << "100\t1\t2\t3\t" << 1
                                  << "Zeile 1 der Zwischenablage ist kein Schritt: \"100⇥1⇥2⇥3⇥\"\nSie hat 5 Werte, höchstens "
                                     "4 sind möglich. Der 5. Wert ist leer.\n\nErwartet werden je Zeile ein bis vier ganze "
                                     "Zahlen (Zeit, Rot, Grün, Blau), getrennt durch Tabulator (⇥), Semikolon oder Komma.";
    // A single value fills the current column, Zeit, whose range is 0 to 65536.
    QTest::newRow("negative level") << "-1" << 1
                                    << "Der Wert -1 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs von "
                                       "Zeit (0..65536).";
    // Two steps from row 37 would need a row 38, but the sequence has only 37 rows.
    QTest::newRow("past MaxSteps") << "1\t2\t3\t4\n5\t6\t7\t8\n" << 37
                                   << "Die 2 Schritte aus der Zwischenablage passen ab Zeile 37 nicht in die Sequenz: sie hat "
                                      "nur 37 Zeilen.";
    QTest::newRow("level out of range") << "0\t256\t0\t0" << 1
                                        << "Der Wert 256 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs "
                                           "von Rot (0..255).";
    // Every line must have as many values as the first line; here the second line has 1 and the
    // first has 4.
    QTest::newRow("ragged lines") << "1;2;3;4\n5" << 1
                                  << "Zeile 2 der Zwischenablage hat 1 Werte, die erste Zeile 4.\n\nAlle Zeilen müssen "
                                     "gleich viele Werte haben.";
}

void TestEditingClipboard::refusedPastesChangeNothing()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    EditWindow w;
    const QStringList before = w.allCells();
    w.setClipboard(text);
    w.setCurrent(Ticks, row);
    w.action("Einfuegen1")->trigger();
    // value(0) yields an empty string when no message came, so a missing message fails as a
    // comparison instead of an index error.
    QTEST(w.prompts.errors.value(0), "message");
    QCOMPARE(w.prompts.errors.size(), 1);
    QCOMPARE(w.allCells(), before);
    QCOMPARE(w.history().steps(), 0);
    // A refused paste also leaves the window unmarked as modified.
    QVERIFY(!w.form->isWindowModified());
}

void TestEditingClipboard::pasteIsDisabledWithoutText()
{
    EditWindow w;
    w.setClipboard(QString());
    // The paste action is enabled only while the clipboard holds text.
    QVERIFY(!w.action("Einfuegen1")->isEnabled());
    w.setClipboard(QStringLiteral("1"));
    QVERIFY(w.action("Einfuegen1")->isEnabled());
}

void TestEditingClipboard::cutCopiesAndDeletes()
{
    EditWindow w;
    w.selectRows(2, 3);
    w.action("Ausschneiden1")->trigger();
    // Cut puts the rows on the clipboard in the same format as copy.
    QCOMPARE(w.clipboard(), QStringLiteral("255\t0\t255\t0\n510\t0\t255\t255\n"));
    // The rows below the cut move up two places, so the end mark is now at row 6.
    QCOMPARE(w.rows(1, 6), QStringList({"0 255 255 0", "765 0 0 255", "1020 255 0 255", "1275 255 0 0",
                                        "1530 255 255 0", "65536 0 0 0"}));
    // The count drops from 7 to 5.
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 5);
    QCOMPARE(w.history().steps(), 1);
    // Pasted back where they were cut from after inserting room for them, the circle is whole.
    w.action("Rueckgaengig1")->trigger();
    // A single undo restores all eight original times, the end mark included.
    QCOMPARE(w.column(Ticks, 1, 8), ints({0, 255, 510, 765, 1020, 1275, 1530, 65536}));
}

void TestEditingClipboard::cutOverTheEndMarkIsRefused()
{
    EditWindow w;
    // A marker text shows that a refused cut does not touch the clipboard.
    w.setClipboard(QStringLiteral("unchanged"));
    const QStringList before = w.allCells();
    // The range 7 to 9 includes row 8, the end mark, so the whole cut is refused.
    w.selectRows(7, 9);
    w.action("Ausschneiden1")->trigger();
    QCOMPARE(w.prompts.errors,
             QStringList{QStringLiteral("Zeile 8 ist das Ende der Sequenz (ENDE) und kann nicht gelöscht werden.")});
    QCOMPARE(w.clipboard(), QStringLiteral("unchanged"));
    QCOMPARE(w.allCells(), before);
    QCOMPARE(w.history().steps(), 0);
}

#include "test_editing_clipboard.moc"
