// The check and accept button in the whole main window: messages through the prompts,
// corrected tick cells, Count, TS_End, the duration caption and the preview request.
#include "document/SequenceChecker.h"
#include "editor/SequenceEditor.h"
#include "tests/support/DocumentWrites.h"
#include "tests/sequence/CheckMessages.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/SpinEdit.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The caption the button shows after a check stopped by a conversion error.
const QString Idle = QStringLiteral("Prüfen / Übernehmen");

// "col,row,text" entries.
void setCells(FormRig& w, const QStringList& cells)
{
    for (const QString& c : cells) {
        // p.value(2) yields an empty string when nothing follows the row, so "1,4," empties the
        // cell; each entry goes through a separate document edit.
        const QStringList p = c.split(QLatin1Char(','));
        editGrid(w.state->document, [&](SequenceGridModel& g) { g.setCell(p[0].toInt(), p[1].toInt(), p.value(2)); });
    }
}

void click(FormRig& w)
{
    // Clicking the button runs the check on the window's current grid.
    w.find<TFlatButton>("BB_SequenzPruefen")->click();
}
} // namespace

class TestCheckWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp();
    void buttonRunsTheCheck();
    void cases_data();
    void cases();
    void levelReportedAgainAtEveryCheck();
    void emptiedTickCell();
};

void TestCheckWindow::startUp()
{
    // Building the window already checks the start-up grid, so caption, Count and TS_End are set
    // before any click.
    FormRig w({.transmitter = true});
    QCOMPARE(w.find<TFlatButton>("BB_SequenzPruefen")->text(), durationCaption("0:15.300"));
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 7);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 1530);
    QCOMPARE(w.prompts.errors, QStringList());
    QCOMPARE(w.prompts.exceptions, QStringList());
    const SequenceTable& t = w.state->document.table();
    QCOMPARE(t.step(6).time, 1530);
    QCOMPARE(t.step(7).time, 65536);
    for (int i = 8; i < 37; ++i)
        QCOMPARE(t.step(i).time, 0);
    // The check sends nothing and lets no events through.
    QCOMPARE(w.pumps, 0);
    QVERIFY(w.hid.sent.empty());
}

void TestCheckWindow::buttonRunsTheCheck()
{
    FormRig w({.transmitter = true});
    QSignalSpy preview(w.find<SequenceChecker>(nullptr), &SequenceChecker::previewRequested);
    // Step 3 is overwritten first so that its values after the click prove the table was rebuilt
    // from grid row 4.
    editTable(w.state->document, [&](SequenceTable& t) { t.setStep(3, {9, 9, 9, 9}); });  // the check rebuilds the table from the grid
    // The dummy text proves the click rewrites the caption.
    w.find<TFlatButton>("BB_SequenzPruefen")->setText(QStringLiteral("x"));
    click(w);
    QCOMPARE(w.find<TFlatButton>("BB_SequenzPruefen")->text(), durationCaption("0:15.300"));
    QCOMPARE(preview.count(), 1);
    // The preview receives Count and TS_End, here 7 and 1530.
    QCOMPARE(preview.at(0), (QVariantList{7, 1530}));
    const SequenceStep s = w.state->document.table().step(3);
    QCOMPARE((QList<int>{s.time, s.red, s.green, s.blue}), (QList<int>{765, 0, 0, 255}));
}

void TestCheckWindow::cases_data()
{
    // Cell edits before the check, error boxes, cells after it, level triples, Count, TS_End,
    // caption and the preview's count.
    QTest::addColumn<QStringList>("edits");         // col,row,text
    QTest::addColumn<QStringList>("errors");        // "Fehler" boxes in order
    QTest::addColumn<QStringList>("cells");         // col,row,text after the check
    QTest::addColumn<QList<int>>("levels");         // step, channel, level in the table
    QTest::addColumn<int>("count");                 // Count_CSpinEdit
    QTest::addColumn<int>("tsEnd");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("previewCount");

    // Row 3 set to row 2's 255 becomes 256, and row 2 keeps 255.
    QTest::newRow("equal times") << QStringList{"1,3,255"} << QStringList{orderMessage(3)}
                                 << QStringList{"1,3,256", "1,2,255"} << QList<int>{} << 7 << 1530
                                 << durationCaption("0:15.300") << 7;
    // Only row 5 is raised, to 1021; rows 4, 6 and 7 keep their times.
    QTest::newRow("time below its predecessor")
        << QStringList{"1,4,1020", "1,5,100", "1,6,1275"} << QStringList{orderMessage(5)}
        << QStringList{"1,4,1020", "1,5,1021", "1,6,1275", "1,7,1530"}
        << QList<int>{} << 7 << 1530 << durationCaption("0:15.300") << 7;
    QTest::newRow("green 300") << QStringList{"4,2,300"} << QStringList{rangeMessage(2, "Grün")}
                               << QStringList{"4,2,300"} << QList<int>{1, Green, 0} << 7 << 1530
                               << durationCaption("0:15.300") << 7;
    // The time message precedes the level messages; row 3's levels 256 and 999 store 0.
    QTest::newRow("time before levels in a row")
        << QStringList{"1,3,100", "3,3,256", "5,3,999"}
        << QStringList{orderMessage(3), rangeMessage(3, "Rot"), rangeMessage(3, "Blau")}
        << QStringList{"1,3,256", "3,3,256", "5,3,999"} << QList<int>{2, Red, 0, 2, Blue, 0} << 7 << 1530
        << durationCaption("0:15.300") << 7;
    QTest::newRow("negative and unreadable levels")
        << QStringList{"3,2,-5", "4,2,abc"} << QStringList{} << QStringList{"3,2,-5", "4,2,abc"}
        << QList<int>{1, Red, 0, 1, Green, 0} << 7 << 1530 << durationCaption("0:15.300") << 7;
    // The spin box is expected to show Count 1 while the preview receives 0 steps.
    QTest::newRow("end mark in row 1") << QStringList{"1,1,65536"} << QStringList{} << QStringList{"1,1,65536"}
                                       << QList<int>{} << 1 << 65535 << durationCaption("10:55.350") << 0;
    // The end mark in row 4 leaves 3 steps up to 510, 5100 ms; row 5's 1020 stays.
    QTest::newRow("end mark earlier") << QStringList{"1,4,65536"} << QStringList{} << QStringList{"1,5,1020"}
                                      << QList<int>{} << 3 << 510 << durationCaption("0:05.100") << 3;
    QTest::newRow("no end mark")
        << [] {
               QStringList e{"1,8,1600"};
               for (int r = 9; r <= 37; ++r)
                   e << QStringLiteral("1,%1,%2").arg(r).arg(1600 + r);
               return e;
           }()
        << QStringList{} << QStringList{"1,37,1637"} << QList<int>{} << 37 << 1637 << durationCaption("0:16.370") << 37;
}

void TestCheckWindow::cases()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, levels);
    QFETCH(int, count);
    QFETCH(int, tsEnd);
    QFETCH(QString, caption);
    QFETCH(int, previewCount);

    FormRig w({.transmitter = true});
    // The spy attaches before the click so the check's single preview request is caught.
    QSignalSpy preview(w.find<SequenceChecker>(nullptr), &SequenceChecker::previewRequested);
    setCells(w, edits);
    click(w);

    QCOMPARE(w.prompts.errors, errors);
    QCOMPARE(w.prompts.exceptions, QStringList());
    for (const QString& c : cells) {
        const QStringList p = c.split(QLatin1Char(','));
        QCOMPARE(w.state->document.grid().cell(p[0].toInt(), p[1].toInt()), p[2]);
    }
    // Each triple is step index, channel, level; the channel indexes {red, green, blue}, so it
    // must lie in 0..2, and an incomplete trailing triple is skipped.
    for (qsizetype i = 0; i + 2 < levels.size(); i += 3) {
        const SequenceStep s = w.state->document.table().step(levels[i]);
        const int level[] = {s.red, s.green, s.blue};
        QCOMPARE(level[levels[i + 1]], levels[i + 2]);
    }
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), count);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), tsEnd);
    QCOMPARE(w.find<TFlatButton>("BB_SequenzPruefen")->text(), caption);
    // Every click requests the preview exactly once, with the expected Count and TS_End.
    QCOMPARE(preview.count(), 1);
    QCOMPARE(preview.at(0), (QVariantList{previewCount, tsEnd}));
}

void TestCheckWindow::levelReportedAgainAtEveryCheck()
{
    FormRig w({.transmitter = true});
    setCells(w, {"4,2,300"});
    click(w);
    click(w);
    // Each check reports the level again, and the cell keeps its text.
    QCOMPARE(w.prompts.errors, (QStringList{rangeMessage(2, "Grün"), rangeMessage(2, "Grün")}));
    QCOMPARE(w.state->document.grid().cell(4, 2), QStringLiteral("300"));
    setCells(w, {"4,2,30"});
    click(w);
    // After the fix to 30, a third check adds no error and step 1 stores green 30.
    QCOMPARE(w.prompts.errors.size(), 2);
    QCOMPARE(w.state->document.table().step(1).green, 30);
}

void TestCheckWindow::emptiedTickCell()
{
    FormRig w({.transmitter = true});
    QSignalSpy preview(w.find<SequenceChecker>(nullptr), &SequenceChecker::previewRequested);
    // Row 2's red becomes 7, row 4's tick cell is emptied and row 5's red becomes 9; the error
    // arrives as an exception, not a "Fehler" box.
    setCells(w, {"3,2,7", "1,4,", "3,5,9"});
    click(w);
    QCOMPARE(w.prompts.exceptions, QStringList{QStringLiteral("'' ist kein gültiger Integerwert")});
    QCOMPARE(w.prompts.errors, QStringList());
    QCOMPARE(w.find<TFlatButton>("BB_SequenzPruefen")->text(), Idle);
    // Count and TS_End keep their start-up values, and no preview is requested.
    QCOMPARE(w.find<TCSpinEdit>("Count_CSpinEdit")->value(), 7);
    QCOMPARE(w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value(), 1530);
    QCOMPARE(preview.count(), 0);
    // Rows above the bad one are stored, the rows from it on are not.
    QCOMPARE(w.state->document.table().step(1).red, 7);
    QCOMPARE(w.state->document.table().step(4).red, 255);

    setCells(w, {"1,4,765"});
    // Restoring row 4's 765 lets the check finish: the caption returns, row 5's red 9 is stored
    // and one preview follows.
    click(w);
    QCOMPARE(w.prompts.exceptions.size(), 1);
    QCOMPARE(w.find<TFlatButton>("BB_SequenzPruefen")->text(), durationCaption("0:15.300"));
    QCOMPARE(w.state->document.table().step(4).red, 9);
    QCOMPARE(preview.count(), 1);
}

// Registers the class with the suite's test registry.
TINTARO_REGISTER_TEST(TestCheckWindow);
#include "test_check_window.moc"
