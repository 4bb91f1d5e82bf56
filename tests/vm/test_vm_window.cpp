// Runs inside the VM after the HID stack tests: the main window, offscreen, over the real
// hidapi backend and the kernel's udev events, driven through its controls like a user.
// The slots form one scenario and run in the order written.
#include "HexReports.h"
#include "VirtualTransmitter.h"

#include "app/ProgramState.h"
#include "app/TForm1.h"
#include "tests/support/FindControl.h"
#include "tests/support/ScriptedPrompts.h"
#include "hidraw/HidapiBackend.h"
#include "udev/UdevWatcher.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cerrno>
#include <memory>

using Bytes = VirtualTransmitter::Bytes;
using Reports = std::vector<Bytes>;

namespace {

// Bound for each QTRY wait on a label change, which comes only after the kernel's udev event has
// passed through the event loop.
constexpr int EventTimeoutMs = 10000;
// The label with nothing after the colon means no transmitter is held; the longer text is what it
// shows once the created device has been taken.
const QString NoTransmitter = QStringLiteral("USB-Gerätename: ");
const QString Taken = QStringLiteral("USB-Gerätename: RU5-Dadezuviriz");

// A 16-bit report: a zero first byte, 0x10 as the second byte, the two payload bytes, then zero
// padding to eight bytes.
Bytes frame16(std::uint8_t byte1, std::uint8_t byte2)
{
    return {0x00, 0x10, byte1, byte2, 0x00, 0x00, 0x00, 0x00};
}

} // namespace

// The slots share one device and one window, so each relies on what the one before it left behind.
// takesTheTransmitter creates the device, resetIsPacedByRepeatCount changes and restores the
// repeat settings, and unplugAndReplug destroys the device and creates it again.
class TestVmWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsWithoutTransmitter();
    void takesTheTransmitter();
    void sendRc5ArrivesByteForByte();
    void sixteenBitFrameArrivesByteForByte();
    void resetIsPacedByRepeatCount();
    void refusedReportShowsInErrorEdit();
    void unplugAndReplug();
    void cleanupTestCase();

private:
    // Looks up a child of the form by its object name, so every control the tests touch must keep
    // that name.
    template <typename T>
    T* control(const char* name)
    {
        return findControl<T>(*m_form, name);
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    std::unique_ptr<HidapiBackend> m_backend;
    std::unique_ptr<UdevWatcher> m_watcher;
    ScriptedPrompts m_prompts;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<TForm1> m_form;
    // Each pause the transmitter asks for, in milliseconds, recorded instead of slept, so pacing
    // can be checked without waiting.
    std::vector<int> m_pauses;
    VirtualTransmitter m_device;
    QLabel* m_label = nullptr;
    QLineEdit* m_errorEdit = nullptr;
};

void TestVmWindow::initTestCase()
{
    // The backend and the watcher must exist before ProgramState, which is given their raw
    // pointers; the form is built over the state last.
    m_backend = std::make_unique<HidapiBackend>();
    m_watcher = std::make_unique<UdevWatcher>(QStringLiteral("kernel"));
    QVERIFY(m_watcher->monitoring());
    m_state = std::make_unique<ProgramState>(m_backend.get(), m_watcher.get());
    m_state->transmitter.setPause([this](int ms) { m_pauses.push_back(ms); });
    FormServices services;
    services.prompts = &m_prompts;
    m_form = std::make_unique<TForm1>(*m_state, services);
    m_label = control<QLabel>("Geraet_Label");
    m_errorEdit = control<QLineEdit>("Error_Edit");
    m_form->show();
}

void TestVmWindow::startsWithoutTransmitter()
{
    // No device exists yet, so the click sends nothing and leaves the error line empty rather than
    // showing a failure.
    QTRY_COMPARE_WITH_TIMEOUT(m_label->text(), NoTransmitter, EventTimeoutMs);
    click("RC5_Button");
    QCOMPARE(m_errorEdit->text(), QString());
}

void TestVmWindow::takesTheTransmitter()
{
    // create() returns an empty string on success, so comparing with QString() prints any failure
    // text.
    QCOMPARE(QString::fromStdString(m_device.create()), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_label->text(), Taken, EventTimeoutMs);
}

void TestVmWindow::sendRc5ArrivesByteForByte()
{
    control<QSpinBox>("ADR_CSpinEdit")->setValue(5);
    control<QSpinBox>("CMD_CSpinEdit")->setValue(12);
    auto* toggle = control<QCheckBox>("Toggle_CheckBox");
    toggle->setChecked(false);
    m_device.clearReceived();

    // The two reports differ only in bit 0x20 of the third byte, so consecutive sends alternate
    // that bit while the checkbox itself stays unchecked. 0x30 is command 12 shifted left by two.
    click("RC5_Button");
    click("RC5_Button");
    QCOMPARE(hexOf(m_device.received()),
             hexOf({{0x00, 0x0E, 0xC5, 0x30, 0x00, 0x00, 0x00, 0x00},
                    {0x00, 0x0E, 0xE5, 0x30, 0x00, 0x00, 0x00, 0x00}}));
    // The error line shows the last report's data in hex, without the leading zero byte and the
    // padding.
    QCOMPARE(m_errorEdit->text(), QStringLiteral("RC5-Daten: 0E E5 30 "));
    QVERIFY(!toggle->isChecked());
}

void TestVmWindow::sixteenBitFrameArrivesByteForByte()
{
    // Module "alle" (28) OR-ed with channel 2.
    control<QSpinBox>("E_ADR_CSpinEdit")->setValue(2);
    // 200 is 0xC8, the fourth byte. In 0x9E the low five bits hold 0x1E, which is 30 = 28 | 2, and
    // bit 0x80 is set.
    control<QSpinBox>("E_DAT_CSpinEdit")->setValue(200);
    control<QCheckBox>("E_Toggle_CheckBox")->setChecked(false);
    m_device.clearReceived();

    click("BT_RC5_16B_senden");
    QCOMPARE(hexOf(m_device.received()), hexOf({frame16(0x9E, 0xC8)}));
    QCOMPARE(m_errorEdit->text(), QStringLiteral("RC5-Daten: 10 9E C8 "));
}

void TestVmWindow::resetIsPacedByRepeatCount()
{
    // Three repeats of the two reset frames give six reports, and a 4 ms pause follows each of the
    // six.
    control<QSpinBox>("CSE_Repeat")->setValue(3);
    control<QSpinBox>("CSE_Delay")->setValue(4);
    m_device.clearReceived();
    m_pauses.clear();

    click("BB_Reset");
    const Bytes first = frame16(0xBF, 0x80);   // (1, 3, 128) to "alle"
    const Bytes second = frame16(0x9F, 0x00);  // (0, 3, 0)
    QCOMPARE(hexOf(m_device.received()), hexOf({first, first, first, second, second, second}));
    QCOMPARE(m_pauses, (std::vector<int>{4, 4, 4, 4, 4, 4}));
    QCOMPARE(m_errorEdit->text(), QStringLiteral("RC5-Daten: 10 9F 00 "));

    // Repeat and delay are set back here so that the slots that follow are not repeated or paced.
    control<QSpinBox>("CSE_Repeat")->setValue(2);
    control<QSpinBox>("CSE_Delay")->setValue(0);
}

void TestVmWindow::refusedReportShowsInErrorEdit()
{
    // The device is made to refuse only for this one synchronous click and is cleared right after.
    // The text expected names EIO, not the EPROTO that was set.
    m_device.setReplyError(EPROTO);
    click("RC5_Button");
    m_device.setReplyError(0);
    QCOMPARE(m_errorEdit->text(), featureErrorOf(EIO, "5"));
}

void TestVmWindow::unplugAndReplug()
{
    // Clicked before the event loop has delivered the removal: the kernel refuses.
    m_device.destroy();
    control<QPushButton>("RC5_Button")->click();
    // The removal has not reached the window yet, so it still tries to send, and the kernel's
    // ENODEV shows in the error line.
    QCOMPARE(m_errorEdit->text(), featureErrorOf(ENODEV, "13"));

    QTRY_COMPARE_WITH_TIMEOUT(m_label->text(), NoTransmitter, EventTimeoutMs);
    // A marker text: if a click with no transmitter wrote anything, it would replace this.
    m_errorEdit->setText(QStringLiteral("unverändert"));
    click("RC5_Button");
    QCOMPARE(m_errorEdit->text(), QStringLiteral("unverändert"));

    QCOMPARE(QString::fromStdString(m_device.create()), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_label->text(), Taken, EventTimeoutMs);
    control<QCheckBox>("Toggle_CheckBox")->setChecked(true);
    m_device.clearReceived();
    click("RC5_Button");
    QCOMPARE(hexOf(m_device.received()), hexOf({{0x00, 0x0E, 0xE5, 0x30, 0x00, 0x00, 0x00, 0x00}}));
    QCOMPARE(m_errorEdit->text(), QStringLiteral("RC5-Daten: 0E E5 30 "));
}

void TestVmWindow::cleanupTestCase()
{
    // Torn down in reverse order of creation, because each of these objects holds pointers into
    // the ones created before it.
    m_form.reset();
    m_state.reset();
    m_watcher.reset();
    m_backend.reset();
}

int runWindowTests(int argc, char** argv)
{
    TestVmWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vm_window.moc"
