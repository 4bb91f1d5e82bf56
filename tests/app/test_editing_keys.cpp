// The editing commands as people reach them: the clipboard keys in an open cell editor,
// undo and redo from the header fields, Del and the step shortcuts, "speichern" to the file in
// the caption, row numbers that select rows, and cells to and from a spreadsheet's clipboard.
#include "tests/app/EditWindow.h"
#include "tests/support/TestRegistry.h"

#include "sequence/RgbFile.h"

#include <QMimeData>

using namespace edittest;

class TestEditingKeys : public QObject {
    Q_OBJECT
private slots:
    void clipboardShortcutsInAnOpenColourCell();
    void undoAndRedoKeysInTheHeaderFields();
    void rowNumbersSelectRowsAndTheSelectionShows();
    void spreadsheetHtmlRoundTrip();
    void deleteKeyClearsTheSelectedLevels();
    void stepShortcutsFromEveryField();
    void saveWritesToTheFileInTheCaption();
};

// Clicking a colour cell opens its editor, so the clipboard keys usually arrive there.
void TestEditingKeys::clipboardShortcutsInAnOpenColourCell()
{
    EditWindow w;
    w.activate();
    // Steps on the clipboard: pasted as rows from the current cell, the editor closed first.
    w.setClipboard(QStringLiteral("600\t1\t2\t3\n700\t4\t5\t6\n"));
    w.clickCell(RedCol, 9);
    QLineEdit* e = w.cellEditor();
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.rows(9, 10), QStringList({"600 1 2 3", "700 4 5 6"}));
    QVERIFY(!w.cellEditor());
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Einfügen: Zeilen 9 bis 10"));
    QCOMPARE(w.history().steps(), 1);

    // Numbers on one line separated by semicolons are steps too: from the green column on.
    w.setClipboard(QStringLiteral("7;8"));
    w.clickCell(GreenCol, 2);
    e = w.cellEditor();
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.rows(2, 2), QStringList({"255 0 7 8"}));
    QVERIFY(w.prompts.errors.isEmpty());

    // One number (as a spreadsheet's single cell, with its line end) goes into the open cell.
    w.setClipboard(QStringLiteral("77\n"));
    w.clickCell(BlueCol, 3);
    e = w.cellEditor();
    QVERIFY(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.cellEditor(), e);
    QCOMPARE(e->text(), QStringLiteral("77"));
    QCOMPARE(w.cell(BlueCol, 3), QStringLiteral("77"));
    QCOMPARE(w.level(2, BlueCol), 77);

    // Copy and cut without selected text in the editor act on the selected rows.
    w.clickCell(RedCol, 4);
    e = w.cellEditor();
    QVERIFY(e);
    e->deselect();
    QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(w.clipboard(), QStringLiteral("765\t0\t0\t255\n"));
    w.clickCell(RedCol, 10);
    e = w.cellEditor();
    QVERIFY(e);
    e->deselect();
    QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.clipboard(), QStringLiteral("700\t4\t5\t6\n"));
    QCOMPARE(w.rows(10, 10), QStringList({"0 0 0 0"}));
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Ausschneiden: Zeile 10"));
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.rows(10, 10), QStringList({"700 4 5 6"}));

    // Shift+Insert, the other paste key, pastes steps as rows as well.
    w.setClipboard(QStringLiteral("800\t7\t8\t9\n"));
    w.clickCell(RedCol, 11);
    e = w.cellEditor();
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(w.rows(11, 11), QStringList({"800 7 8 9"}));
    QVERIFY(!w.cellEditor());
}

// The spin boxes would take Ctrl+Z for their own text; the window's history wins.
void TestEditingKeys::undoAndRedoKeysInTheHeaderFields()
{
    EditWindow w;
    w.activate();
    // A cell edit in progress is one step of its own, committed before the field's.
    QLineEdit* e = w.typeInto(GreenCol, 2, QStringLiteral("12"));
    QVERIFY(e);
    auto* speed = w.find<TCSpinEdit>("Speed_CSpinEdit");
    auto* speedText = speed->findChild<QLineEdit*>();
    speed->setFocus();
    speedText->selectAll();
    QTest::keyClicks(speed, QStringLiteral("21"));
    QCOMPARE(speedText->text(), QStringLiteral("21"));
    QCOMPARE(w.state->document.speed(), 22);
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Intervall"));
    QTest::keyClick(speed, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.state->document.speed(), 10);
    QCOMPARE(speedText->text(), QStringLiteral("10"));
    QCOMPARE(w.cell(GreenCol, 2), QStringLiteral("12"));
    QTest::keyClick(speed, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.state->document.speed(), 22);
    QCOMPARE(speedText->text(), QStringLiteral("22"));
    QTest::keyClick(speed, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(speed, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.cell(GreenCol, 2), QStringLiteral("255"));

    // An arrow click leaves the focus in "Wiederholungen".
    auto* repeat = w.find<TCSpinEdit>("CSE_PlayMode");
    repeat->setFocus();
    repeat->stepUp();
    repeat->stepUp();
    QCOMPARE(w.state->document.repeat(), 2);
    QTest::keyClick(repeat, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.state->document.repeat(), 0);
    QCOMPARE(repeat->findChild<QLineEdit*>()->text(), QStringLiteral("0"));
    QTest::keyClick(repeat, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.state->document.repeat(), 2);
    QVERIFY(w.prompts.errors.isEmpty());
}

void TestEditingKeys::rowNumbersSelectRowsAndTheSelectionShows()
{
    EditWindow w;
    w.activate();
    const auto clickNumber = [&w](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(w.view->viewport(), Qt::LeftButton, modifiers,
                          w.view->visualRect(w.grid().index(row, 0)).center());
    };
    clickNumber(3, {});
    QCOMPARE(w.editor->selectedRows(), std::make_pair(3, 3));
    QCOMPARE(w.view->selectionModel()->selectedIndexes().size(), 5);
    clickNumber(5, Qt::ShiftModifier);
    QCOMPARE(w.editor->selectedRows(), std::make_pair(3, 5));
    QCOMPARE(w.view->selectionModel()->selectedIndexes().size(), 15);
    clickNumber(2, Qt::ControlModifier);
    QCOMPARE(w.editor->selectedRows(), std::make_pair(2, 3));
    QVERIFY(w.prompts.timePresets.isEmpty());   // no cell reaction (time dialog) on a row number
    QTest::keyClick(w.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(w.clipboard(), QStringLiteral("255\t0\t255\t0\n510\t0\t255\t255\n"));

    // Drawn: the cells keep their colour a shade darker inside a frame of the highlight colour.
    const QImage image = w.view->grab().toImage();
    const auto at = [&](int col, int row, int dx, int dy) {
        const QRect r = w.view->cellRectInView(col, row);
        return image.pixelColor(r.left() + dx, r.top() + dy).rgb() & 0xFFFFFF;
    };
    QCOMPARE(at(RedCol, 3, 4, 10), 0xDEB1B1u);
    QCOMPARE(at(GreenCol, 3, 4, 10), 0xB1DEB1u);
    QCOMPARE(at(BlueCol, 3, 4, 10), 0xB1DEDEu);
    QCOMPARE(at(Ticks, 2, 4, 10), 0xDEDEDEu);
    QCOMPARE(at(RedCol, 3, 0, 10), w.view->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF);
    QCOMPARE(at(RedCol, 4, 4, 10), 0xFFCCCCu);   // not selected
}

// Cells as LibreOffice Calc (German locale, thousands shown with a dot) and Gnumeric put them
// on the clipboard, and the table "Kopieren" offers them back.
void TestEditingKeys::spreadsheetHtmlRoundTrip()
{
    EditWindow w;
    auto* calc = new QMimeData;
    calc->setHtml(QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/><title></title>\n"
        "<meta name=\"generator\" content=\"LibreOffice 7.4.7.2 (Linux)\"/>\n"
        "<style type=\"text/css\">body,div,table,thead,tbody,tfoot,tr,th,td,p { font-family:\"Liberation Sans\"; "
        "font-size:x-small }</style>\n</head><body>\n<table cellspacing=\"0\" border=\"0\">\n"
        "\t<colgroup span=\"4\" width=\"85\"></colgroup>\n"
        "\t<tr>\n\t\t<td height=\"17\" align=\"right\" sdval=\"1600\" sdnum=\"1031;0;#.##0\">1.600</td>\n"
        "\t\t<td align=\"right\" sdval=\"10\" sdnum=\"1031;\">10</td>\n"
        "\t\t<td align=\"right\" sdval=\"20\" sdnum=\"1031;\">20</td>\n"
        "\t\t<td align=\"right\" sdval=\"30\" sdnum=\"1031;\">30</td>\n\t</tr>\n"
        "\t<tr>\n\t\t<td height=\"17\" align=\"right\" sdval=\"65536\" sdnum=\"1031;0;#.##0\">65.536</td>\n"
        "\t\t<td align=\"right\" sdval=\"0\" sdnum=\"1031;\">0</td>\n"
        "\t\t<td align=\"right\" sdval=\"0\" sdnum=\"1031;\">0</td>\n"
        "\t\t<td align=\"right\" sdval=\"0\" sdnum=\"1031;\">0</td>\n\t</tr>\n"
        "</table>\n</body>\n\n</html>\n"));
    calc->setText(QStringLiteral("1.600\t10\t20\t30\n65.536\t0\t0\t0\n"));   // not steps as text
    QGuiApplication::clipboard()->setMimeData(calc);
    w.setCurrent(Ticks, 8);
    QVERIFY(w.action("Einfuegen1")->isEnabled());
    w.action("Einfuegen1")->trigger();
    QVERIFY(w.prompts.errors.isEmpty());
    QCOMPARE(w.rows(7, 9), QStringList({"1530 255 255 0", "1600 10 20 30", "65536 0 0 0"}));

    auto* gnumeric = new QMimeData;
    gnumeric->setHtml(QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>Tabelle1</title>\n<!-- \"G_PLUGIN_FOR_HTML\" -->\n<style><!--\nTT {font-family: courier}\n"
        "--></style>\n</head>\n<body>\n<p><table border=\"1\">\n<caption>Tabelle1</caption>\n"
        "<tr>\n<td  align=\"right\" valign=\"bottom\">12</td>\n<td  align=\"right\" valign=\"bottom\">"
        "<font color=\"#000000\">34</font></td>\n</tr>\n"
        "<tr>\n<td  align=\"right\" valign=\"bottom\">&#53;6</td>\n<td  align=\"right\" valign=\"bottom\">78</td>\n"
        "</tr>\n</table>\n<p><p>\n</body>\n</html>\n"));
    gnumeric->setText(QStringLiteral("12\t34\n56\t78\n"));
    QGuiApplication::clipboard()->setMimeData(gnumeric);
    w.setCurrent(GreenCol, 2);
    w.action("Einfuegen1")->trigger();
    QVERIFY(w.prompts.errors.isEmpty());
    QCOMPARE(w.rows(2, 3), QStringList({"255 0 12 34", "510 0 56 78"}));
    QCOMPARE(w.history().steps(), 2);

    // Out again: the text and an HTML table of the same rows.
    w.selectRows(7, 8);
    w.action("Kopieren1")->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), QStringLiteral("1530\t255\t255\t0\n1600\t10\t20\t30\n"));
    QVERIFY(copied->hasHtml());
    QCOMPARE(copied->html(), QStringLiteral("<meta charset=\"utf-8\"><table>\n"
                                            "<tr><td>1530</td><td>255</td><td>255</td><td>0</td></tr>\n"
                                            "<tr><td>1600</td><td>10</td><td>20</td><td>30</td></tr>\n"
                                            "</table>\n"));
    // ... and in once more: the table alone brings the same steps.
    auto* table = new QMimeData;
    table->setHtml(copied->html());
    QGuiApplication::clipboard()->setMimeData(table);
    w.setCurrent(Ticks, 12);
    w.action("Einfuegen1")->trigger();
    QCOMPARE(w.rows(12, 13), QStringList({"1530 255 255 0", "1600 10 20 30"}));
}

void TestEditingKeys::deleteKeyClearsTheSelectedLevels()
{
    EditWindow w;
    w.activate();
    w.setCurrent(GreenCol, 2);
    w.view->selectionModel()->select(QItemSelection(w.grid().index(2, Ticks), w.grid().index(4, GreenCol)),
                                     QItemSelectionModel::ClearAndSelect);
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Delete);
    // Times stay; Rot and Grün of rows 2 to 4 become 0, Blau is not selected.
    QCOMPARE(w.rows(1, 5), QStringList({"0 255 255 0", "255 0 0 0", "510 0 0 255", "765 0 0 255", "1020 255 0 255"}));
    QCOMPARE(w.level(1, GreenCol), 0);
    QCOMPARE(w.history().steps(), 1);
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Farbwerte leeren: Zeilen 2 bis 4"));
    QVERIFY(w.form->isWindowModified());
    QVERIFY(!w.cellEditor());
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.rows(2, 4), QStringList({"255 0 255 0", "510 0 255 255", "765 0 0 255"}));
    // Elsewhere in the window Delete is not the grid's: with the focus on the track bar nothing is cleared.
    auto* track = w.form->findChild<QWidget*>(QStringLiteral("TrackBar1"));
    QVERIFY(track);
    track->setFocus();
    const int steps = w.history().steps();
    QTest::keyClick(track, Qt::Key_Delete);
    QCOMPARE(w.rows(2, 4), QStringList({"255 0 255 0", "510 0 255 255", "765 0 0 255"}));
    QCOMPARE(w.history().steps(), steps);
    // In an open cell editor Delete stays the editor's key.
    QLineEdit* e = w.typeInto(RedCol, 5, QStringLiteral("12"));
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(w.cell(RedCol, 5), QStringLiteral("2"));
}

void TestEditingKeys::stepShortcutsFromEveryField()
{
    EditWindow w;
    w.activate();
    w.setCurrent(Ticks, 3);
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(w.column(Ticks, 2, 4), ints({255, 382, 510}));
    QCOMPARE(w.shown("Rueckgaengig1"), QStringLiteral("Rückgängig: Schritt einfügen in Zeile 3"));
    QTest::keyClick(w.view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.column(Ticks, 2, 4), ints({255, 510, 765}));
    // From an open cell editor: the edit in progress is its own step first.
    QLineEdit* e = w.typeInto(RedCol, 2, QStringLiteral("9"));
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.column(Ticks, 1, 3), ints({0, 510, 765}));
    QCOMPARE(w.history().steps(), 4);
    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.rows(2, 2), QStringList({"255 9 255 0"}));
}

void TestEditingKeys::saveWritesToTheFileInTheCaption()
{
    EditWindow w;
    w.activate();
    QTemporaryDir dir;
    // No file yet: "speichern" asks for a name, as "speichern unter" does.
    w.prompts.saveAnswers << fileOf(dir, "first.rgb");
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.prompts.fileRequests.size(), 1);
    QCOMPARE(w.prompts.fileRequests[0].title, QStringLiteral("RGB-Sequenz speichern unter ..."));
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   [first.rgb]"));
    // Named: Ctrl+S writes there without a dialog and clears the modified mark.
    w.find<QAbstractButton>("BT_Red_Down")->click();
    QVERIFY(w.form->isWindowModified());
    QTest::keyClick(w.view, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.prompts.fileRequests.size(), 1);
    QVERIFY(!w.form->isWindowModified());
    auto saved = loadRgbFile(fileOf(dir, "first.rgb"));
    QVERIFY(saved.ok());
    QCOMPARE(saved->steps[1].r, 255);
    // The question before losing changes saves there too.
    w.find<QAbstractButton>("BT_Red_Down")->click();
    w.prompts.questionAnswers << 0;
    w.action("Beenden1")->trigger();
    QCOMPARE(w.prompts.fileRequests.size(), 1);
    QCOMPARE(w.exits, QList<int>{0});
    saved = loadRgbFile(fileOf(dir, "first.rgb"));
    QVERIFY(saved.ok());
    QCOMPARE(saved->steps[2].r, 255);
    QVERIFY(w.prompts.exceptions.isEmpty());
}

TINTARO_REGISTER_TEST(TestEditingKeys);
#include "test_editing_keys.moc"
