// The time input dialog "Zeit": layout, ranges, modal results and keys. The dialog is
// opened window-modally with open() (which does not block) or, for editTime(), closed by
// a queued button press, so no test waits on it.
#include "editor/TimeDialog.h"
#include "tests/support/FindControl.h"
#include "tests/support/TestRegistry.h"
#include "widgets/SpinEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {
// Finds a spin edit of the dialog by its object name; the tests reach every control through these
// names, and layout() checks them.
TCSpinEdit* spinEdit(const TForm2& dialog, const char* name)
{
    return findControl<TCSpinEdit>(dialog, name);
}
QPushButton* button(const TForm2& dialog, const char* name)
{
    return findControl<QPushButton>(dialog, name);
}
// Reads the three spin edits in the order minutes, seconds, milliseconds, the same order as the
// ClockTime initialisers below, so {0, 75, 650} means 0 min, 75 s, 650 ms.
ClockTime shownTime(const TForm2& dialog)
{
    return {spinEdit(dialog, "CSE_Min")->value(), spinEdit(dialog, "CSE_Sek")->value(),
            spinEdit(dialog, "CSE_MiliSek")->value()};
}
} // namespace

// Each slot ending in _data supplies rows to the slot of the same name without the suffix, and
// QTest runs that slot once per row.
class TestGridTimeDialog : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void tabOrder();
    void spinEditsHoldTheirRanges_data();
    void spinEditsHoldTheirRanges();
    void buttonsEscapeAndCloseBox_data();
    void buttonsEscapeAndCloseBox();
    void enterDoesNotClose();
    void editTimePresetsShowsAndReadsBack();
    void editTimeCancelledLeavesTheTime();
    void centredOnTheMainWindow();
};

void TestGridTimeDialog::layout()
{
    // The dialog is built with a parent but never shown here, so only its construction is checked
    // and isVisible() must still be false.
    QWidget owner;
    TForm2 dialog(&owner);
    QCOMPARE(dialog.objectName(), QStringLiteral("Form2"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zeit"));
    // Size, minimum and maximum are all 199x97, so the dialog cannot be resized.
    QCOMPARE(dialog.size(), QSize(199, 97));
    QCOMPARE(dialog.minimumSize(), QSize(199, 97));
    QCOMPARE(dialog.maximumSize(), QSize(199, 97));
    // Of the title bar buttons, only the close box may be offered.
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pointSize(), 8);
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.isVisible());

    // Each label's object name, text and position inside the dialog.
    const struct {
        const char* name;
        QString text;
        QPoint pos;
    } labels[] = {{"Label1", QStringLiteral("Min:"), {8, 8}},
                  {"Label2", QStringLiteral("Sek:"), {72, 8}},
                  {"Label3", QStringLiteral("ms:"), {136, 8}}};
    for (const auto& l : labels) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(l.name));
        QVERIFY(label);
        QCOMPARE(label->text(), l.text);
        QCOMPARE(label->pos(), l.pos);
    }
    // The spin edits sit below the labels at the same x (8, 72, 136). Each is 56 wide, leaving 8
    // pixels between neighbours.
    QCOMPARE(spinEdit(dialog, "CSE_Min")->geometry(), QRect(8, 24, 56, 25));
    QCOMPARE(spinEdit(dialog, "CSE_Sek")->geometry(), QRect(72, 24, 56, 25));
    QCOMPARE(spinEdit(dialog, "CSE_MiliSek")->geometry(), QRect(136, 24, 56, 25));
    QCOMPARE(button(dialog, "BB_Uebernehmen")->geometry(), QRect(96, 64, 97, 25));
    QCOMPARE(button(dialog, "BB_Abbruch")->geometry(), QRect(8, 64, 73, 25));
    QCOMPARE(button(dialog, "BB_Uebernehmen")->text(), QStringLiteral("Übernehmen"));
    QCOMPARE(button(dialog, "BB_Abbruch")->text(), QStringLiteral("Abbruch"));
    QVERIFY(!button(dialog, "BB_Uebernehmen")->icon().isNull());
    QVERIFY(!button(dialog, "BB_Abbruch")->icon().isNull());
    // Neither button is default or autoDefault, so Return has no button to press;
    // enterDoesNotClose depends on this.
    for (QPushButton* b : {button(dialog, "BB_Uebernehmen"), button(dialog, "BB_Abbruch")}) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    QCOMPARE(spinEdit(dialog, "CSE_Min")->objectName(), QStringLiteral("CSE_Min"));
    QCOMPARE(spinEdit(dialog, "CSE_Sek")->objectName(), QStringLiteral("CSE_Sek"));
    QCOMPARE(spinEdit(dialog, "CSE_MiliSek")->objectName(), QStringLiteral("CSE_MiliSek"));
    QCOMPARE(button(dialog, "BB_Uebernehmen")->objectName(), QStringLiteral("BB_Uebernehmen"));
    QCOMPARE(button(dialog, "BB_Abbruch")->objectName(), QStringLiteral("BB_Abbruch"));
}

void TestGridTimeDialog::tabOrder()
{
    TForm2 dialog;
    QWidget* expected[] = {spinEdit(dialog, "CSE_Min"), spinEdit(dialog, "CSE_Sek"), spinEdit(dialog, "CSE_MiliSek"),
                           button(dialog, "BB_Uebernehmen"), button(dialog, "BB_Abbruch")};
    // The order in which the five controls appear in the focus chain from CSE_Min on.
    QWidget* first = spinEdit(dialog, "CSE_Min");
    QList<QWidget*> order{first};
    // The chain is circular, so the loop ends when it comes back to CSE_Min. Widgets outside the
    // expected five are skipped, and each control is counted only at its first appearance.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
        if (std::find(std::begin(expected), std::end(expected), w) != std::end(expected) && !order.contains(w))
            order << w;
    QCOMPARE(order, QList<QWidget*>(std::begin(expected), std::end(expected)));
}

void TestGridTimeDialog::spinEditsHoldTheirRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("held");
    // Each row gives a value to set and the value the spin edit must hold afterwards. For example,
    // 75 seconds is held as 59, -1 as 0, 12000 minutes as 9999 and 1500 ms as 999.
    QTest::newRow("75 seconds") << "CSE_Sek" << 75 << 59;
    QTest::newRow("59 seconds") << "CSE_Sek" << 59 << 59;
    QTest::newRow("negative seconds") << "CSE_Sek" << -1 << 0;
    QTest::newRow("longest minutes") << "CSE_Min" << 9999 << 9999;
    QTest::newRow("too many minutes") << "CSE_Min" << 12000 << 9999;
    QTest::newRow("1500 ms") << "CSE_MiliSek" << 1500 << 999;
    QTest::newRow("650 ms") << "CSE_MiliSek" << 650 << 650;
}

void TestGridTimeDialog::spinEditsHoldTheirRanges()
{
    QFETCH(QString, name);
    QFETCH(int, set);
    QFETCH(int, held);
    TForm2 dialog;
    auto* spin = dialog.findChild<TCSpinEdit*>(name);
    QVERIFY(spin);
    spin->setValue(set);
    QCOMPARE(spin->value(), held);
    // Every spin edit, whatever its maximum, starts its range at 0.
    QCOMPARE(spin->minimum(), 0);
}

void TestGridTimeDialog::buttonsEscapeAndCloseBox_data()
{
    // how selects the way of closing: 0 presses Übernehmen, 1 Abbruch, 2 Escape, 3 the close box.
    // Only Übernehmen gives result 1; every other way gives 2.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Übernehmen") << 0 << 1;
    QTest::newRow("Abbruch") << 1 << 2;
    QTest::newRow("Escape") << 2 << 2;
    QTest::newRow("close box") << 3 << 2;
}

void TestGridTimeDialog::buttonsEscapeAndCloseBox()
{
    QFETCH(int, how);
    TForm2 dialog;
    // -1 means finished was never emitted.
    int finished = -1;
    connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    switch (how) {
    case 0:
        QTest::mouseClick(button(dialog, "BB_Uebernehmen"), Qt::LeftButton);
        break;
    case 1:
        QTest::mouseClick(button(dialog, "BB_Abbruch"), Qt::LeftButton);
        break;
    case 2:
        // Escape goes to the focused spin edit, not to the dialog, so it must still cancel from
        // inside a control.
        QTest::keyClick(spinEdit(dialog, "CSE_Sek"), Qt::Key_Escape);
        break;
    default:
        // close() stands in for the close box and must give the same result as Abbruch.
        dialog.close();
        break;
    }
    QFETCH(int, result);
    QCOMPARE(finished, result);
    // The result must stay readable from the dialog after it has been hidden, and must agree with
    // what finished reported.
    QCOMPARE(dialog.result(), result);
    QVERIFY(!dialog.isVisible());
}

void TestGridTimeDialog::enterDoesNotClose()
{
    TForm2 dialog;
    int finished = -1;
    connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Return and keypad Enter are each sent to both spin edits, both buttons and the dialog
    // itself. None of them may finish it, so finished stays -1.
    for (QWidget* w : std::initializer_list<QWidget*>{spinEdit(dialog, "CSE_Min"), spinEdit(dialog, "CSE_MiliSek"),
                                                      button(dialog, "BB_Uebernehmen"), button(dialog, "BB_Abbruch"),
                                                      &dialog}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished, -1);
    dialog.close();
}

void TestGridTimeDialog::editTimePresetsShowsAndReadsBack()
{
    TForm2 dialog;
    // The preset's 75 seconds is above the range, so the seconds edit clamps it and shows 59.
    ClockTime time{0, 75, 650};
    ClockTime shown{-1, -1, -1};
    bool wasVisible = false;
    // A zero timer fires only once editTime() has shown the dialog and runs its event loop. It
    // changes minutes and milliseconds, then presses Übernehmen to end the loop.
    QTimer::singleShot(0, &dialog, [&] {
        wasVisible = dialog.isVisible();
        shown = shownTime(dialog);
        spinEdit(dialog, "CSE_Min")->setValue(10);
        spinEdit(dialog, "CSE_MiliSek")->setValue(359);
        QTest::mouseClick(button(dialog, "BB_Uebernehmen"), Qt::LeftButton);
    });
    // On result 1 the edited values are written back into time. The clamped seconds come back as
    // well: {0, 75, 650} becomes {10, 59, 359}.
    QCOMPARE(dialog.editTime(time), 1);
    QVERIFY(wasVisible);
    QCOMPARE(shown.minutes, 0);
    QCOMPARE(shown.seconds, 59);
    QCOMPARE(shown.milliseconds, 650);
    QCOMPARE(time.minutes, 10);
    QCOMPARE(time.seconds, 59);
    QCOMPARE(time.milliseconds, 359);
    QVERIFY(!dialog.isVisible());

    // Reused: the next entry starts from the caller's preset again.
    ClockTime next{1, 2, 3};
    // The second run must show the new preset {1, 2, 3}, not the {10, 59, 359} left in the
    // controls by the first run.
    QTimer::singleShot(0, &dialog, [&] {
        shown = shownTime(dialog);
        QTest::mouseClick(button(dialog, "BB_Uebernehmen"), Qt::LeftButton);
    });
    QCOMPARE(dialog.editTime(next), 1);
    QCOMPARE(shown.minutes, 1);
    QCOMPARE(shown.seconds, 2);
    QCOMPARE(shown.milliseconds, 3);
}

void TestGridTimeDialog::editTimeCancelledLeavesTheTime()
{
    TForm2 dialog;
    ClockTime time{3, 4, 5};
    // The seconds are changed to 30 before Escape. Since the result is 2, time must keep {3, 4, 5}
    // and ignore what the controls hold.
    QTimer::singleShot(0, &dialog, [&] {
        spinEdit(dialog, "CSE_Sek")->setValue(30);
        QTest::keyClick(spinEdit(dialog, "CSE_Sek"), Qt::Key_Escape);
    });
    QCOMPARE(dialog.editTime(time), 2);
    QCOMPARE(time.minutes, 3);
    QCOMPARE(time.seconds, 4);
    QCOMPARE(time.milliseconds, 5);
}

void TestGridTimeDialog::centredOnTheMainWindow()
{
    QWidget owner;
    // An owner at a known position and size, shown, so that its frame geometry is real when the
    // dialog is centred on it.
    owner.setGeometry(100, 80, 1076, 777);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TForm2 dialog(&owner);
    ClockTime time;
    QPoint centre;
    // The dialog's frame centre can be read only here, while editTime() keeps it on screen.
    QTimer::singleShot(0, &dialog, [&] {
        centre = dialog.frameGeometry().center();
        QTest::mouseClick(button(dialog, "BB_Abbruch"), Qt::LeftButton);
    });
    QCOMPARE(dialog.editTime(time), 2);
    // Allows one pixel of difference over both axes together, for the rounding when an odd width
    // or height is halved.
    QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(owner.frameGeometry().center().x()).arg(owner.frameGeometry().center().y())));
}

TINTARO_REGISTER_TEST(TestGridTimeDialog);
#include "test_grid_timedialog.moc"
