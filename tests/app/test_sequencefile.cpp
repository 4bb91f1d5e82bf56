/*
 * Tests loading and saving RGB sequence files through the main window's menu commands. Each Rig is
 * a FormRig with its own temporary directory; a test queues answers for the prompts (file dialog,
 * question box) and then triggers "RGBSequenzladen1" or "RGBSequenzspeichernunter1". Afterwards it
 * reads back grid cells, spin edits, the variant and the recorded messages. The helpers build file
 * text as a [Header] section followed by a [Sequenz] section of TS/R/G/B lines per step, all with
 * CRLF line ends, so saved bytes can be compared exactly. Grid row r holds step r-1, so row 2 is
 * step 1.
 */
#include "app/SideColumn.h"
#include "app/VariantProfiles.h"
#include "sequence/SequenceGridModel.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One step as the file writes it. The fields are qint64 so a test can put in values the grid would
// reject, such as level 300 or time 65536.
struct Step {
    qint64 ts, r, g, b;
};

// The start-up colour circle followed by 29 empty steps, as saving writes it.
QList<Step> startSteps()
{
    // Eight filled steps, at times 0 to 1530 in steps of 255, then one at 65536; saveStartSequence
    // expects these together with Count=7 and TS_End=1530 in the header.
    QList<Step> steps = {{0, 255, 255, 0},     {255, 0, 255, 0},    {510, 0, 255, 255}, {765, 0, 0, 255},
                         {1020, 255, 0, 255}, {1275, 255, 0, 0},   {1530, 255, 255, 0}, {65536, 0, 0, 0}};
    // Pads to 37 steps, the step count of the ATtiny85 grid (38 rows with row 0); saving writes
    // all 37 even in a variant with fewer steps.
    while (steps.size() < 37)
        steps.append({0, 0, 0, 0});
    return steps;
}

// Times 0, 10, 20, ... for all 37 steps, levels from the step index.
QList<Step> risingSteps()
{
    QList<Step> steps;
    // Step i gets time 10*i and levels i, 2i, 3i; for example step 32 has time 320 and blue 96,
    // and step 36 has time 360 and green 72, as the tests read them back in rows 33 and 37.
    for (int i = 0; i < 37; ++i)
        steps.append({10 * i, i, 2 * i, 3 * i});
    return steps;
}

// Four CRLF lines per step, keyed by the step index from 0; step 1 of startSteps gives
// "TS1=255\r\nR1=0\r\nG1=255\r\nB1=0\r\n".
QByteArray stepLines(const QList<Step>& steps)
{
    QByteArray text;
    for (int i = 0; i < steps.size(); ++i)
        text += QStringLiteral("TS%1=%2\r\nR%1=%3\r\nG%1=%4\r\nB%1=%5\r\n")
                    .arg(i)
                    .arg(steps[i].ts)
                    .arg(steps[i].r)
                    .arg(steps[i].g)
                    .arg(steps[i].b)
                    .toLatin1();
    return text;
}

// headerLines goes in verbatim, each line already ending in CRLF; an empty array gives a header
// with no keys, which the "missing" data rows use.
QByteArray fileText(const QByteArray& headerLines, const QList<Step>& steps)
{
    return "[Header]\r\n" + headerLines + "[Sequenz]\r\n" + stepLines(steps);
}

// A failed open returns a marker instead of an empty array, so it can never match expected file
// content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// True only when the open succeeded and every byte was written; WriteOnly truncates an existing
// file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Every test builds its own Rig, so window state and files never carry over from one test to the
// next.
struct Rig : FormRig {
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    const SequenceGridModel& grid() { return state->document.grid(); }
    // The grid as its view writes it: a typed cell is an edit of the document.
    QAbstractItemModel& model() { return *state->document.gridItemModel(); }
    TCSpinEdit* spin(const char* name) const { return find<TCSpinEdit>(name); }

    // Loads `content` as the file `name` through the menu command.
    void load(const QByteArray& content, const QString& name = QStringLiteral("in.rgb"))
    {
        // The file is written before the open answer is queued, so the dialog answer names a file
        // that exists.
        QVERIFY(writeFile(path(name), content));
        loadPath(path(name));
    }
    void loadPath(const QString& p)
    {
        // Loading over changes the test made asks first: the test means to discard them.
        if (form->isWindowModified())
            prompts.questionAnswers << 1;   // "Verwerfen"
        // The queued path stands for the user's choice in the open dialog; with no answer queued,
        // the dialog counts as cancelled.
        prompts.openAnswers << p;
        find<QAction>("RGBSequenzladen1")->trigger();
    }
    QByteArray save(const QString& name = QStringLiteral("out.rgb"))
    {
        // save queues the path as the Save As answer and returns the written bytes, or the marker
        // if the file cannot be read.
        prompts.saveAnswers << path(name);
        find<QAction>("RGBSequenzspeichernunter1")->trigger();
        return readAll(path(name));
    }
    // Columns 1 to 5 of all 37 step rows.
    QStringList cells() const
    {
        // 37 rows times 5 columns gives 185 strings, rows before columns. Rows hidden by a smaller
        // variant are included, so a comparison also catches changes outside the visible steps.
        QStringList list;
        for (int row = 1; row <= 37; ++row)
            for (int col = 1; col <= 5; ++col)
                list << state->document.grid().cell(col, row);
        return list;
    }
    ModuleVariant variant() const { return state->document.variant(); }
};

QString caption(const QString& fileName)
{
    // The expected title after a successful load or save: TitleText, three spaces and the bare
    // file name in brackets, e.g. "   [start.rgb]".
    return TForm1::TitleText + QStringLiteral("   [") + fileName + QStringLiteral("]");
}

} // namespace

// Registers ModuleVariant as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(ModuleVariant)

class TestSequenceFile : public QObject {
    Q_OBJECT
private slots:
    void dialogRequests();
    void cancelChangesNothing();
    void saveStartSequence();
    void roundTrip();
    void modul_data();
    void modul();
    void modulZeroWhileSelectedChangesNothing();
    void speed_data();
    void speed();
    void headerValues();
    void levelAbove255();
    void hexadecimalTime();
    void fileWithoutSteps();
    void saveIn33StepVariantHoldsHiddenRows();
    void load33StepFileReadsOnly33Steps();
    void load85FileWhile45Selected();
    void saveWritesTheGrid();
    void saveKeepsOtherSections();
    void saveFailure_data();
    void saveFailure();
    void loadFailure_data();
    void loadFailure();
    void loadRefusesWhatIsNoSequence_data();
    void loadRefusesWhatIsNoSequence();
};

// Both dialogs get empty answers and so cancel; only the recorded requests are checked, and the
// open dialog must require an existing file while Save As must not.
void TestSequenceFile::dialogRequests()
{
    Rig r;
    r.prompts.openAnswers << QString();
    r.find<QAction>("RGBSequenzladen1")->trigger();
    r.prompts.saveAnswers << QString();
    r.find<QAction>("RGBSequenzspeichernunter1")->trigger();
    QCOMPARE(r.prompts.fileRequests.size(), 2);
    const QStringList filters{QStringLiteral("RGB-Sequenz (*.rgb)"), QStringLiteral("Alle Dateien (*.*)")};
    const FileDialogRequest& open = r.prompts.fileRequests[0];
    QCOMPARE(open.title, QStringLiteral("RGB-Sequenz laden"));
    QCOMPARE(open.filters, filters);
    QCOMPARE(open.defaultSuffix, QStringLiteral("rgb"));
    QVERIFY(open.mustExist);
    const FileDialogRequest& save = r.prompts.fileRequests[1];
    QCOMPARE(save.title, QStringLiteral("RGB-Sequenz speichern unter ..."));
    QCOMPARE(save.filters, filters);
    QCOMPARE(save.defaultSuffix, QStringLiteral("rgb"));
    QVERIFY(!save.mustExist);
}

// After the variant switch, the load asks first; the queued 1 answers that question, and then the
// open dialog finds no answer and cancels. The save dialog also cancels, so there are two file
// requests, one question and nothing written to the directory.
void TestSequenceFile::cancelChangesNothing()
{
    Rig r;
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    const QStringList before = r.cells();
    const QString caption = r.form->windowTitle();
    // The switched variant is an unsaved change: the load asks first, and may go on.
    r.prompts.questionAnswers << 1;                             // "Verwerfen"
    r.find<QAction>("RGBSequenzladen1")->trigger();            // no answer: cancelled
    r.find<QAction>("RGBSequenzspeichernunter1")->trigger();
    QCOMPARE(r.prompts.questions.size(), 1);
    QCOMPARE(r.prompts.fileRequests.size(), 2);
    QCOMPARE(r.form->windowTitle(), caption);
    QCOMPARE(r.cells(), before);
    QCOMPARE(r.variant(), ModuleVariant::ATtiny45);
    // 10 is the speed the window starts with; the cancelled load must leave it in place.
    QCOMPARE(r.spin("Speed_CSpinEdit")->value(), 10);
    QVERIFY(r.prompts.errors.isEmpty());
    QVERIFY(r.prompts.exceptions.isEmpty());
    QVERIFY(QDir(r.dir.path()).isEmpty());
}

void TestSequenceFile::saveStartSequence()
{
    Rig r;
    const QByteArray saved = r.save(QStringLiteral("start.rgb"));
    // Modul=0 stands for the start variant ATtiny85. The header keys follow in the order Modul,
    // Count, Speed, TS_End, Repeat.
    QCOMPARE(saved, fileText("Modul=0\r\nCount=7\r\nSpeed=10\r\nTS_End=1530\r\nRepeat=0\r\n", startSteps()));
    QCOMPARE(r.form->windowTitle(), caption(QStringLiteral("start.rgb")));
    QVERIFY(r.prompts.exceptions.isEmpty());
    QVERIFY(r.prompts.errors.isEmpty());
}

void TestSequenceFile::roundTrip()
{
    Rig r;
    const QStringList before = r.cells();
    r.save(QStringLiteral("circle.rgb"));
    // Spoil grid and header, then load the file again.
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColTicks, 2, QStringLiteral("17")); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColClock, 2, QStringLiteral("x")); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColBlue, 30, QStringLiteral("44")); });
    r.state->document.setCount(3);
    r.state->document.setTsEnd(5);
    r.spin("CSE_PlayMode")->setValue(9);
    r.form->setWindowTitle(QStringLiteral("other"));

    r.loadPath(r.path(QStringLiteral("circle.rgb")));
    QCOMPARE(r.cells(), before);
    // The broken clock cell is derived again: 255 ticks at speed 10 give 2550 ms, shown as
    // "0:02.550".
    QCOMPARE(r.grid().cell(SequenceGridModel::ColClock, 2), QStringLiteral("0:02.550"));
    QCOMPARE(r.spin("Count_CSpinEdit")->value(), 7);
    QCOMPARE(r.spin("TSEnd_CSpinEdit")->value(), 1530);
    // Repeat=0 from the file sets CSE_PlayMode back from 9 to 0.
    QCOMPARE(r.spin("CSE_PlayMode")->value(), 0);
    QCOMPARE(r.spin("Speed_CSpinEdit")->value(), 10);
    QCOMPARE(r.state->document.table().step(6).time, 1530);
    QCOMPARE(r.form->windowTitle(), caption(QStringLiteral("circle.rgb")));
    QVERIFY(r.prompts.errors.isEmpty());
    QVERIFY(r.prompts.exceptions.isEmpty());
}

void TestSequenceFile::modul_data()
{
    // File Modul 0, 1 and 2 give ATtiny85, ATtiny45 and ATtiny45MS. Other numbers such as 7 or -1
    // give ATtiny45MS, a missing or non-numeric value gives ATtiny85, and "0x1" is read as hex 1.
    QTest::addColumn<ModuleVariant>("selected");
    QTest::addColumn<QByteArray>("modulLine");
    QTest::addColumn<ModuleVariant>("expected");
    using V = ModuleVariant;
    QTest::newRow("2 while 85") << V::ATtiny85 << QByteArray("Modul=2\r\n") << V::ATtiny45MS;
    QTest::newRow("1 while 85") << V::ATtiny85 << QByteArray("Modul=1\r\n") << V::ATtiny45;
    QTest::newRow("7") << V::ATtiny85 << QByteArray("Modul=7\r\n") << V::ATtiny45MS;
    QTest::newRow("-1") << V::ATtiny45 << QByteArray("Modul=-1\r\n") << V::ATtiny45MS;
    QTest::newRow("missing") << V::ATtiny45MS << QByteArray() << V::ATtiny85;
    QTest::newRow("not a number") << V::ATtiny45 << QByteArray("Modul=abc\r\n") << V::ATtiny85;
    QTest::newRow("0 while 45") << V::ATtiny45 << QByteArray("Modul=0\r\n") << V::ATtiny85;
    QTest::newRow("0x1") << V::ATtiny85 << QByteArray("Modul=0x1\r\n") << V::ATtiny45;
}

// The variant selected by the file applies its whole profile.
void TestSequenceFile::modul()
{
    QFETCH(ModuleVariant, selected);
    QFETCH(QByteArray, modulLine);
    QFETCH(ModuleVariant, expected);
    Rig r;
    r.form->show();
    // The brightness tab is opened before the switch, so a variant without that tab must move the
    // view to PA_Normal.
    QTest::mouseClick(r.find<QWidget>("BB_Tab_Helligkeit"), Qt::LeftButton);
    r.state->document.setVariant(selected);
    r.load(fileText(modulLine + "Speed=10\r\n", startSteps()));
    QCOMPARE(r.variant(), expected);
    const VariantProfile& p = variantProfile(expected);
    QCOMPARE(r.state->document.maxSteps(), p.maxSteps);
    // The grid holds row 0 besides one row per step.
    QCOMPARE(r.grid().rowCount(), p.maxSteps + 1);
    QCOMPARE(r.spin("Count_CSpinEdit")->maximum(), p.maxSteps);
    QCOMPARE(r.find<QComboBox>("CB_SequenzProgNummer")->count(), p.sequenceSlots);
    // The follow-up combo box lists two entries more than the program-number box.
    QCOMPARE(r.find<QComboBox>("CB_SequenzFolgeProgNummer")->count(), p.sequenceSlots + 2);
    QCOMPARE(r.find<QComboBox>("CB_MF_Pin")->count(), 2 + p.pinExtraCount);
    QCOMPARE(r.find<QWidget>("BB_Tab_Helligkeit")->isHidden(), !p.brightnessTab);
    if (!p.brightnessTab) {
        QVERIFY(r.find<QWidget>("PA_Normal")->isVisible());
        QVERIFY(!r.find<QWidget>("PA_Helligkeit")->isVisible());
    }
    QVERIFY(r.prompts.errors.isEmpty());
}

void TestSequenceFile::modulZeroWhileSelectedChangesNothing()
{
    Rig r;
    auto* pins = r.find<QComboBox>("CB_MF_Pin");
    // Modul=0 with ATtiny85 already selected must not apply the profile again, so the marker
    // survives; 7 is the profile's pin entries plus the marker.
    pins->addItem(QStringLiteral("marker"));   // a profile applied again would remove it
    r.load(fileText("Modul=0\r\n", startSteps()));
    QCOMPARE(r.variant(), ModuleVariant::ATtiny85);
    QCOMPARE(pins->itemText(pins->count() - 1), QStringLiteral("marker"));
    QCOMPARE(pins->count(), 7);
}

void TestSequenceFile::speed_data()
{
    // Rows as the tests expect them: 11 comes back as 12, a missing Speed gives 2, 600 is capped
    // at 510, and "$14" is read as hex 20.
    QTest::addColumn<QByteArray>("speedLine");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("interval");
    QTest::newRow("11") << QByteArray("Speed=11\r\n") << 12 << QStringLiteral("12.000ms");
    QTest::newRow("missing") << QByteArray() << 2 << QStringLiteral("2.000ms");
    QTest::newRow("600") << QByteArray("Speed=600\r\n") << 510 << QStringLiteral("510.000ms");
    QTest::newRow("$14") << QByteArray("Speed=$14\r\n") << 20 << QStringLiteral("20.000ms");
    QTest::newRow("10 unchanged") << QByteArray("Speed=10\r\n") << 10 << QStringLiteral("10.000ms");
}

void TestSequenceFile::speed()
{
    QFETCH(QByteArray, speedLine);
    QFETCH(int, speed);
    QFETCH(QString, interval);
    Rig r;
    r.load(fileText("Modul=0\r\n" + speedLine, startSteps()));
    QCOMPARE(r.spin("Speed_CSpinEdit")->value(), speed);
    QCOMPARE(r.find<QLabel>("LB_Intervall_real")->text(), interval);
    // The time column follows the loaded tick length.
    const qint64 ms = 255LL * speed;
    QCOMPARE(r.grid().cell(SequenceGridModel::ColClock, 2),
             QString::asprintf("%u:%02u.%03u", unsigned(ms / 60000), unsigned(ms / 1000 % 60), unsigned(ms % 1000)));
    QVERIFY(r.prompts.errors.isEmpty());
}

// Each header value goes into its control within the control's range; Count and TS_End are then
// replaced by what the check derives.
void TestSequenceFile::headerValues()
{
    Rig r;
    // Count 99 becomes 7 and TS_End 70000 becomes 1530, both derived from the steps; Repeat 300 is
    // capped at 255 and Speed 4 is kept.
    r.load(fileText("Modul=0\r\nCount=99\r\nSpeed=4\r\nTS_End=70000\r\nRepeat=300\r\n", startSteps()));
    QCOMPARE(r.spin("CSE_PlayMode")->value(), 255);
    QCOMPARE(r.spin("Speed_CSpinEdit")->value(), 4);
    QCOMPARE(r.spin("Count_CSpinEdit")->value(), 7);
    QCOMPARE(r.spin("TSEnd_CSpinEdit")->value(), 1530);

    // This file has no Modul and no Speed, so Speed falls to 2 while Repeat 12 is taken.
    r.load(fileText("Repeat=12\r\n", startSteps()));
    QCOMPARE(r.spin("CSE_PlayMode")->value(), 12);
    QCOMPARE(r.spin("Speed_CSpinEdit")->value(), 2);
}

void TestSequenceFile::levelAbove255()
{
    Rig r;
    QList<Step> steps = startSteps();
    // With red 300 in step 1, the grid keeps the text, one error names row 2, the table holds 0
    // for that step, and saving writes R1=300 again from the grid.
    steps[1].r = 300;
    r.load(fileText("Modul=0\r\nSpeed=10\r\n", steps));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColRed, 2), QStringLiteral("300"));
    QCOMPARE(r.prompts.errors,
             QStringList{QStringLiteral("Der Wert in Zeile: 2 / Spalte: Rot\nist außerhalb des Wertebereichs (0..255)")});
    QCOMPARE(r.state->document.table().step(1).red, 0);
    const QByteArray saved = r.save();
    QVERIFY(saved.contains("\r\nR1=300\r\n"));
    QCOMPARE(saved, fileText("Modul=0\r\nCount=7\r\nSpeed=10\r\nTS_End=1530\r\nRepeat=0\r\n", steps));
}

void TestSequenceFile::hexadecimalTime()
{
    Rig r;
    QByteArray text = fileText("Modul=0\r\nSpeed=10\r\n", {{0, 1, 2, 3}, {10, 0, 0, 0}, {20, 0, 0, 0}});
    // The appended keys set steps 3 and 4 in hex with 0x, 0X and $ prefixes. Step 4 at 65536 is
    // shown but not counted, so Count is 4 and TS_End 32.
    text += "TS3=0x20\r\nTS4=65536\r\nR3=0X10\r\nG3=$ff\r\n";
    r.load(text);
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 4), QStringLiteral("32"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColRed, 4), QStringLiteral("16"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColGreen, 4), QStringLiteral("255"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 5), QStringLiteral("65536"));
    QCOMPARE(r.state->document.table().step(3).time, 32);
    QCOMPARE(r.spin("Count_CSpinEdit")->value(), 4);
    QCOMPARE(r.spin("TSEnd_CSpinEdit")->value(), 32);
    QVERIFY(r.prompts.errors.isEmpty());
}

// Every missing value reads as 0; the check raises each time from row 2 on and says so.
void TestSequenceFile::fileWithoutSteps()
{
    Rig r;
    // Modul=1 selects ATtiny45 with 33 steps. Every time reads 0, so rows 2 to 33 each equal the
    // previous time; each gives one error and is raised by one, which leaves row 33 at 32.
    r.load("[Header]\r\nModul=1\r\nSpeed=10\r\n");
    QCOMPARE(r.variant(), ModuleVariant::ATtiny45);
    QCOMPARE(r.prompts.errors.size(), 32);
    QCOMPARE(r.prompts.errors.first(),
             QStringLiteral("Der Wert in Zeile: 2 / Spalte: Zeit\n ist kleiner als der vorherige Wert\n\n"
                            "Der Wert wird auf den nächsten möglichen Wert gesetzt."));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 33), QStringLiteral("32"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColRed, 33), QStringLiteral("0"));
}

void TestSequenceFile::saveIn33StepVariantHoldsHiddenRows()
{
    Rig r;
    // Rows 34 and 37 are edited while ATtiny85 still shows them; after the switch to ATtiny45,
    // saving must still write them as steps 33 and 36, together with the row 33 edit.
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColTicks, 34, QStringLiteral("4000")); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColBlue, 37, QStringLiteral("123")); });
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColRed, 33, QStringLiteral("7")); });
    QList<Step> steps = startSteps();
    steps[33].ts = 4000;
    steps[36].b = 123;
    steps[32].r = 7;
    QCOMPARE(r.save(), fileText("Modul=1\r\nCount=7\r\nSpeed=10\r\nTS_End=1530\r\nRepeat=0\r\n", steps));
}

void TestSequenceFile::load33StepFileReadsOnly33Steps()
{
    Rig r;
    QStringList hidden;
    // Rows 34 to 37 are recorded first, since the ATtiny45MS load reads only steps 0 to 32 and
    // must leave these rows untouched.
    for (int row = 34; row <= 37; ++row)
        for (int col = 1; col <= 5; ++col)
            hidden << r.grid().cell(col, row);
    r.load(fileText("Modul=2\r\nSpeed=10\r\n", risingSteps()));
    QCOMPARE(r.variant(), ModuleVariant::ATtiny45MS);
    QCOMPARE(r.grid().rowCount(), 34);
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 33), QStringLiteral("320"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColBlue, 33), QStringLiteral("96"));
    // Rows 34 to 37 keep what they held before.
    QStringList after;
    for (int row = 34; row <= 37; ++row)
        for (int col = 1; col <= 5; ++col)
            after << r.grid().cell(col, row);
    QCOMPARE(after, hidden);
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 35), QStringLiteral("0"));
    // 33 counted steps, the last at time 32*10 = 320.
    QCOMPARE(r.spin("Count_CSpinEdit")->value(), 33);
    QCOMPARE(r.spin("TSEnd_CSpinEdit")->value(), 320);
    QVERIFY(r.prompts.errors.isEmpty());
}

// The variant switches first, so all 37 steps of the file reach the grid.
void TestSequenceFile::load85FileWhile45Selected()
{
    Rig r;
    // The file's Modul=0 switches to ATtiny85 before the steps are read, so step 36 reaches row 37
    // with 360 ticks, which is 3600 ms at speed 10.
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    r.load(fileText("Modul=0\r\nSpeed=10\r\n", risingSteps()));
    QCOMPARE(r.variant(), ModuleVariant::ATtiny85);
    QCOMPARE(r.grid().rowCount(), 38);
    QCOMPARE(r.grid().cell(SequenceGridModel::ColTicks, 37), QStringLiteral("360"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColGreen, 37), QStringLiteral("72"));
    QCOMPARE(r.grid().cell(SequenceGridModel::ColClock, 37), QStringLiteral("0:03.600"));
    QCOMPARE(r.state->document.table().step(36).time, 360);
    QCOMPARE(r.spin("Count_CSpinEdit")->value(), 37);
    QVERIFY(r.prompts.errors.isEmpty());
}

// Saving writes what the grid shows, whether or not a check accepted it.
void TestSequenceFile::saveWritesTheGrid()
{
    Rig r;
    // editGrid writes cells without the range check, so step 1 in the table stays at 255 while the
    // file gets TS1=300.
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColTicks, 2, QStringLiteral("300")); });
    // The text "abc", the empty cell and the value 2147483648 are saved as 0, and the edited clock
    // cell does not appear in the file at all.
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColGreen, 3, QStringLiteral("abc")); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColRed, 4, QString()); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColClock, 5, QStringLiteral("9:99.999")); });
    editGrid(r.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColBlue, 5, QStringLiteral("2147483648")); });  // no 32-bit integer
    // The RB_ATtiny45_S radio button selects the variant saved as Modul=2.
    r.find<QRadioButton>("RB_ATtiny45_S")->setChecked(true);
    r.spin("CSE_PlayMode")->setValue(3);
    r.spin("Speed_CSpinEdit")->setValue(100);
    QCOMPARE(r.state->document.table().step(1).time, 255);
    QList<Step> steps = startSteps();
    steps[1].ts = 300;
    steps[2].g = 0;
    steps[3].r = 0;
    steps[4].b = 0;
    QCOMPARE(r.save(), fileText("Modul=2\r\nCount=7\r\nSpeed=100\r\nTS_End=1530\r\nRepeat=3\r\n", steps));
    QVERIFY(r.prompts.errors.isEmpty());
    QCOMPARE(r.state->document.table().step(1).time, 255);   // no check ran
}

void TestSequenceFile::saveKeepsOtherSections()
{
    Rig r;
    const QString p = r.path(QStringLiteral("mixed.rgb"));
    // Saving over this file keeps the comment line, the other sections and the unknown header key.
    // It replaces Modul, puts the missing header keys after the existing ones, and appends
    // [Sequenz] at the end.
    QVERIFY(writeFile(p, "; notes\r\n[Extra]\r\nfoo=bar\r\n\r\n[Header]\r\nModul=5\r\nAuthor=x\r\n\r\n[Tail]\r\nk=v\r\n"));
    const QByteArray saved = r.save(QStringLiteral("mixed.rgb"));
    QVERIFY(saved.startsWith("; notes\r\n[Extra]\r\nfoo=bar\r\n\r\n[Header]\r\nModul=0\r\nAuthor=x\r\nCount=7\r\nSpeed=10\r\n"
                             "TS_End=1530\r\nRepeat=0\r\n\r\n[Tail]\r\nk=v\r\n[Sequenz]\r\nTS0=0\r\n"));
    QVERIFY(saved.endsWith("TS36=0\r\nR36=0\r\nG36=0\r\nB36=0\r\n"));
    QVERIFY(r.prompts.exceptions.isEmpty());
}

void TestSequenceFile::saveFailure_data()
{
    QTest::addColumn<bool>("existing");
    // With existing false, "plain" is a regular file, so no file can be created beneath it.
    QTest::newRow("folder is a regular file") << false;
    QTest::newRow("write-protected file") << true;
}

// The message names the file, the old file stays as it was, the caption names it already.
void TestSequenceFile::saveFailure()
{
    QFETCH(bool, existing);
    Rig r;
    QString p;
    const QByteArray old = "[Header]\r\nModul=1\r\n";
    if (existing) {
        p = r.path(QStringLiteral("locked.rgb"));
        QVERIFY(writeFile(p, old));
        // Read-only permissions for everyone, so opening the file for writing fails.
        QVERIFY(QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(writeFile(r.path(QStringLiteral("plain")), "x"));
        p = r.path(QStringLiteral("plain/locked.rgb"));
    }
    r.prompts.saveAnswers << p;
    r.find<QAction>("RGBSequenzspeichernunter1")->trigger();
    // The exception message carries the full path, not just the file name.
    QCOMPARE(r.prompts.exceptions, QStringList{QStringLiteral("nach %1 kann nicht geschrieben werden").arg(p)});
    QCOMPARE(r.form->windowTitle(), caption(QStringLiteral("locked.rgb")));
    if (existing)
        QCOMPARE(readAll(p), old);
    else
        QCOMPARE(readAll(r.path(QStringLiteral("plain"))), QByteArray("x"));
    // Only the one original file may be in the directory: no temporary or partial file is left
    // next to it.
    QCOMPARE(QDir(r.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

void TestSequenceFile::loadFailure_data()
{
    QTest::addColumn<QString>("name");
    // A missing file and a directory must both give the same "cannot be read" message.
    QTest::newRow("missing file") << QStringLiteral("gone.rgb");
    QTest::newRow("folder") << QStringLiteral("sub");
}

// A file that cannot be read changes nothing: not the caption, the variant or the grid.
void TestSequenceFile::loadFailure()
{
    QFETCH(QString, name);
    Rig r;
    QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("sub")));
    // The switch to ATtiny45 makes the window modified, so loadPath also answers the discard
    // question before the failed read.
    r.state->document.setVariant(ModuleVariant::ATtiny45);
    const QStringList before = r.cells();
    const QString caption = r.form->windowTitle();
    const QString p = r.path(name);
    r.loadPath(p);
    QCOMPARE(r.prompts.exceptions, QStringList{QStringLiteral("Datei %1 kann nicht gelesen werden").arg(p)});
    QCOMPARE(r.form->windowTitle(), caption);
    QCOMPARE(r.cells(), before);
    QCOMPARE(r.variant(), ModuleVariant::ATtiny45);
    QVERIFY(r.prompts.errors.isEmpty());
}

void TestSequenceFile::loadRefusesWhatIsNoSequence_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("passwd") << QByteArray("root:x:0:0:root:/root:/bin/bash\n") << QStringLiteral("Datei %1 ist keine Sequenzdatei");
    // 17 header bytes plus 1 MiB of semicolons give 1048593 bytes, just over the 1048576 limit.
    QTest::newRow("too large") << QByteArray("[Header]\nModul=1\n") + QByteArray(1024 * 1024, ';')
                               << QStringLiteral("Datei %1 ist zu groß für eine Sequenzdatei (1048593 Bytes, höchstens 1048576)");
}

// A file that is no sequence file: one "Fehler" box instead of a box per row, and the grid, the
// variant and the caption stay as they were.
void TestSequenceFile::loadRefusesWhatIsNoSequence()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Rig r;
    const QStringList before = r.cells();
    const QString caption = r.form->windowTitle();
    // Whatever the content, the file is named "passwd" in the temporary directory, and the
    // message's %1 takes that path.
    r.load(content, QStringLiteral("passwd"));
    QCOMPARE(r.prompts.errors, QStringList{message.arg(r.path(QStringLiteral("passwd")))});
    QVERIFY(r.prompts.exceptions.isEmpty());
    QCOMPARE(r.cells(), before);
    QCOMPARE(r.form->windowTitle(), caption);
    // The oversized file says Modul=1, yet the variant stays ATtiny85: nothing from a refused file
    // is applied.
    QCOMPARE(r.variant(), ModuleVariant::ATtiny85);
}

TINTARO_REGISTER_TEST(TestSequenceFile);
#include "test_sequencefile.moc"
