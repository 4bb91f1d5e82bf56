/*
 * Drives the keypad panel alone over a fake HID layer and checks what each key, the Send RC5
 * button and the 50 ms repeat send. Every test builds a KeypadRig, sets the address, command and
 * toggle fields through their controls, clicks, then compares the decoded reports and the fields
 * afterwards. The toggle check box gives the bit of the next frame: it is inverted after each
 * frame a click sends, while timer ticks repeat it unchanged. Ticks are delivered by hand through
 * tick(), so no test waits for real time.
 */
#include "panels/KeypadPanel.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FindControl.h"
#include "tests/support/SentFrame.h"
#include "tests/support/TestRegistry.h"
#include "link/HidDevice.h"
#include "link/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The keypad with its transmitter over the fake HID layer.
struct KeypadRig {
    // Members are built in declaration order, so the fake backend and the device exist before the
    // transmitter is pointed at the device.
    FakeHidBackend fake;
    std::unique_ptr<THidDevice> device;
    Transmitter transmitter;
    // Declared last so it is built after, and destroyed before, the transmitter it is constructed
    // with.
    KeypadPanel panel{transmitter};

    explicit KeypadRig(bool connected = true)
    {
        fake.plugTransmitter();
        // The device is opened from the first enumerated entry, which is the transmitter just
        // plugged.
        device = std::make_unique<THidDevice>(fake, fake.enumerate().front());
        // With connected false the transmitter gets no device; noTransmitter uses this to check
        // that clicks still change the fields but send nothing.
        if (connected)
            transmitter.setDevice(device.get());
    }
    // Null when no child has that object name; keys() checks for that before clicking.
    TFlatButton* key(const QString& name) const { return panel.findChild<TFlatButton*>(name); }
    // Decodes every report the fake received into frames and renders them as text, so tests
    // compare it with describe() of the expected frames.
    QStringList sent() const { return describe(decodeReports(fake)); }
};

// A 14-bit frame as the keypad sends it; the 14 shows up as 0x0E in the second byte of each
// report, as in pressRPlus.
SentFrame standard(bool toggle, int address, int command)
{
    return {toggle, address, command, 14};
}

} // namespace

class TestKeypad : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void pressRPlus();
    void sameKeyTwiceAlternatesToggle();
    void sendRC5UsesFields();
    void repeatTimerKeepsToggle();
    void keypadWhileRepeating();
    void noTransmitter();
};

// Seventeen rows: the digits send their own value, Speichern sends 13 and the six colour keys send
// 16 to 21, the command also being each key's Tag.
void TestKeypad::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("command");
    const struct {
        const char* name;
        const char* caption;
        int command;
    } rows[] = {{"BB_1", "1", 1},          {"BB_2", "2", 2},          {"BB_3", "3", 3},          {"BB_4", "4", 4},
                {"BB_5", "5", 5},          {"BB_6", "6", 6},          {"BB_7", "7", 7},          {"BB_8", "8", 8},
                {"BB_9", "9", 9},          {"BB_0", "0", 0},          {"BB_13", "Speichern", 13},
                {"FlatButton1", "R+", 18}, {"FlatButton2", "R-", 19}, {"FlatButton3", "G+", 20},
                {"FlatButton4", "G-", 21}, {"FlatButton5", "B+", 16}, {"FlatButton6", "B-", 17}};
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.caption) << r.command;
}

// Every key puts its command on the command field and sends it with the address shown.
void TestKeypad::keys()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, command);
    KeypadRig rig;
    TFlatButton* key = rig.key(name);
    QVERIFY(key);
    QCOMPARE(key->text(), caption);
    QCOMPARE(key->Tag, command);
    findControl<TCSpinEdit>(rig.panel, "ADR_CSpinEdit")->setValue(5);
    // Presets a command the key does not send (63 for key 0, else 0), so the later check proves
    // the click wrote its own command into the field.
    findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->setValue(command == 0 ? 63 : 0);
    key->click();
    QCOMPARE(findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->value(), command);
    QCOMPARE(rig.sent(), describe({standard(false, 5, command)}));
    // The frame went out with toggle clear, and the box is now checked for the next one.
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
}

void TestKeypad::pressRPlus()
{
    KeypadRig rig;
    rig.key(QStringLiteral("FlatButton1"))->click();
    QCOMPARE(findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->value(), 18);
    QCOMPARE(findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->text(), QStringLiteral("18"));
    QCOMPARE(rig.fake.sent.size(), std::size_t(1));
    // 0x0E is the 14-bit length; the address is 0 because the rig leaves the address field at its
    // start value.
    QCOMPARE(rig.fake.sent[0].bytes, (Bytes{0x00, 0x0E, 0xC0, 0x48, 0x00, 0x00, 0x00}));
    QCOMPARE(findControl<QLineEdit>(rig.panel, "Error_Edit")->text(), QStringLiteral("RC5-Daten: 0E C0 48 "));
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
}

void TestKeypad::sameKeyTwiceAlternatesToggle()
{
    KeypadRig rig;
    TFlatButton* key = rig.key(QStringLiteral("FlatButton5"));
    key->click();
    key->click();
    // The first press sends toggle clear and checks the box, so the second sends it set and clears
    // the box again.
    QCOMPARE(rig.sent(), describe({standard(false, 0, 16), standard(true, 0, 16)}));
    QCOMPARE(rig.fake.sent[1].bytes, (Bytes{0x00, 0x0E, 0xE0, 0x40, 0x00, 0x00, 0x00}));
    QVERIFY(!findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
}

void TestKeypad::sendRC5UsesFields()
{
    KeypadRig rig;
    findControl<TCSpinEdit>(rig.panel, "ADR_CSpinEdit")->setValue(31);
    findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->setValue(63);
    findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->setChecked(true);
    QCOMPARE(findControl<TFlatButton>(rig.panel, "RC5_Button")->text(), QStringLiteral("Send RC5"));
    findControl<TFlatButton>(rig.panel, "RC5_Button")->click();
    QCOMPARE(rig.fake.sent.at(0).bytes, (Bytes{0x00, 0x0E, 0xFF, 0xFC, 0x00, 0x00, 0x00}));
    // The checked box is used for this frame and then cleared; the command field stays 63 because
    // the button only reads it.
    QVERIFY(!findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
    QCOMPARE(findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->value(), 63);
}

// One tick of Timer1, delivered as the event loop would deliver it when 50 ms have passed;
// false when the timer is not running.
static bool tick(QTimer* timer)
{
    // An inactive QTimer reports timerId -1, so a stopped timer is rejected before any event is
    // made up for it.
    if (!timer->isActive() || timer->timerId() <= 0)
        return false;
    QTimerEvent event(timer->timerId());
    // sendEvent delivers synchronously, so the timer handles this as its own tick before the call
    // returns.
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

// A held key: ticking "sende alle 50ms" runs a 50 ms timer whose ticks repeat the frame with
// the same toggle.
void TestKeypad::repeatTimerKeepsToggle()
{
    KeypadRig rig;
    QTimer* timer = findControl<QTimer>(rig.panel, "Timer1");
    QVERIFY(!timer->isActive());
    findControl<TCSpinEdit>(rig.panel, "ADR_CSpinEdit")->setValue(2);
    findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->setValue(20);
    findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->setChecked(true);
    findControl<QCheckBox>(rig.panel, "CheckBox_50ms")->setChecked(true);
    // Checking the box alone starts a repeating 50 ms timer but sends nothing until it ticks.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(rig.sent().isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(tick(timer));
    // Three ticks give three identical frames, and the box stays checked because repeats do not
    // invert the toggle.
    QCOMPARE(rig.sent(), describe(QList<SentFrame>(3, standard(true, 2, 20))));
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
    findControl<QCheckBox>(rig.panel, "CheckBox_50ms")->setChecked(false);
    QVERIFY(!timer->isActive());
}

// A press while the timer runs sends once and inverts; the timer then repeats the new frame.
void TestKeypad::keypadWhileRepeating()
{
    KeypadRig rig;
    findControl<QCheckBox>(rig.panel, "CheckBox_50ms")->setChecked(true);
    // The first tick repeats the untouched fields: address 0, command 0, toggle clear.
    QVERIFY(tick(findControl<QTimer>(rig.panel, "Timer1")));
    rig.key(QStringLiteral("FlatButton4"))->click();
    QVERIFY(tick(findControl<QTimer>(rig.panel, "Timer1")));
    QVERIFY(tick(findControl<QTimer>(rig.panel, "Timer1")));
    // The tick's frame, then the press with the same clear toggle, then two ticks repeating
    // command 21 with the toggle the press set.
    QCOMPARE(rig.sent(), describe({standard(false, 0, 0), standard(false, 0, 21), standard(true, 0, 21),
                                   standard(true, 0, 21)}));
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
    QVERIFY(findControl<QTimer>(rig.panel, "Timer1")->isActive());
}

void TestKeypad::noTransmitter()
{
    KeypadRig rig(false);
    // A marker text, to show that sends without a device leave the status field alone.
    findControl<QLineEdit>(rig.panel, "Error_Edit")->setText(QStringLiteral("vorher"));
    rig.key(QStringLiteral("FlatButton4"))->click();
    QCOMPARE(findControl<TCSpinEdit>(rig.panel, "CMD_CSpinEdit")->value(), 21);
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
    findControl<QCheckBox>(rig.panel, "CheckBox_50ms")->setChecked(true);
    // The timer keeps ticking without a device, and the toggle stays as the press left it.
    QVERIFY(tick(findControl<QTimer>(rig.panel, "Timer1")));
    QVERIFY(findControl<QTimer>(rig.panel, "Timer1")->isActive());
    QVERIFY(findControl<QCheckBox>(rig.panel, "Toggle_CheckBox")->isChecked());
    QVERIFY(rig.fake.sent.empty());
    QCOMPARE(findControl<QLineEdit>(rig.panel, "Error_Edit")->text(), QStringLiteral("vorher"));
}

TINTARO_REGISTER_TEST(TestKeypad);
#include "test_keypad.moc"
