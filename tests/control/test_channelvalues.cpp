/*
 * Qt tests for the channel-values panel, run on a FormRig that builds the form and records what
 * reaches the transmitter. Each test moves the colour scroll bars, percentage spin edits, module
 * radio group and checkboxes, or clicks the two send buttons. It then checks the edit fields, the
 * LED colour and the recorded frames. The "_data" slots supply rows for the QFETCH in the slot of
 * the same name. rig.forget() is called before the action under test, so that sent() covers only
 * the frames that action produced.
 */
#include "panels/ChannelValues.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/RgbLed.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds the only frame shape these tests expect: the given toggle, address and data, with the
// fourth field fixed at 16.
SentFrame extended(bool toggle, int address, int data)
{
    return {toggle, address, data, 16};
}

// Bars, Fields and Percentages share one order (0 red, 1 green, 2 blue), so index c names the same
// colour in all three tables.
const char* const Bars[] = {"ScrollBar_Red", "ScrollBar_Green", "ScrollBar_Blue"};
const char* const Fields[] = {"Red_Edit", "Green_Edit", "Blue_Edit"};
const char* const Percentages[] = {"Red_Pro_CSpinEdit", "Green_Pro_CSpinEdit", "Blue_Pro_CSpinEdit"};

} // namespace

class TestChannelValues : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void sentValue_data();
    void sentValue();
    void liveSend_data();
    void liveSend();
    void withoutSendenOnlyFieldsAndLed();
    void ledShowsUnscaledColour();
    void sendRgbValues();
    void freeFrame_data();
    void freeFrame();
    void noTransmitter();
};

// The bars start at 255 while the fields read "0", so the bars run inverted: position 255 is
// colour value 0 and position 0 is 255.
void TestChannelValues::startState()
{
    FormRig rig({.transmitter = true});
    for (int c = 0; c < 3; ++c) {
        auto* bar = rig.find<QScrollBar>(Bars[c]);
        QCOMPARE(bar->value(), 255);
        QCOMPARE(bar->pageStep(), 5);
        QCOMPARE(rig.find<QLineEdit>(Fields[c])->text(), QStringLiteral("0"));
    }
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->LEDColor(), QColor(0, 0, 0));
    QVERIFY(!rig.find<QCheckBox>("Senden_CheckBox")->isChecked());
    QVERIFY(!rig.find<QCheckBox>("E_Toggle_CheckBox")->isChecked());
    QVERIFY(rig.hid.sent.empty());
}

// The rows fit (255 - position) * percent / 100, truncated: 0 at 99 % gives 255 * 99 / 100 =
// 252.45, sent as 252, and 254 at 50 % gives 1 * 50 / 100 = 0.5, sent as 0.
void TestChannelValues::sentValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("sent");
    QTest::newRow("bottom") << 255 << 100 << 0;
    QTest::newRow("top, full") << 0 << 100 << 255;
    QTest::newRow("top, 99 % truncates") << 0 << 99 << 252;
    QTest::newRow("200 at half") << 55 << 50 << 100;
    QTest::newRow("0 % sends nothing") << 0 << 0 << 0;
    QTest::newRow("1 at 50 % truncates to 0") << 254 << 50 << 0;
}

void TestChannelValues::sentValue()
{
    QFETCH(int, position);
    QFETCH(int, percent);
    QFETCH(int, sent);
    QCOMPARE(ChannelValues::sentValue(position, percent), sent);
}

// The address column fits module * 4 + channel: green (1) of module 7 is 29, blue (2) of module 6
// is 26, and blue of module 3 is 14. The field column is 255 - position, and data scales it by the
// percentage.
void TestChannelValues::liveSend_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("data");
    QTest::newRow("green, alle, 50 %") << 1 << 7 << 50 << 55 << false << "200" << 29 << 100;
    QTest::newRow("red, module 0, top") << 0 << 0 << 100 << 0 << true << "255" << 0 << 255;
    QTest::newRow("blue, module 6") << 2 << 6 << 100 << 128 << false << "127" << 26 << 127;
    QTest::newRow("0 % sends 0") << 2 << 3 << 0 << 10 << false << "245" << 14 << 0;
}

// With "Senden" ticked every position change goes out at once and inverts the toggle.
void TestChannelValues::liveSend()
{
    QFETCH(int, channel);
    QFETCH(int, module);
    QFETCH(int, percent);
    QFETCH(int, position);
    QFETCH(bool, toggle);
    QFETCH(QString, field);
    QFETCH(int, address);
    QFETCH(int, data);
    // Module, percentage, Senden and the toggle are set before forget(), so that only the scroll
    // bar move below is counted as sent.
    FormRig rig({.transmitter = true});
    rig.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(module);
    rig.find<TCSpinEdit>(Percentages[channel])->setValue(percent);
    rig.find<QCheckBox>("Senden_CheckBox")->setChecked(true);
    auto* eToggle = rig.find<QCheckBox>("E_Toggle_CheckBox");
    eToggle->setChecked(toggle);
    rig.forget();

    rig.find<QScrollBar>(Bars[channel])->setValue(position);
    QCOMPARE(rig.find<QLineEdit>(Fields[channel])->text(), field);
    QCOMPARE(rig.sent(), describe({extended(toggle, address, data)}));
    QCOMPARE(eToggle->isChecked(), !toggle);
    QVERIFY(rig.pauses.isEmpty());
    // The LED gets the unscaled field value in its own colour slot only, because the other two
    // bars stay at their start position (value 0).
    QColor colour(0, 0, 0);
    if (channel == 0)
        colour.setRed(field.toInt());
    else if (channel == 1)
        colour.setGreen(field.toInt());
    else
        colour.setBlue(field.toInt());
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->LEDColor(), colour);
}

// A page step up from 255 with pageStep 5 lands on 250, which shows as "5". Blue at 55 shows as
// 200. Without Senden the toggle stays unchanged and nothing is sent.
void TestChannelValues::withoutSendenOnlyFieldsAndLed()
{
    FormRig rig({.transmitter = true});
    rig.find<QScrollBar>("ScrollBar_Blue")->setValue(55);
    rig.find<QScrollBar>("ScrollBar_Red")->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(rig.find<QLineEdit>("Blue_Edit")->text(), QStringLiteral("200"));
    QCOMPARE(rig.find<QLineEdit>("Red_Edit")->text(), QStringLiteral("5"));
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->LEDColor(), QColor(5, 0, 200));
    QVERIFY(rig.hid.sent.empty());
    QVERIFY(!rig.find<QCheckBox>("E_Toggle_CheckBox")->isChecked());
}

// The percentage is set to 10 %, but the LED still shows 255 in its colour and in its drawn image,
// because the LED takes the bar value and not the scaled value.
void TestChannelValues::ledShowsUnscaledColour()
{
    FormRig rig({.transmitter = true});
    rig.find<TCSpinEdit>("Red_Pro_CSpinEdit")->setValue(10);
    rig.find<QScrollBar>("ScrollBar_Red")->setValue(0);
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->LEDColor(), QColor(255, 0, 0));
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->image().pixel(3, 3), qRgb(255, 0, 0));
}

// One toggle for all three frames, inverted once afterwards.
void TestChannelValues::sendRgbValues()
{
    // Module 2 gives addresses 8, 9 and 10. Red at 0 sends 255. Green at 155 is 100, and 50 % of
    // it is 50. Blue stays at 255, which is 0.
    FormRig rig({.transmitter = true});
    auto* button = rig.find<TFlatButton>("BB_RC5_extended");
    QCOMPARE(button->text(), QStringLiteral("Sende RGB-Werte"));
    rig.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(2);
    rig.find<QScrollBar>("ScrollBar_Red")->setValue(0);
    rig.find<QScrollBar>("ScrollBar_Green")->setValue(155);
    rig.find<TCSpinEdit>("Green_Pro_CSpinEdit")->setValue(50);
    auto* eToggle = rig.find<QCheckBox>("E_Toggle_CheckBox");
    QVERIFY(rig.hid.sent.empty());

    // The first click sends with the start toggle (false) and then leaves the checkbox ticked, so
    // the second click sends all three frames with true.
    button->click();
    QCOMPARE(rig.sent(), describe({extended(false, 8, 255), extended(false, 9, 50), extended(false, 10, 0)}));
    QVERIFY(eToggle->isChecked());
    rig.forget();
    button->click();
    QCOMPARE(rig.sent(), describe({extended(true, 8, 255), extended(true, 9, 50), extended(true, 10, 0)}));
    QVERIFY(!eToggle->isChecked());
    QVERIFY(rig.pauses.isEmpty());
}

// The address is module * 4 + channel: 0 * 4 + 3 = 3, 7 * 4 + 1 = 29 and 5 * 4 + 0 = 20.
void TestChannelValues::freeFrame_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("address");
    QTest::newRow("control channel of module 0") << 0 << 3 << 144 << 3;
    QTest::newRow("green of alle") << 7 << 1 << 255 << 29;
    QTest::newRow("red of module 5") << 5 << 0 << 0 << 20;
}

void TestChannelValues::freeFrame()
{
    QFETCH(int, module);
    QFETCH(int, channel);
    QFETCH(int, data);
    QFETCH(int, address);
    FormRig rig({.transmitter = true});
    auto* button = rig.find<TFlatButton>("BT_RC5_16B_senden");
    QCOMPARE(button->text(), QStringLiteral("Send RC5 (16Bit-Mode)"));
    rig.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(module);
    rig.find<TCSpinEdit>("E_ADR_CSpinEdit")->setValue(channel);
    rig.find<TCSpinEdit>("E_DAT_CSpinEdit")->setValue(data);
    auto* eToggle = rig.find<QCheckBox>("E_Toggle_CheckBox");

    // Two clicks: the first goes out with toggle false and the second with true, which leaves the
    // checkbox unticked again.
    button->click();
    button->click();
    QCOMPARE(rig.sent(), describe({extended(false, address, data), extended(true, address, data)}));
    QVERIFY(!eToggle->isChecked());
    QVERIFY(rig.pauses.isEmpty());
}

// Without a transmitter nothing is sent, but each user action still inverts the toggle once.
void TestChannelValues::noTransmitter()
{
    // A default FormRig has no transmitter. Error_Edit is preset so the test can show that no
    // error text replaces it.
    FormRig rig;
    auto* status = rig.find<QLineEdit>("Error_Edit");
    status->setText(QStringLiteral("vorher"));
    auto* toggle = rig.find<QCheckBox>("E_Toggle_CheckBox");
    // Ticking Senden alone does not invert the toggle. The bar move that follows does, and so does
    // each of the two button clicks.
    rig.find<QCheckBox>("Senden_CheckBox")->setChecked(true);
    rig.find<QScrollBar>("ScrollBar_Green")->setValue(0);
    QVERIFY(toggle->isChecked());
    rig.find<TFlatButton>("BB_RC5_extended")->click();
    QVERIFY(!toggle->isChecked());
    rig.find<TFlatButton>("BT_RC5_16B_senden")->click();
    QVERIFY(toggle->isChecked());
    QCOMPARE(rig.find<QLineEdit>("Green_Edit")->text(), QStringLiteral("255"));
    QCOMPARE(rig.find<TRGB_LED>("RGB_LED")->LEDColor(), QColor(0, 255, 0));
    QVERIFY(rig.hid.sent.empty());
    QCOMPARE(status->text(), QStringLiteral("vorher"));
}

// Registers the class with the shared test registry. The .moc include after it is needed because
// Q_OBJECT is declared in this .cpp file.
TINTARO_REGISTER_TEST(TestChannelValues);
#include "test_channelvalues.moc"
