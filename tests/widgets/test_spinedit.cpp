/*
 * Tests TCSpinEdit, a QSpinBox subclass built from a minimum, a maximum and a start value. Typing
 * goes into its child QLineEdit through QTest key events, and value() and valueChanged are checked
 * while the field keeps the focus. The cases keep apart what the field shows and what value()
 * reads: reading clamps into the current range at every keystroke, while held text outside a new
 * range stays shown until focus leaves or a value is set.
 */
#include "tests/support/TestRegistry.h"
#include "widgets/SpinEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The held value follows what the field shows at every keystroke, so a button that
// reads it (without taking the focus) never sees an older value.
class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    void typedTextIsHeldClamped_data();
    void typedTextIsHeldClamped();
    void lettersAreRejected();
    void leavingTheFieldShowsTheHeldValue();
    void settingClamps();
    void rangeChangeKeepsTheHeldText_data();
    void rangeChangeKeepsTheHeldText();
};

void TestSpinEdit::typedTextIsHeldClamped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("held");
    QTest::newRow("within") << "17" << 17;
    QTest::newRow("above the maximum") << "40" << 31;
    // A 24-digit number is beyond any 64-bit integer yet still reads as the maximum, 31.
    QTest::newRow("far above, beyond 64 bits") << "123456789012345678901234" << 31;
    QTest::newRow("below the minimum") << "1" << 2;
    // An emptied field reads as the minimum, 2.
    QTest::newRow("emptied") << "" << 2;
}

void TestSpinEdit::typedTextIsHeldClamped()
{
    QFETCH(QString, typed);
    QFETCH(int, held);
    TCSpinEdit spin(2, 31, 10);
    // Shown and focused, so the key events reach the line edit.
    spin.show();
    spin.setFocus();
    QSignalSpy changed(&spin, &QSpinBox::valueChanged);
    QLineEdit* edit = spin.findChild<QLineEdit*>();
    edit->selectAll();
    // The empty row is typed as one Backspace over the selected "10".
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, typed);
    QCOMPARE(spin.value(), held);
    // valueChanged was emitted while typing, before the field lost the focus.
    QVERIFY(!changed.isEmpty());
}

void TestSpinEdit::lettersAreRejected()
{
    TCSpinEdit spin(0, 255, 7);
    spin.show();
    QLineEdit* edit = spin.findChild<QLineEdit*>();
    edit->selectAll();
    // Neither character is accepted, so the selected "7" stays as it was.
    QTest::keyClicks(edit, QStringLiteral("x-"));
    QCOMPARE(edit->text(), QStringLiteral("7"));
    QCOMPARE(spin.value(), 7);
}

void TestSpinEdit::leavingTheFieldShowsTheHeldValue()
{
    QWidget window;
    auto* spin = new TCSpinEdit(0, 31, 0, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // Waiting for the window to be active lets the later focus change take effect.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("40"));
    QCOMPARE(spin->value(), 31);
    // Moving the focus away rewrites the typed "40" as the held, clamped 31.
    other->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("31"));
}

void TestSpinEdit::settingClamps()
{
    TCSpinEdit spin(5, 1000, 100);
    spin.setValue(4);
    QCOMPARE(spin.value(), 5);
    spin.setValue(5000);
    QCOMPARE(spin.value(), 1000);
}

// The field holds its text; a new range only changes what reading it gives.
void TestSpinEdit::rangeChangeKeepsTheHeldText_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("readInRange");
    // Held 37 under a maximum lowered to 33 reads 33 but still shows "37".
    QTest::newRow("maximum lowered below it") << 37 << 1 << 33 << 33;
    QTest::newRow("minimum raised above it") << 5 << 10 << 37 << 10;
    QTest::newRow("within the new range") << 20 << 1 << 33 << 20;
}

void TestSpinEdit::rangeChangeKeepsTheHeldText()
{
    QFETCH(int, held);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, readInRange);
    TCSpinEdit spin(1, 37, 1);
    spin.setValue(held);
    QLineEdit* edit = spin.findChild<QLineEdit*>();
    QSignalSpy changed(&spin, &QSpinBox::valueChanged);

    spin.setRange(minimum, maximum);
    QCOMPARE(spin.value(), readInRange);
    QCOMPARE(edit->text(), QString::number(held));

    // Restoring the range 1..37 makes the held text readable again.
    spin.setMinimum(1);
    spin.setMaximum(37);
    QCOMPARE(spin.value(), held);
    QCOMPARE(edit->text(), QString::number(held));
    // valueChanged follows what reading gives.
    QList<int> reported;
    for (const QVariantList& args : changed)
        reported << args.at(0).toInt();
    // Outside the new range, valueChanged fires twice, with the clamped reading and then with the
    // held value on restoring; inside it, never.
    const QList<int> expected = readInRange == held ? QList<int>{} : QList<int>{readInRange, held};
    QCOMPARE(reported, expected);

    // Setting a value still clamps what the field holds.
    spin.setMaximum(33);
    spin.setValue(36);
    spin.setMaximum(37);
    // setValue(36) under maximum 33 holds 33, so raising the maximum again still reads 33.
    QCOMPARE(spin.value(), 33);
}

TINTARO_REGISTER_TEST(TestSpinEdit);
#include "test_spinedit.moc"
