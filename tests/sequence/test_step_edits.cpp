// Whole-step edits without widgets: steps as clipboard text and back, inserting a step
// halfway between its neighbours, deleting steps with the end mark rules.
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"
#include "sequence/StepEdits.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {
// Column indices of the grid model under short names, so the test rows read in clipboard order:
// time, red, green, blue. The clock column is only used to check where a paste starts and that an
// inserted row leaves it empty.
constexpr int Ticks = SequenceGridModel::ColTicks;
constexpr int Clock = SequenceGridModel::ColClock;
constexpr int RedCol = SequenceGridModel::ColRed;
constexpr int GreenCol = SequenceGridModel::ColGreen;
constexpr int BlueCol = SequenceGridModel::ColBlue;

// Rows as "ticks red green blue" texts, rows first..last.
QStringList rows(const SequenceGridModel& grid, int first, int last)
{
    // The clock column is left out, so two grids compare equal when their ticks and levels match.
    // Both bounds are inclusive, and cell texts are joined as they stand, not converted to
    // numbers.
    QStringList texts;
    for (int r = first; r <= last; ++r)
        texts << QStringLiteral("%1 %2 %3 %4")
                     .arg(grid.cell(Ticks, r), grid.cell(RedCol, r), grid.cell(GreenCol, r), grid.cell(BlueCol, r));
    return texts;
}

// The start-up grid: rows 1..7 the colour circle, row 8 the end mark, rows 9..37 zeros.
struct StartGrid {
    SequenceGridModel grid;
    // Each test that builds a StartGrid gets a fresh grid of its own, so the edits of one test
    // never reach another.
    StartGrid() { grid.fillFromTable(SequenceTable(), StorageSteps); }
};

// All cells of rows 1..37, to see that a refused edit changed nothing.
QStringList allCells(const SequenceGridModel& grid)
{
    QStringList texts;
    // Both loops start at 1, skipping row 0 and column 0. Every other stored cell is listed in
    // order, hidden rows included, so any changed cell makes the comparison fail.
    for (int r = 1; r < SequenceGridModel::StoredRows; ++r)
        for (int c = 1; c < SequenceGridModel::Columns; ++c)
            texts << grid.cell(c, r);
    return texts;
}

// A grid whose rows 1..n are the given "t r g b" steps; the rest stays empty.
void setRows(SequenceGridModel& grid, const QStringList& steps)
{
    // Each step must hold at least four fields split by single spaces, since v[0]..v[3] are read
    // unchecked. The texts go into the cells unconverted, so a test can store "007" or "x". Rows
    // past the last given step keep what the grid had.
    int r = 1;
    for (const QString& s : steps) {
        const QStringList v = s.split(QLatin1Char(' '));
        grid.setCell(Ticks, r, v[0]);
        grid.setCell(RedCol, r, v[1]);
        grid.setCell(GreenCol, r, v[2]);
        grid.setCell(BlueCol, r, v[3]);
        ++r;
    }
}
} // namespace

// QTest runs each private slot as one test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row. The class is declared in this .cpp, so its moc
// output is included at the end of the file.
class TestStepEdits : public QObject {
    Q_OBJECT
private slots:
    void copyWritesOneLinePerStep();
    void copyWritesCellValuesAsSavingDoes();

    void parseAccepts_data();
    void parseAccepts();
    void parseRefuses_data();
    void parseRefuses();
    void parseRefusesMoreLinesThanASequenceHolds();

    void pasteStartsAtTheCurrentColumn_data();
    void pasteStartsAtTheCurrentColumn();
    void pasteOverwritesFromTheCurrentRow();
    void pasteRefusesToRunPastMaxSteps_data();
    void pasteRefusesToRunPastMaxSteps();
    void pasteRefusesValuesOutOfRange_data();
    void pasteRefusesValuesOutOfRange();
    void copiedRowsPasteBackUnchanged();

    void insertHalfwayWithTheLevelsOfTheSequence();
    void insertKeepsEveryLevelOfThePreview_data();
    void insertKeepsEveryLevelOfThePreview();
    void insertBetweenNeighboursOneTickApartIsRefused();
    void insertAtTheFirstRow();
    void insertBeforeTheEndMark();
    void insertAtTheEndMark_data();
    void insertAtTheEndMark();
    void insertWhenTheEndMarkIsInTheLastRow();
    void insertRefused_data();
    void insertRefused();
    void insertLeavesHiddenRowsAlone();

    void deleteMovesTheFollowingRowsUp();
    void deleteRangeAndLastRow();
    void deleteInAFullSequenceSetsAnEndMark();
    void deleteRefusesTheEndMark_data();
    void deleteRefusesTheEndMark();
    void deleteTheOnlyStepLeavesTheEndMarkInRowOne();
};

void TestStepEdits::copyWritesOneLinePerStep()
{
    StartGrid g;
    // Values are separated by tabs, and every line ends with a newline, the last one included. Row
    // 8 shows that the end mark copies as its tick 65536, like any other step.
    QCOMPARE(stepedits::copyText(g.grid, 1, 3), QStringLiteral("0\t255\t255\t0\n255\t0\t255\t0\n510\t0\t255\t255\n"));
    QCOMPARE(stepedits::copyText(g.grid, 8, 8), QStringLiteral("65536\t0\t0\t0\n"));
}

void TestStepEdits::copyWritesCellValuesAsSavingDoes()
{
    SequenceGridModel grid;
    setRows(grid, {"007 300 x -1"});
    // "007" comes out as 7 and "x" as 0, while 300 and -1 stay although they lie outside 0..255.
    // Copying converts each cell to an integer but does not clamp it.
    QCOMPARE(stepedits::copyText(grid, 1, 1), QStringLiteral("7\t300\t0\t-1\n"));
}

void TestStepEdits::parseAccepts_data()
{
    QTest::addColumn<QString>("text");
    // The number of values per line that the parse found. Lines with fewer than four are padded
    // with zeros to four, as "one value" and "three values" show.
    QTest::addColumn<int>("values");
    QTest::addColumn<QString>("lines");   // the parsed values, lines separated by '|'
    QTest::newRow("tabs, spreadsheet line break at the end") << "0\t255\t0\t0\n100\t0\t255\t0\n" << 4
                                                             << "0 255 0 0|100 0 255 0";
    QTest::newRow("semicolons, CRLF") << "10;1;2;3\r\n20;4;5;6\r\n" << 4 << "10 1 2 3|20 4 5 6";
    QTest::newRow("commas, blanks around") << " 5 , 6,7 ,8" << 4 << "5 6 7 8";
    QTest::newRow("mixed separators") << "1\t2;3,4" << 4 << "1 2 3 4";
    QTest::newRow("one value") << "17\n18\n19" << 1 << "17 0 0 0|18 0 0 0|19 0 0 0";
    QTest::newRow("three values") << "1;2;3" << 3 << "1 2 3 0";
    // Empty or blank lines at the end are dropped, but an empty line between steps is refused (see
    // parseRefuses).
    QTest::newRow("several empty lines at the end") << "4\n\n \n" << 1 << "4 0 0 0";
    // The end mark's tick 65536 passes the parse; the value ranges are checked only by the paste.
    QTest::newRow("end mark") << "65536\t0\t0\t0" << 4 << "65536 0 0 0";
}

void TestStepEdits::parseAccepts()
{
    QFETCH(QString, text);
    const auto parsed = stepedits::parseSteps(text);
    // error() is read only when the parse failed, so on success the QVERIFY2 message is an empty
    // string.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error()));
    QTEST(parsed->values, "values");
    QStringList lines;
    for (const auto& l : parsed->lines)
        lines << QStringLiteral("%1 %2 %3 %4").arg(l[0]).arg(l[1]).arg(l[2]).arg(l[3]);
    QTEST(lines.join(QLatin1Char('|')), "lines");
}

void TestStepEdits::parseRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Every refusal of a single line ends with this hint. The messages for an empty clipboard and
    // for lines of different length are built without it.
    const QString expected = QStringLiteral("\n\nErwartet werden je Zeile ein bis vier ganze Zahlen (Zeit, Rot, Grün, "
                                            "Blau), getrennt durch Tabulator (⇥), Semikolon oder Komma.");
    QTest::newRow("empty") << "" << "Die Zwischenablage enthält keine Schritte.";
    QTest::newRow("blank lines only") << "\n \n" << "Die Zwischenablage enthält keine Schritte.";
    QTest::newRow("words") << "Hallo Welt"
                           << "Zeile 1 der Zwischenablage ist kein Schritt: \"Hallo Welt\"\nDer 1. Wert \"Hallo Welt\" "
                              "ist keine ganze Zahl." + expected;
    QTest::newRow("five values") << "1\t2\t3\t4\t5"
                                 << "Zeile 1 der Zwischenablage ist kein Schritt: \"1⇥2⇥3⇥4⇥5\"\nSie hat 5 Werte, höchstens "
                                    "4 sind möglich." + expected;
    // A separator at the end of a line starts a fifth, empty value. The line is refused as too
    // long, and the empty value is named as well.
    QTest::newRow("trailing tab") << "100\t1\t2\t3\t"
                                  << "Zeile 1 der Zwischenablage ist kein Schritt: \"100⇥1⇥2⇥3⇥\"\nSie hat 5 Werte, "
                                     "höchstens 4 sind möglich. Der 5. Wert ist leer." + expected;
    QTest::newRow("minus sign alone") << "1;2\n3;-"
                                      << "Zeile 2 der Zwischenablage ist kein Schritt: \"3;-\"\nDer 2. Wert \"-\" ist keine "
                                         "ganze Zahl." + expected;
    QTest::newRow("decimal fraction") << "1.5" << "Zeile 1 der Zwischenablage ist kein Schritt: \"1.5\"\nDer 1. Wert "
                                                  "\"1.5\" ist keine ganze Zahl." + expected;
    // Two separators in a row leave an empty field, which is refused rather than read as zero.
    QTest::newRow("empty field") << "1;;3" << "Zeile 1 der Zwischenablage ist kein Schritt: \"1;;3\"\nDer 2. Wert ist "
                                              "leer." + expected;
    QTest::newRow("empty line inside") << "1\n\n2" << "Zeile 2 der Zwischenablage ist kein Schritt: \"\"\nDer 1. Wert "
                                                      "ist leer." + expected;
    // The input is an x and 45 digits. Both the quoted line and the quoted value are cut to their
    // first 40 characters (x and 39 digits), followed by a space and an ellipsis.
    QTest::newRow("long line shortened")
        << "x123456789012345678901234567890123456789012345"
        << "Zeile 1 der Zwischenablage ist kein Schritt: \"x123456789012345678901234567890123456789 …\"\nDer 1. Wert "
           "\"x123456789012345678901234567890123456789 …\" ist keine ganze Zahl." + expected;
    // The first line fixes the number of values. The second line's 2 values then refuse the whole
    // text, and this message carries no hint.
    QTest::newRow("lines of different length")
        << "1\t2\t3\t4\n5\t6"
        << "Zeile 2 der Zwischenablage hat 2 Werte, die erste Zeile 4.\n\nAlle Zeilen müssen gleich viele Werte haben.";
}

void TestStepEdits::parseRefuses()
{
    QFETCH(QString, text);
    const auto parsed = stepedits::parseSteps(text);
    QVERIFY(!parsed.ok());
    QTEST(parsed.error(), "message");
}

void TestStepEdits::parseRefusesMoreLinesThanASequenceHolds()
{
    QString text;
    // The lines "0" up to "37" make 38 lines, one more than the 37 rows of a sequence. The parse
    // refuses on the line count alone, before any target row is known.
    for (int i = 0; i < 38; ++i)
        text += QString::number(i) + QLatin1Char('\n');
    const auto parsed = stepedits::parseSteps(text);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error(), QStringLiteral("Die Zwischenablage enthält 38 Zeilen; eine Sequenz hat höchstens 37 Schritte."));
    text.chop(3);   // 37 lines
    // With "37\n" removed, exactly 37 lines remain, and the parse accepts them.
    QVERIFY(stepedits::parseSteps(text).ok());
}

void TestStepEdits::pasteStartsAtTheCurrentColumn_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("start");
    // start is the index into a step's four values (0 ticks, 1 red, 2 green, 3 blue) that receives
    // the first pasted value. Four values make a whole step from index 0, both at red and at blue.
    QTest::newRow("four values at red: whole step") << int(RedCol) << 4 << 0;
    QTest::newRow("one value at ticks") << int(Ticks) << 1 << 0;
    // The clock column has no value of its own, so a single value pasted there goes into ticks.
    QTest::newRow("one value at the clock column: ticks") << int(Clock) << 1 << 0;
    QTest::newRow("one value at green") << int(GreenCol) << 1 << 2;
    QTest::newRow("one value at blue") << int(BlueCol) << 1 << 3;
    QTest::newRow("three values at red") << int(RedCol) << 3 << 1;
    // Only the start is computed here. Three values from index 2 would need indices 2..4, which
    // pasteSteps refuses (see "two values at blue: no room").
    QTest::newRow("three values at green: from green (refused by the paste)") << int(GreenCol) << 3 << 2;
    QTest::newRow("two values at blue: from blue (refused by the paste)") << int(BlueCol) << 2 << 3;
    QTest::newRow("four values at blue: whole step") << int(BlueCol) << 4 << 0;
}

void TestStepEdits::pasteStartsAtTheCurrentColumn()
{
    QFETCH(int, col);
    QFETCH(int, values);
    QTEST(stepedits::pasteStartValue(col, values), "start");
}

void TestStepEdits::pasteOverwritesFromTheCurrentRow()
{
    StartGrid g;
    auto parsed = stepedits::parseSteps(QStringLiteral("11\n12\n"));
    QVERIFY(parsed.ok());
    // Row 2, green column: the two single values replace green in rows 2 and 3 only. Row 2 goes
    // from 255 0 255 0 to 255 0 11 0, and row 4 is untouched.
    QVERIFY(stepedits::pasteSteps(g.grid, *parsed, 2, GreenCol, 37).ok());
    QCOMPARE(rows(g.grid, 1, 4), QStringList({"0 255 255 0", "255 0 11 0", "510 0 12 255", "765 0 0 255"}));

    parsed = stepedits::parseSteps(QStringLiteral("5;6;7;8"));
    QVERIFY(parsed.ok());
    // Four values at the blue column still write a whole step; one step into row 37 of 37 fits
    // exactly.
    QVERIFY(stepedits::pasteSteps(g.grid, *parsed, 37, BlueCol, 37).ok());
    QCOMPARE(rows(g.grid, 37, 37), QStringList({"5 6 7 8"}));
}

void TestStepEdits::pasteRefusesToRunPastMaxSteps_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("message");
    // Three steps from row 36 need rows 36, 37 and 38, one past the limit. The limit is the
    // maxSteps argument, so with 33 the same refusal happens from row 32.
    QTest::newRow("37 steps, from row 36")
        << 36 << 37 << "Die 3 Schritte aus der Zwischenablage passen ab Zeile 36 nicht in die Sequenz: sie hat nur 37 Zeilen.";
    QTest::newRow("33 steps, from row 32")
        << 32 << 33 << "Die 3 Schritte aus der Zwischenablage passen ab Zeile 32 nicht in die Sequenz: sie hat nur 33 Zeilen.";
}

void TestStepEdits::pasteRefusesToRunPastMaxSteps()
{
    QFETCH(int, row);
    QFETCH(int, steps);
    StartGrid g;
    // Snapshot of every cell, to show that the refused paste wrote nothing.
    const QStringList before = allCells(g.grid);
    const auto parsed = stepedits::parseSteps(QStringLiteral("1\t2\t3\t4\n5\t6\t7\t8\n9\t10\t11\t12\n"));
    QVERIFY(parsed.ok());
    const auto pasted = stepedits::pasteSteps(g.grid, *parsed, row, Ticks, steps);
    QVERIFY(!pasted.ok());
    QTEST(pasted.error(), "message");
    QCOMPARE(allCells(g.grid), before);
    // One row further up they fit.
    QVERIFY(stepedits::pasteSteps(g.grid, *parsed, row - 1, Ticks, steps).ok());
}

void TestStepEdits::pasteRefusesValuesOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("message");
    QTest::newRow("time above the end mark")
        << "1\t2\t3\t4\n65537\t0\t0\t0" << int(Ticks)
        << "Der Wert 65537 in Zeile 2 der Zwischenablage liegt außerhalb des Wertebereichs von Zeit (0..65536).";
    QTest::newRow("red above 255") << "0\t256\t0\t0" << int(Ticks)
                                   << "Der Wert 256 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs von Rot (0..255).";
    QTest::newRow("one value at green")
        << "300" << int(GreenCol)
        << "Der Wert 300 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs von Grün (0..255).";
    // The two values start at red, so -4 lands in green and the message names green. A negative
    // level gets the same 0..255 message as one above 255.
    QTest::newRow("negative level named like one above 255")
        << "3;-4" << int(RedCol)
        << "Der Wert -4 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs von Grün (0..255).";
    // Two values at green cover green and blue, so 999 is reported for blue.
    QTest::newRow("two values at green")
        << "1;999" << int(GreenCol)
        << "Der Wert 999 in Zeile 1 der Zwischenablage liegt außerhalb des Wertebereichs von Blau (0..255).";
    // From the blue column there is room for one value per row, so two values per line are
    // refused.
    QTest::newRow("two values at blue: no room")
        << "1;2" << int(BlueCol)
        << "Die 2 Werte je Zeile der Zwischenablage passen ab der Spalte Blau nicht in die Zeile: dort ist Platz für 1 "
           "(Blau).";
}

void TestStepEdits::pasteRefusesValuesOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(int, col);
    StartGrid g;
    const QStringList before = allCells(g.grid);
    const auto parsed = stepedits::parseSteps(text);
    QVERIFY(parsed.ok());
    // Row 1 with 37 rows leaves room for every case, so each refusal comes from the values or the
    // columns alone.
    const auto pasted = stepedits::pasteSteps(g.grid, *parsed, 1, col, 37);
    QVERIFY(!pasted.ok());
    QTEST(pasted.error(), "message");
    QCOMPARE(allCells(g.grid), before);
}

void TestStepEdits::copiedRowsPasteBackUnchanged()
{
    StartGrid source;
    SequenceGridModel target;
    // Rows 1..8 include the end mark. Its 65536 is within the time range, so the round trip into
    // an empty grid reproduces all eight rows.
    const auto parsed = stepedits::parseSteps(stepedits::copyText(source.grid, 1, 8));
    QVERIFY(parsed.ok());
    QVERIFY(stepedits::pasteSteps(target, *parsed, 1, Ticks, 37).ok());
    QCOMPARE(rows(target, 1, 8), rows(source.grid, 1, 8));
}

void TestStepEdits::insertHalfwayWithTheLevelsOfTheSequence()
{
    StartGrid g;
    // Between 255 (0, 255, 0) and 510 (0, 255, 255): tick 382, blue 255 * 127 / 255 = 127.
    QVERIFY(stepedits::insertStep(g.grid, 3, 37).ok());
    // The new step takes row 3, and the rows below move down one; the end mark goes from row 8 to
    // row 9. The tick is (255 + 510) / 2 = 382.5, truncated to 382.
    QCOMPARE(rows(g.grid, 1, 9), QStringList({"0 255 255 0", "255 0 255 0", "382 0 255 127", "510 0 255 255",
                                              "765 0 0 255", "1020 255 0 255", "1275 255 0 0", "1530 255 255 0",
                                              "65536 0 0 0"}));
    // The clock cell of the inserted row is left empty.
    QCOMPARE(g.grid.cell(Clock, 3), QString());
}

void TestStepEdits::insertKeepsEveryLevelOfThePreview_data()
{
    // Seven steps and an end mark in row 8. Rows 2 and 3 hold ticks 43 and 44, one apart, so an
    // insert at row 3 has no case here.
    const QStringList steps{"3 10 200 0", "43 250 0 100", "44 0 0 1", "1044 50 0 1", "1047 200 1 2", "1557 0 255 2",
                            "1567 5 255 2", "65536 9 9 9"};
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("exact");
    // Before the first step at tick 3, the new time is halfway from 0: 3 / 2 truncates to 1.
    QTest::newRow("row 1: before the first step") << steps << 1 << 1 << true;
    // (3 + 43) / 2 = 23, and (44 + 1044) / 2 = 544 in the next row.
    QTest::newRow("row 2: halfway has whole levels") << steps << 2 << 23 << true;
    QTest::newRow("row 4: halfway has whole levels") << steps << 4 << 544 << true;
    // (1044 + 1047) / 2 = 1045.5, truncated to 1045.
    QTest::newRow("row 5: halfway has whole levels") << steps << 5 << 1045 << true;
    QTest::newRow("row 6: halfway has whole levels") << steps << 6 << 1302 << true;
    // Halfway between 1557 and 1567 is 1562, but the expected time is 1561.
    QTest::newRow("row 7: moved from 1562 to the nearest whole levels") << steps << 7 << 1561 << true;
    // The last interval is 1567 - 1557 = 10, so the new step is at 1567 + 10 = 1577.
    QTest::newRow("row 8: the end mark, one interval after the last step") << steps << 8 << 1577 << true;
    // Here the halfway tick (3 + 40) / 2 = 21 is expected, and exact is false: the curve changes
    // by one level at one or more ticks.
    QTest::newRow("no tick with whole levels: halfway, one level off at some ticks")
        << QStringList{"3 10 200 0", "40 250 7 99", "65536 0 0 0"} << 2 << 21 << false;
}

void TestStepEdits::insertKeepsEveryLevelOfThePreview()
{
    QFETCH(QStringList, steps);
    QFETCH(int, row);
    QFETCH(int, time);
    QFETCH(bool, exact);
    SequenceGridModel grid;
    setRows(grid, steps);
    // The last given step is the end mark, so count is the number of steps before it.
    const int count = int(steps.size()) - 1;
    // Builds a table from grid rows 1..count, row r going to step r - 1. The lambda's count
    // parameter shadows the outer one, so the same helper serves before the insert (count) and
    // after it (count + 1).
    auto table = [&grid](int count) {
        SequenceTable t;
        for (int r = 1; r <= count; ++r)
            t.setStep(r - 1, {grid.cell(Ticks, r).toInt(), grid.cell(RedCol, r).toInt(), grid.cell(GreenCol, r).toInt(),
                              grid.cell(BlueCol, r).toInt()});
        return t;
    };
    const SequenceTable before = table(count);
    const auto inserted = stepedits::insertStep(grid, row, 37);
    QVERIFY2(inserted.ok(), qPrintable(inserted.ok() ? QString() : inserted.error()));
    QCOMPARE(grid.cell(Ticks, row), QString::number(time));
    const SequenceTable after = table(count + 1);
    int differences = 0;
    // Every tick from 0 to 65535 of each of the three channels is compared. Each new level must be
    // within one of the old one, and differences counts the ticks that changed at all.
    for (int ch = Red; ch <= Blue; ++ch)
        for (std::uint32_t x = 0; x <= 65535; ++x) {
            const auto was = LevelAtTick(before.curve(ColourChannel(ch)), count, x);
            const auto is = LevelAtTick(after.curve(ColourChannel(ch)), count + 1, x);
            QVERIFY2(is + 1 >= was && is <= was + 1, qPrintable(QStringLiteral("tick %1").arg(x)));
            differences += is != was;
        }
    // exact rows require the preview to be unchanged at every tick; the last row requires at least
    // one tick to differ.
    QCOMPARE(differences == 0, exact);
}

void TestStepEdits::insertBetweenNeighboursOneTickApartIsRefused()
{
    SequenceGridModel grid;
    setRows(grid, {"43 250 0 100", "44 0 0 1", "65536 0 0 0"});
    // Ticks 43 and 44 leave no tick between them for a new step.
    QVERIFY(!stepedits::insertStep(grid, 2, 37).ok());
}

void TestStepEdits::insertAtTheFirstRow()
{
    StartGrid g;
    // The start grid's first step is at tick 0, which leaves no room before it (see "first row at
    // 0" in insertRefused), so it is moved to 101.
    g.grid.setCell(Ticks, 1, QStringLiteral("101"));
    QVERIFY(stepedits::insertStep(g.grid, 1, 37).ok());
    // Halfway between 0 and 101, with the first step's levels (the sequence holds them before it).
    QCOMPARE(rows(g.grid, 1, 2), QStringList({"50 255 255 0", "101 255 255 0"}));
}

void TestStepEdits::insertBeforeTheEndMark()
{
    StartGrid g;
    // Row 8 holds the start grid's end mark, so the new step goes in before it.
    QVERIFY(stepedits::insertStep(g.grid, 8, 37).ok());
    // One interval (1530 - 1275) after the last step with its levels; the end mark moves down.
    QCOMPARE(rows(g.grid, 7, 10), QStringList({"1530 255 255 0", "1785 255 255 0", "65536 0 0 0", "0 0 0 0"}));
}

void TestStepEdits::insertAtTheEndMark_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // With a single step at 40, the interval is counted from 0, so the new step is at 40 + 40 =
    // 80.
    QTest::newRow("one step: its time is the interval") << QStringList{"40 1 2 3", "65536 0 0 0"} << 2
                                                        << QStringList{"40 1 2 3", "80 1 2 3", "65536 0 0 0"};
    // 40000 + 40000 would pass 65535, so the new step is held at 65535, just below the end mark.
    QTest::newRow("held at 65535") << QStringList{"0 0 0 0", "40000 1 2 3", "65536 0 0 0"} << 3
                                   << QStringList{"0 0 0 0", "40000 1 2 3", "65535 1 2 3", "65536 0 0 0"};
    // Red 300 lies outside 0..255, and the new step gets red 0 while green and blue keep 2 and 3.
    // The time is 10 + 10 = 20.
    QTest::newRow("level above 255 taken as the check takes it")
        << QStringList{"10 300 2 3", "65536 9 9 9"} << 2 << QStringList{"10 300 2 3", "20 0 2 3", "65536 9 9 9"};
    // With no step before the end mark, the new step is at tick 0 and takes the end mark's levels.
    QTest::newRow("end mark in row 1: a step at 0 with the colour shown throughout")
        << QStringList{"65536 7 8 9"} << 1 << QStringList{"0 7 8 9", "65536 7 8 9"};
}

void TestStepEdits::insertAtTheEndMark()
{
    QFETCH(QStringList, steps);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    SequenceGridModel grid;
    setRows(grid, steps);
    const auto inserted = stepedits::insertStep(grid, row, 37);
    QVERIFY2(inserted.ok(), qPrintable(inserted.ok() ? QString() : inserted.error()));
    QCOMPARE(rows(grid, 1, int(expected.size())), expected);
}

void TestStepEdits::insertWhenTheEndMarkIsInTheLastRow()
{
    SequenceGridModel grid;
    QStringList steps;
    // Ticks 10, 20, …, 320 with red equal to the row number, and the end mark in row 33, the last
    // of 33 rows.
    for (int r = 1; r <= 32; ++r)
        steps << QStringLiteral("%1 %2 0 0").arg(r * 10).arg(r);
    steps << QStringLiteral("65536 0 0 0");
    setRows(grid, steps);
    // The insert at row 2 puts tick (10 + 20) / 2 = 15 between the first two steps, with red 1.
    // Every later row moves down, which pushes the end mark past row 33.
    QVERIFY(stepedits::insertStep(grid, 2, 33).ok());
    // The end mark falls off the last row: the sequence now fills all 33 rows.
    QCOMPARE(rows(grid, 1, 3), QStringList({"10 1 0 0", "15 1 0 0", "20 2 0 0"}));
    QCOMPARE(rows(grid, 33, 33), QStringList({"320 32 0 0"}));
}

void TestStepEdits::insertRefused_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QStringList full;
    // Ticks 1..33 fill all 33 rows, so no row is free, not even for an end mark.
    for (int r = 1; r <= 33; ++r)
        full << QStringLiteral("%1 0 0 0").arg(r);
    QTest::newRow("last row holds a step")
        << full << 33 << 5
        << "Kein Platz für einen weiteren Schritt: die letzte Zeile (33) enthält schon einen Schritt vor dem Ende der Sequenz.";
    QTest::newRow("neighbours one tick apart") << QStringList{"0 0 0 0", "1 0 0 0", "65536 0 0 0"} << 37 << 2
                                               << "Zwischen Zeile 1 und Zeile 2 liegt keine freie Zeit für einen weiteren Schritt.";
    QTest::newRow("first row at 0") << QStringList{"0 0 0 0", "65536 0 0 0"} << 37 << 1
                                    << "Vor Zeile 1 liegt keine freie Zeit für einen weiteren Schritt.";
    // When the times run backwards, the message is the same as for neighbours one tick apart: no
    // tick lies after 100 and before 50.
    QTest::newRow("times out of order") << QStringList{"100 0 0 0", "50 0 0 0", "65536 0 0 0"} << 37 << 2
                                        << "Zwischen Zeile 1 und Zeile 2 liegt keine freie Zeit für einen weiteren Schritt.";
    QTest::newRow("after the end mark") << QStringList{"0 0 0 0", "65536 0 0 0", "0 77 0 0"} << 37 << 3
                                        << "Zeile 3 liegt hinter dem Ende der Sequenz (ENDE in Zeile 2); dort kann kein "
                                           "Schritt eingefügt werden.";
    // A last step at 65535 leaves no tick between it and the end mark's 65536.
    QTest::newRow("last step at 65535") << QStringList{"0 0 0 0", "65535 0 0 0", "65536 0 0 0"} << 37 << 3
                                        << "Nach Zeile 2 liegt keine freie Zeit für einen weiteren Schritt.";
    // At the end mark after a single step at 0, the interval counted from 0 is 0, so the new tick
    // would not lie after that step.
    QTest::newRow("one step at 0") << QStringList{"0 0 0 0", "65536 0 0 0"} << 37 << 2
                                   << "Nach Zeile 1 liegt keine freie Zeit für einen weiteren Schritt.";
    // An insert at row 1 before a step at 0 would be refused as "first row at 0". The tick text in
    // row 2 is reported instead, so the tick cells beyond the insertion row are converted before
    // the room checks.
    QTest::newRow("tick cell without integer") << QStringList{"0 0 0 0", "abc 0 0 0", "65536 0 0 0"} << 37 << 1
                                               << "'abc' ist kein gültiger Integerwert";
}

void TestStepEdits::insertRefused()
{
    QFETCH(QStringList, steps);
    QFETCH(int, maxSteps);
    QFETCH(int, row);
    SequenceGridModel grid;
    setRows(grid, steps);
    const QStringList before = allCells(grid);
    const auto inserted = stepedits::insertStep(grid, row, maxSteps);
    QVERIFY(!inserted.ok());
    QTEST(inserted.error(), "message");
    // A refused insert writes nothing, hidden rows included.
    QCOMPARE(allCells(grid), before);
}

void TestStepEdits::insertLeavesHiddenRowsAlone()
{
    StartGrid g;
    // Rows 33 and 34 lie after the start grid's end mark; with maxSteps 33, row 34 is outside the
    // visible rows.
    g.grid.setCell(RedCol, 33, QStringLiteral("33"));
    g.grid.setCell(RedCol, 34, QStringLiteral("34"));
    // Rows 2 to 32 each shift down one row, so row 33's old text is dropped and row 34 is never
    // touched.
    QVERIFY(stepedits::insertStep(g.grid, 2, 33).ok());
    // Row 33 (the last visible) took row 32's texts; row 34 stays hidden and as it was.
    QCOMPARE(g.grid.cell(RedCol, 33), QStringLiteral("0"));
    QCOMPARE(g.grid.cell(RedCol, 34), QStringLiteral("34"));
}

void TestStepEdits::deleteMovesTheFollowingRowsUp()
{
    StartGrid g;
    // Row 37 lies after the end mark. Its red 5 shows that a delete moves every stored row up, not
    // only the steps.
    g.grid.setCell(RedCol, 37, QStringLiteral("5"));
    QVERIFY(stepedits::deleteSteps(g.grid, 2, 2, 37).ok());
    // The end mark moves from row 8 to row 7, and the zeros of row 9 move up into row 8.
    QCOMPARE(rows(g.grid, 1, 8), QStringList({"0 255 255 0", "510 0 255 255", "765 0 0 255", "1020 255 0 255",
                                              "1275 255 0 0", "1530 255 255 0", "65536 0 0 0", "0 0 0 0"}));
    // Row 37's content moved to row 36, and row 37 is refilled with zeros.
    QCOMPARE(rows(g.grid, 36, 37), QStringList({"0 5 0 0", "0 0 0 0"}));
}

void TestStepEdits::deleteRangeAndLastRow()
{
    StartGrid g;
    // Deleting rows 1..3 moves the step at 765 into row 1 and the end mark from row 8 to row 5.
    QVERIFY(stepedits::deleteSteps(g.grid, 1, 3, 37).ok());
    QCOMPARE(rows(g.grid, 1, 5), QStringList({"765 0 0 255", "1020 255 0 255", "1275 255 0 0", "1530 255 255 0",
                                              "65536 0 0 0"}));
    g.grid.setCell(RedCol, 37, QStringLiteral("9"));
    // Row 37 lies after the end mark, and deleting it is allowed; the emptied row is set to zeros.
    QVERIFY(stepedits::deleteSteps(g.grid, 37, 37, 37).ok());
    QCOMPARE(rows(g.grid, 37, 37), QStringList({"0 0 0 0"}));
}

void TestStepEdits::deleteInAFullSequenceSetsAnEndMark()
{
    SequenceGridModel grid;
    QStringList steps;
    // 33 steps at ticks 10..330 and no end mark: the sequence fills all 33 rows.
    for (int r = 1; r <= 33; ++r)
        steps << QStringLiteral("%1 %2 0 0").arg(r * 10).arg(r);
    setRows(grid, steps);
    // Rows 31 and 32 go, and row 33's step moves up to row 31. Row 32, the first row freed behind
    // it, gets an end mark 65536 0 0 0, and row 33 becomes zeros.
    QVERIFY(stepedits::deleteSteps(grid, 31, 32, 33).ok());
    QCOMPARE(rows(grid, 30, 33), QStringList({"300 30 0 0", "330 33 0 0", "65536 0 0 0", "0 0 0 0"}));
}

void TestStepEdits::deleteRefusesTheEndMark_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("the end row") << 8 << 8;
    // The range 6..10 contains the end row 8 and is refused whole, so rows 6 and 7 stay as well.
    QTest::newRow("a range over it") << 6 << 10;
}

void TestStepEdits::deleteRefusesTheEndMark()
{
    QFETCH(int, first);
    QFETCH(int, last);
    StartGrid g;
    const QStringList before = allCells(g.grid);
    const auto deleted = stepedits::deleteSteps(g.grid, first, last, 37);
    QVERIFY(!deleted.ok());
    // Both cases give the same message, naming the end row rather than the first row of the range.
    QCOMPARE(deleted.error(), QStringLiteral("Zeile 8 ist das Ende der Sequenz (ENDE) und kann nicht gelöscht werden."));
    QCOMPARE(allCells(g.grid), before);
}

void TestStepEdits::deleteTheOnlyStepLeavesTheEndMarkInRowOne()
{
    SequenceGridModel grid;
    setRows(grid, {"100 1 2 3", "65536 4 5 6"});
    // The end mark keeps its levels 4 5 6 when it moves up to row 1.
    QVERIFY(stepedits::deleteSteps(grid, 1, 1, 37).ok());
    QCOMPARE(rows(grid, 1, 1), QStringList({"65536 4 5 6"}));
    // The row freed at the bottom is set to zeros.
    QCOMPARE(rows(grid, 37, 37), QStringList({"0 0 0 0"}));
}

TINTARO_REGISTER_TEST(TestStepEdits);
#include "test_step_edits.moc"
