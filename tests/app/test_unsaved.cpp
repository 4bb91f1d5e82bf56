// Unsaved work is never lost silently: the caption's modified mark, saving and loading, a
// fresh history after loading, and the question before closing, "Beenden" or loading with its
// three answers.
#include "app/SequenceFileCommands.h"
#include "app/UnsavedChanges.h"
#include "tests/app/EditWindow.h"
#include "tests/support/TestRegistry.h"

#include <QComboBox>
#include <QFile>

using namespace edittest;

class TestUnsavedChanges : public QObject {
    Q_OBJECT
private slots:
    void modifiedMarkFollowsTheSequence();
    void saveAndLoadClearTheMark();
    void loadingStartsAFreshHistory();
    void nothingIsAskedWithoutChanges();
    void questionBeforeUnsavedChangesAreLost_data();
    void questionBeforeUnsavedChangesAreLost();
    void markFollowsTheUndoStack_data();
    void markFollowsTheUndoStack();
    void undoLeavesTheUploadSettings();
};

void TestUnsavedChanges::modifiedMarkFollowsTheSequence()
{
    EditWindow w;
    const QString plain = TForm1::TitleText + QStringLiteral("   []");
    QCOMPARE(w.frameCaption(), plain);
    QLineEdit* e = w.typeInto(RedCol, 2, QStringLiteral("7"));
    QVERIFY(e);
    // Marked at the first keystroke.
    QVERIFY(w.form->isWindowModified());
    QCOMPARE(w.form->windowTitle(), plain + QStringLiteral("[*]"));
    QCOMPARE(w.frameCaption(), plain + QStringLiteral("*"));
    w.setCurrent(RedCol, 5);
    w.action("Rueckgaengig1")->trigger();
    QVERIFY(!w.form->isWindowModified());
    QCOMPARE(w.frameCaption(), plain);
    w.action("Wiederherstellen1")->trigger();
    QVERIFY(w.form->isWindowModified());
    // Changed back by hand is unchanged as well: the mark compares with the saved sequence.
    w.model().setData(w.grid().index(2, RedCol), QStringLiteral("0"));
    QVERIFY(!w.form->isWindowModified());
    // Settings that a file does not keep leave it alone.
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(3);
    w.find<QRadioButton>("RB_Relativ")->click();
    QVERIFY(!w.form->isWindowModified());
}

void TestUnsavedChanges::saveAndLoadClearTheMark()
{
    EditWindow w;
    QTemporaryDir dir;
    w.find<TCSpinEdit>("CSE_PlayMode")->setValue(5);
    QVERIFY(w.form->isWindowModified());
    w.prompts.saveAnswers << fileOf(dir, "a.rgb");
    w.action("RGBSequenzspeichernunter1")->trigger();
    QVERIFY(!w.form->isWindowModified());
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   [a.rgb]"));

    w.find<TCSpinEdit>("CSE_PlayMode")->setValue(6);
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   [a.rgb][*]"));
    w.prompts.questionAnswers << 1;   // "Verwerfen"
    w.prompts.openAnswers << fileOf(dir, "a.rgb");
    w.action("RGBSequenzladen1")->trigger();
    QCOMPARE(w.find<TCSpinEdit>("CSE_PlayMode")->value(), 5);
    QVERIFY(!w.form->isWindowModified());
    QCOMPARE(w.form->windowTitle(), TForm1::TitleText + QStringLiteral("   [a.rgb]"));
}

void TestUnsavedChanges::loadingStartsAFreshHistory()
{
    EditWindow w;
    QTemporaryDir dir;
    w.prompts.saveAnswers << fileOf(dir, "start.rgb");
    w.action("RGBSequenzspeichernunter1")->trigger();
    w.find<QAbstractButton>("BT_Blue_Down")->click();
    w.find<TCSpinEdit>("CSE_PlayMode")->setValue(9);
    QCOMPARE(w.history().steps(), 2);
    w.prompts.questionAnswers << 1;
    w.prompts.openAnswers << fileOf(dir, "start.rgb");
    w.action("RGBSequenzladen1")->trigger();
    QCOMPARE(w.history().steps(), 0);
    QVERIFY(!w.action("Rueckgaengig1")->isEnabled());
    QVERIFY(!w.action("Wiederherstellen1")->isEnabled());
}

void TestUnsavedChanges::nothingIsAskedWithoutChanges()
{
    EditWindow w;
    QTemporaryDir dir;
    w.prompts.saveAnswers << fileOf(dir, "same.rgb");
    w.action("RGBSequenzspeichernunter1")->trigger();
    w.prompts.openAnswers << fileOf(dir, "same.rgb");
    w.action("RGBSequenzladen1")->trigger();
    w.action("Beenden1")->trigger();
    QCOMPARE(w.exits, QList<int>{0});
    QVERIFY(w.form->close());
    QVERIFY(w.prompts.questions.isEmpty());
}

void TestUnsavedChanges::questionBeforeUnsavedChangesAreLost_data()
{
    QTest::addColumn<QString>("how");   // what would lose the changes
    QTest::addColumn<int>("answer");    // index into the answers, -1: box closed
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("goesOn");
    for (const char* how : {"close", "Beenden", "load"}) {
        QTest::addRow("%s: Speichern, saved", how) << how << 0 << true << true;
        QTest::addRow("%s: Speichern, save dialog cancelled", how) << how << 0 << false << false;
        QTest::addRow("%s: Verwerfen", how) << how << 1 << false << true;
        QTest::addRow("%s: Abbrechen", how) << how << 2 << false << false;
        QTest::addRow("%s: box closed", how) << how << -1 << false << false;
    }
}

void TestUnsavedChanges::questionBeforeUnsavedChangesAreLost()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, goesOn);
    EditWindow w;
    QTemporaryDir dir;
    // A file to load, written before the change (not through the window, which would then
    // name it and save there without asking).
    QVERIFY(saveRgbFile(fileOf(dir, "other.rgb"), w.find<SequenceFileCommands>("SequenceFileCommands")->collect()).ok());
    w.find<QAbstractButton>("BT_Green_Down")->click();
    QVERIFY(w.form->isWindowModified());

    w.prompts.questionAnswers << answer;
    if (saveSucceeds)
        w.prompts.saveAnswers << fileOf(dir, "saved.rgb");
    w.prompts.openAnswers << fileOf(dir, "other.rgb");
    bool closed = false;
    if (how == "close")
        closed = w.form->close();
    else if (how == "Beenden")
        w.action("Beenden1")->trigger();
    else
        w.action("RGBSequenzladen1")->trigger();

    QCOMPARE(w.prompts.questions, QStringList{QStringLiteral("Die Sequenz wurde geändert. Änderungen speichern?")});
    QCOMPARE(w.prompts.questionChoices, QList<QStringList>{QStringList({"Speichern", "Verwerfen", "Abbrechen"})});
    // "Speichern" runs the menu's save with its dialog.
    const bool saveAsked = answer == 0;
    QCOMPARE(!w.prompts.fileRequests.isEmpty() && w.prompts.fileRequests.first().title.startsWith("RGB-Sequenz speichern"),
             saveAsked);
    QCOMPARE(QFile::exists(fileOf(dir, "saved.rgb")), saveSucceeds);
    if (how == "close")
        QCOMPARE(closed, goesOn);
    else if (how == "Beenden")
        QCOMPARE(w.exits, goesOn ? QList<int>{0} : QList<int>{});
    else
        // Loaded: the file's green column replaces the rotated one.
        QCOMPARE(w.column(GreenCol, 4, 7), goesOn ? ints({0, 0, 0, 255}) : ints({255, 0, 0, 0}));
    if (!goesOn)
        QVERIFY(w.form->isWindowModified());
    if (saveSucceeds)
        QVERIFY(!w.form->isWindowModified());
}

void TestUnsavedChanges::markFollowsTheUndoStack_data()
{
    // e: an edit (a rotation), s: a save, u: undo, r: redo.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<bool>("modified");
    QTest::addRow("edit, undo") << "eu" << false;
    QTest::addRow("save, edit, undo") << "seu" << false;
    QTest::addRow("edit, save, undo") << "esu" << true;
    QTest::addRow("edit, save, undo, redo") << "esur" << false;
    QTest::addRow("edit, edit, save, undo, undo") << "eesuu" << true;
    QTest::addRow("edit, save, edit, undo") << "eseu" << false;
}

// The modified mark is the undo stack's clean state: a save marks where the stack stands, and
// undo or redo back to that point is unmodified, elsewhere modified.
void TestUnsavedChanges::markFollowsTheUndoStack()
{
    QFETCH(QString, actions);
    QFETCH(bool, modified);
    EditWindow w;
    QTemporaryDir dir;
    int edits = 0;
    for (const QChar a : actions) {
        if (a == u'e') {
            // Alternating columns: no rotation takes another back.
            w.find<QAbstractButton>(++edits % 2 ? "BT_Blue_Down" : "BT_Red_Down")->click();
            QVERIFY(w.form->isWindowModified());
        } else if (a == u's') {
            w.prompts.saveAnswers << fileOf(dir, "a.rgb");
            w.action("RGBSequenzspeichernunter1")->trigger();
            QVERIFY(!w.form->isWindowModified());
        } else if (a == u'u') {
            QVERIFY(w.action("Rueckgaengig1")->isEnabled());
            w.action("Rueckgaengig1")->trigger();
        } else {
            QVERIFY(w.action("Wiederherstellen1")->isEnabled());
            w.action("Wiederherstellen1")->trigger();
        }
    }
    QCOMPARE(w.form->isWindowModified(), modified);
    QCOMPARE(w.form->windowTitle().endsWith(QStringLiteral("[*]")), modified);
}

// Undo brings the sequence back and nothing else: the slot, the follow-up and the percentages
// keep what the user set after the edit, and the clock column stays in the display mode chosen.
void TestUnsavedChanges::undoLeavesTheUploadSettings()
{
    EditWindow w;
    const QStringList blueBefore = w.column(BlueCol, 1, 8);
    w.find<QAbstractButton>("BT_Blue_Down")->click();
    QVERIFY(w.column(BlueCol, 1, 8) != blueBefore);
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(4);
    w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(2);
    w.find<TCSpinEdit>("Red_Pro_CSpinEdit")->setValue(40);
    w.find<TCSpinEdit>("Blue_Pro_CSpinEdit")->setValue(7);
    w.find<QRadioButton>("RB_Relativ")->click();
    const QStringList clock = w.column(Clock, 1, 8);

    w.action("Rueckgaengig1")->trigger();
    QCOMPARE(w.column(BlueCol, 1, 8), blueBefore);
    QCOMPARE(w.find<QComboBox>("CB_SequenzProgNummer")->currentIndex(), 4);
    QCOMPARE(w.find<QComboBox>("CB_SequenzFolgeProgNummer")->currentIndex(), 2);
    QCOMPARE(w.find<TCSpinEdit>("Red_Pro_CSpinEdit")->value(), 40);
    QCOMPARE(w.find<TCSpinEdit>("Green_Pro_CSpinEdit")->value(), 100);
    QCOMPARE(w.find<TCSpinEdit>("Blue_Pro_CSpinEdit")->value(), 7);
    QCOMPARE(w.state->document.slotIndex(), 4);
    QCOMPARE(w.state->document.followIndex(), 2);
    QCOMPARE(w.state->document.percent(0), 40);
    QCOMPARE(w.column(Clock, 1, 8), clock);
    QVERIFY(!w.form->isWindowModified());

    // Redo as well.
    w.action("Wiederherstellen1")->trigger();
    QVERIFY(w.column(BlueCol, 1, 8) != blueBefore);
    QCOMPARE(w.state->document.slotIndex(), 4);
    QCOMPARE(w.state->document.percent(2), 7);
}

TINTARO_REGISTER_TEST(TestUnsavedChanges);
#include "test_unsaved.moc"
