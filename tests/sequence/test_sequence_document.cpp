// The sequence document: start values, the fields' holding rules, change reports, and the
// snapshot that restores every value.
#include "document/PlaybackModel.h"
#include "document/SequenceDocument.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

// Checks SequenceDocument's start state, how its setters clamp values and report changes, the step
// limit that depends on the variant, and snapshot/restore. Each slot builds its own documents, so
// nothing carries over between slots.
class TestSequenceDocument : public QObject {
    Q_OBJECT
private slots:
    void startValues()
    {
        // A default-built document is the reference state; snapshotRestores compares its snapshot
        // against the same state.
        const SequenceDocument doc;
        QCOMPARE(doc.variant(), ModuleVariant::ATtiny85);
        QCOMPARE(doc.maxSteps(), 37);
        // The grid always has one row more than MaxSteps (38 here, 34 for 33 steps), because row 0
        // holds headers and step i sits in row i+1.
        QCOMPARE(doc.grid().rowCount(), 38);
        QCOMPARE(doc.count(), 1);
        QCOMPARE(doc.tsEnd(), 0);
        QCOMPARE(doc.speed(), 10);
        QCOMPARE(doc.repeat(), 0);
        QCOMPARE(doc.slotIndex(), 0);
        QCOMPARE(doc.followIndex(), 0);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(doc.percent(c), 100);
        QCOMPARE(doc.checkCaption(), QStringLiteral("Prüfen / Übernehmen"));
        // The grid holds the start-up table, the clock column blank.
        QCOMPARE(doc.grid().cell(1, 0), QStringLiteral("Zeit (Ticks)"));
        // cell takes (column, row): column 0 numbers the rows, column 1 holds ticks, column 2 the
        // clock text, columns 3 to 5 red, green and blue.
        QCOMPARE(doc.grid().cell(0, 37), QStringLiteral("37"));
        QCOMPARE(doc.grid().cell(1, 7), QStringLiteral("1530"));
        // Row 8 is step 7, the end mark of the start-up table, which the grid shows as 65536, one
        // above the largest tsEnd the document accepts.
        QCOMPARE(doc.grid().cell(1, 8), QStringLiteral("65536"));
        QCOMPARE(doc.grid().cell(2, 1), QString());
        QCOMPARE(doc.grid().cell(3, 1), QStringLiteral("255"));
        // Column 5, row 3 is the blue level of step 2 in the start-up table.
        QCOMPARE(doc.grid().cell(5, 3), QStringLiteral("255"));
        // The table is read apart from the grid; step 6's time 1530 matches the text in row 7.
        QCOMPARE(doc.table().step(6).time, 1530);
    }

    // Each field holds its value within its range and reports exactly the changes.
    void heldValues_data()
    {
        // Each row gives a field name, the value passed to its setter, the value expected back,
        // and how many change signals that setter must emit.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("reports");
        QTest::newRow("speed below") << "speed" << 1 << 2 << 1;
        QTest::newRow("speed above") << "speed" << 600 << 510 << 1;
        // Odd speeds are held as the next even value, so 11 reads back as 12; TicksToMs likewise
        // converts 100 ticks at speed 11 as 1200 ms.
        QTest::newRow("speed odd becomes the even tick length") << "speed" << 11 << 12 << 1;
        // 10 is the start speed, so setting it changes nothing and reports nothing.
        QTest::newRow("speed unchanged") << "speed" << 10 << 10 << 0;
        QTest::newRow("repeat above") << "repeat" << 300 << 255 << 1;
        // The setter clamps -4 to 0, which equals the start value, so nothing is reported; tsEnd
        // below works the same way.
        QTest::newRow("repeat below") << "repeat" << -4 << 0 << 0;
        QTest::newRow("tsEnd above") << "tsEnd" << 65536 << 65535 << 1;
        QTest::newRow("tsEnd below") << "tsEnd" << -1 << 0 << 0;
        // Count's floor is 1, which is also its start value, so 0 is clamped without a report.
        QTest::newRow("count 0") << "count" << 0 << 1 << 0;
        QTest::newRow("count above") << "count" << 40 << 37 << 1;
        // Percent starts at 100, so clamping 101 down to 100 is not a change.
        QTest::newRow("percent above") << "percent" << 101 << 100 << 0;
        QTest::newRow("percent below") << "percent" << -1 << 0 << 1;
        // A slot index of -1 is kept as given rather than clamped, and it differs from the start
        // value 0.
        QTest::newRow("slot none") << "slot" << -1 << -1 << 1;
        QTest::newRow("follow") << "follow" << 10 << 10 << 1;
    }
    void heldValues()
    {
        QFETCH(QString, field);
        QFETCH(int, set);
        QFETCH(int, held);
        QFETCH(int, reports);
        // A fresh document per row makes the start values decide whether a report is expected.
        SequenceDocument doc;
        QSignalSpy speed(&doc, &SequenceDocument::speedChanged);
        QSignalSpy repeat(&doc, &SequenceDocument::repeatChanged);
        QSignalSpy tsEnd(&doc, &SequenceDocument::tsEndChanged);
        QSignalSpy count(&doc, &SequenceDocument::countChanged);
        QSignalSpy percent(&doc, &SequenceDocument::percentChanged);
        QSignalSpy slot(&doc, &SequenceDocument::slotIndexChanged);
        QSignalSpy follow(&doc, &SequenceDocument::followIndexChanged);
        int value = 0;
        int spied = 0;
        if (field == "speed") {
            doc.setSpeed(set);
            value = doc.speed();
            spied = int(speed.size());
        } else if (field == "repeat") {
            doc.setRepeat(set);
            value = doc.repeat();
            spied = int(repeat.size());
        } else if (field == "tsEnd") {
            doc.setTsEnd(set);
            value = doc.tsEnd();
            spied = int(tsEnd.size());
        } else if (field == "count") {
            doc.setCount(set);
            value = doc.count();
            spied = int(count.size());
        } else if (field == "percent") {
            // Only channel 1 is set; the checks below confirm that channels 0 and 2 keep their
            // start value.
            doc.setPercent(1, set);
            value = doc.percent(1);
            spied = int(percent.size());
            QCOMPARE(doc.percent(0), 100);
            QCOMPARE(doc.percent(2), 100);
        } else if (field == "slot") {
            doc.setSlotIndex(set);
            value = doc.slotIndex();
            spied = int(slot.size());
        } else {
            doc.setFollowIndex(set);
            value = doc.followIndex();
            spied = int(follow.size());
        }
        QCOMPARE(value, held);
        QCOMPARE(spied, reports);
        // Setting the held value again reports nothing.
        const int before = spied;
        // Each branch sets the held value again and rereads the same spy's count through a comma
        // expression; that count must not grow.
        if (field == "speed")
            doc.setSpeed(held), spied = int(speed.size());
        else if (field == "repeat")
            doc.setRepeat(held), spied = int(repeat.size());
        else if (field == "tsEnd")
            doc.setTsEnd(held), spied = int(tsEnd.size());
        else if (field == "count")
            doc.setCount(held), spied = int(count.size());
        else if (field == "percent")
            doc.setPercent(1, held), spied = int(percent.size());
        else if (field == "slot")
            doc.setSlotIndex(held), spied = int(slot.size());
        else
            doc.setFollowIndex(held), spied = int(follow.size());
        QCOMPARE(spied, before);
    }

    // MaxSteps follows the variant; Count reads within 1..MaxSteps and keeps the value it was
    // set to, so switching back reads it again.
    void variantAndCount()
    {
        SequenceDocument doc;
        QSignalSpy variant(&doc, &SequenceDocument::variantChanged);
        QSignalSpy count(&doc, &SequenceDocument::countChanged);
        // 35 fits within MaxSteps 37, so Count takes it and reports once.
        doc.setCount(35);
        QCOMPARE(count.size(), 1);
        doc.setVariant(ModuleVariant::ATtiny45);
        QCOMPARE(variant.size(), 1);
        QCOMPARE(variant.at(0).at(0).value<ModuleVariant>(), ModuleVariant::ATtiny45);
        // ATtiny45 lowers MaxSteps to 33 and the grid to 34 rows.
        QCOMPARE(doc.maxSteps(), 33);
        QCOMPARE(doc.grid().rowCount(), 34);
        // Count now reads 33 while still keeping the stored 35; the lowered reading counts as a
        // change and is reported.
        QCOMPARE(doc.count(), 33);
        QCOMPARE(count.size(), 2);
        // ATtiny45MS has the same limit of 33, so Count's reading stays the same and countChanged
        // is not emitted, although variantChanged is.
        doc.setVariant(ModuleVariant::ATtiny45MS);
        QCOMPARE(doc.maxSteps(), 33);
        QCOMPARE(count.size(), 2);
        // With MaxSteps back at 37, Count reads the stored 35 again and reports it; by now there
        // are three variant changes.
        doc.setVariant(ModuleVariant::ATtiny85);
        QCOMPARE(doc.count(), 35);
        QCOMPARE(count.size(), 3);
        QCOMPARE(variant.size(), 3);
        // Setting the variant already in force emits nothing.
        doc.setVariant(ModuleVariant::ATtiny85);
        QCOMPARE(variant.size(), 3);
        // Rows beyond MaxSteps keep their texts while hidden.
        editGrid(doc, [&](SequenceGridModel& g) { g.setCell(3, 36, QStringLiteral("77")); });
        // Row 36 is step 35, beyond the 34 rows shown under ATtiny45, so this round trip hides the
        // row and shows it again.
        doc.setVariant(ModuleVariant::ATtiny45);
        doc.setVariant(ModuleVariant::ATtiny85);
        QCOMPARE(doc.grid().cell(3, 36), QStringLiteral("77"));
        // Set while MaxSteps is 33, Count is held to 33 from then on.
        doc.setVariant(ModuleVariant::ATtiny45);
        // With MaxSteps 33, 36 is stored as 33 rather than 36, so returning to ATtiny85 reads 33.
        doc.setCount(36);
        doc.setVariant(ModuleVariant::ATtiny85);
        QCOMPARE(doc.count(), 33);
    }

    // A snapshot holds every value; restoring it brings each back and reports each change.
    void snapshotRestores()
    {
        SequenceDocument doc;
        const SequenceDocument::Snapshot start = doc.snapshot();
        // Two fresh documents give equal snapshots, so snapshots compare by value and the start
        // state does not vary between documents.
        QVERIFY(start == SequenceDocument().snapshot());

        // Every kind of value is changed below so that restore has to bring each one back.
        doc.setVariant(ModuleVariant::ATtiny45MS);
        editGrid(doc, [&](SequenceGridModel& g) { g.setCell(1, 3, QStringLiteral("abc")); });
        editGrid(doc, [&](SequenceGridModel& g) { g.setCell(2, 5, QStringLiteral("0:01.000")); });
        // Row 37 (step 36) lies beyond MaxSteps 33 of ATtiny45MS, yet its text is stored and lands
        // in the snapshot.
        editGrid(doc, [&](SequenceGridModel& g) { g.setCell(5, 37, QStringLiteral("9")); });
        // Grid and table are edited separately: the text "abc" in row 3 and time 600 in step 2 are
        // both kept, one in cells and the other in table.
        editTable(doc, [&](SequenceTable& t) { t.setStep(2, {600, 1, 2, 3}); });
        doc.setCount(20);
        doc.setTsEnd(700);
        doc.setSpeed(12);
        doc.setRepeat(3);
        doc.setSlotIndex(4);
        doc.setFollowIndex(-1);
        doc.setPercent(0, 10);
        doc.setPercent(2, 30);
        doc.setCheckedCount(0);
        doc.setCheckCaption(QStringLiteral("Prüfen / Übernehmen  (Sequenzdauer = 0:07.000)"));
        const SequenceDocument::Snapshot changed = doc.snapshot();
        QVERIFY(!(changed == start));
        QCOMPARE(changed.sequence.variant, ModuleVariant::ATtiny45MS);
        // Snapshot cells are indexed [step][column − 1], so grid cell (1, 3) is cells[2][0] and
        // cell (5, 37) is cells[36][4].
        QCOMPARE(changed.sequence.cells[2][0], QStringLiteral("abc"));
        QCOMPARE(changed.sequence.cells[4][1], QStringLiteral("0:01.000"));
        QCOMPARE(changed.sequence.cells[36][4], QStringLiteral("9"));
        QCOMPARE(changed.sequence.table.step(2).time, 600);
        QCOMPARE(changed.sequence.count, 20);
        // Channel 1 was never set and still holds 100.
        QCOMPARE(changed.upload.percent[1], 100);

        // The spies are attached only after the changes, so they count just the signals sent by
        // restore.
        QSignalSpy variant(&doc, &SequenceDocument::variantChanged);
        QSignalSpy cells(&doc.grid(), &SequenceGridModel::dataChanged);
        QSignalSpy table(&doc, &SequenceDocument::tableChanged);
        QSignalSpy count(&doc, &SequenceDocument::countChanged);
        QSignalSpy tsEnd(&doc, &SequenceDocument::tsEndChanged);
        QSignalSpy speed(&doc, &SequenceDocument::speedChanged);
        QSignalSpy repeat(&doc, &SequenceDocument::repeatChanged);
        QSignalSpy slot(&doc, &SequenceDocument::slotIndexChanged);
        QSignalSpy follow(&doc, &SequenceDocument::followIndexChanged);
        QSignalSpy percent(&doc, &SequenceDocument::percentChanged);
        QSignalSpy caption(&doc, &SequenceDocument::checkCaptionChanged);
        doc.restore(start);
        QVERIFY(doc.snapshot() == start);
        QCOMPARE(doc.maxSteps(), 37);
        // The grid returns to its start-up texts, including the step 36 blue cell that was hidden
        // while the variant was ATtiny45MS.
        QCOMPARE(doc.grid().cell(1, 3), QStringLiteral("510"));
        QCOMPARE(doc.grid().cell(5, 37), QStringLiteral("0"));
        // Each changed value reports once; percent reports twice because channels 0 and 2 changed
        // while channel 1 did not.
        QCOMPARE(variant.size(), 1);
        QCOMPARE(table.size(), 1);
        QCOMPARE(count.size(), 1);
        QCOMPARE(tsEnd.size(), 1);
        QCOMPARE(speed.size(), 1);
        QCOMPARE(repeat.size(), 1);
        QCOMPARE(slot.size(), 1);
        QCOMPARE(follow.size(), 1);
        QCOMPARE(percent.size(), 2);
        QCOMPARE(caption.size(), 1);
        // Two visible cells changed back (row 37 is shown again only after the variant).
        QVERIFY(cells.size() >= 2);

        // Restoring the state it holds changes nothing and reports nothing.
        doc.restore(start);
        QCOMPARE(variant.size(), 1);
        QCOMPARE(table.size(), 1);
        QCOMPARE(speed.size(), 1);
        QCOMPARE(caption.size(), 1);

        // Restoring the changed snapshot brings back Count 20 as stored, even though the variant
        // limits it to 33.
        doc.restore(changed);
        QVERIFY(doc.snapshot() == changed);
        QCOMPARE(doc.count(), 20);
    }
};

TINTARO_REGISTER_TEST(TestSequenceDocument);

// The playback position: reports its changes, and a step runs 0..PlaybackEnd and wraps.
class TestPlaybackModel : public QObject {
    Q_OBJECT
private slots:
    void stepsAndWraps()
    {
        // Position and end are unsigned tick counts and both start at 0.
        PlaybackModel p;
        QSignalSpy moved(&p, &PlaybackModel::positionChanged);
        QCOMPARE(p.position(), 0u);
        QCOMPARE(p.end(), 0u);
        // With PlaybackEnd 0 the position stays at 0.
        p.advance();
        QCOMPARE(p.position(), 0u);
        QCOMPARE(moved.size(), 0);
        // setEnd sends no positionChanged: the four reports counted below are setPosition(1529)
        // plus three advances.
        p.setEnd(1530);
        p.setPosition(1529);
        // The position may equal the end, so 1529 steps to 1530; the next advance wraps to 0 and
        // the one after that to 1.
        p.advance();
        QCOMPARE(p.position(), 1530u);
        p.advance();
        QCOMPARE(p.position(), 0u);
        p.advance();
        QCOMPARE(p.position(), 1u);
        QCOMPARE(moved.size(), 4);
        QCOMPARE(moved.last().at(0).value<std::uint32_t>(), 1u);
        // Setting the position it already holds sends no report.
        p.setPosition(1);
        QCOMPARE(moved.size(), 4);
        // A position beyond the end (the end lowered before the track bar clamps) wraps.
        p.setPosition(2000);
        // From beyond the end, advance wraps to 0 rather than going on to 2001.
        p.advance();
        QCOMPARE(p.position(), 0u);
    }
};

TINTARO_REGISTER_TEST(TestPlaybackModel);
#include "test_sequence_document.moc"
