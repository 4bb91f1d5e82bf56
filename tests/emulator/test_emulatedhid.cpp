// The emulator behind the HID layer: the virtual transmitter and the tap on a real one.
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "link/HidDeviceController.h"
#include "link/Transmitter.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>

using namespace emulator;

class TestEmulatedHid : public QObject {
    Q_OBJECT
private slots:
    // The controller lists one transmitter; frames sent through it reach the modules.
    void virtualTransmitterFeedsTheModules()
    {
        ModuleEmulator emu;
        VirtualTransmitterBackend backend(emu);
        THidDeviceController controller(backend);
        QSignalSpy changes(&controller, &THidDeviceController::deviceChange);
        QVERIFY(changes.wait(2000));
        THidDevice* device = nullptr;
        QVERIFY(controller.CheckOut(device));
        QCOMPARE(device->GetProductName(), QStringLiteral("RU5-Dadezuviriz"));
        QCOMPARE(device->GetSerialNumber(), QString());
        QCOMPARE(device->vendorId(), std::uint16_t(0x16C0));
        QCOMPARE(device->productId(), std::uint16_t(0x05DF));
        QCOMPARE(device->GetCaps().FeatureReportByteLength, 7);

        Transmitter tx;
        tx.setDevice(device);
        tx.setPause([](int) {});
        QVERIFY(tx.Send16BitFrame(false, 9, 200).sent());   // module 2 green
        QCOMPARE(emu.module(2).channels[1], 200);
        QVERIFY(emu.confirmed());
        const PacedOutcome paced = tx.SendPaced16BitFrame(true, 31, 4);  // brightness mode, all
        QCOMPARE(paced.sent, 2);
        QCOMPARE(emu.sendings(), 3);
        QCOMPARE(emu.repetitions(), 1);
        QCOMPARE(emu.module(6).procedure, Procedure::Brightness);
    }

    // With a real transmitter the emulator sees what the device took, and only that.
    void tapSeesWhatWasSent()
    {
        ModuleEmulator emu;
        FakeHidBackend fake;
        const QString id = fake.plugTransmitter();
        TappedHidBackend tap(fake, emu);
        QVERIFY(!emu.confirmed());
        THidDeviceController controller(tap);
        QSignalSpy changes(&controller, &THidDeviceController::deviceChange);
        QVERIFY(changes.wait(2000));
        THidDevice* device = nullptr;
        QVERIFY(controller.CheckOut(device));
        Transmitter tx;
        tx.setDevice(device);
        QVERIFY(tx.Send16BitFrame(false, 0, 55).sent());
        QCOMPARE(fake.sentHex(), QStringList{QStringLiteral("00 10 80 37 00 00 00")});
        QCOMPARE(emu.module(0).channels[0], 55);
        fake.setFailErrno(id, EIO);
        QVERIFY(tx.Send16BitFrame(true, 0, 66).refused());
        QCOMPARE(emu.module(0).channels[0], 55);
        QCOMPARE(emu.sendings(), 1);
    }

    // Without a real transmitter the window may list the virtual one beside the real devices.
    void tapListsTheVirtualTransmitterOnRequest()
    {
        ModuleEmulator emu;
        FakeHidBackend fake;
        TappedHidBackend tap(fake, emu);
        QCOMPARE(tap.enumerate().size(), std::size_t(0));
        tap.setVirtualTransmitter(true);
        const auto devices = tap.enumerate();
        QCOMPARE(devices.size(), std::size_t(1));
        QCOMPARE(devices[0].path, QStringLiteral("virtuell"));
        QCOMPARE(tap.productString(devices[0]), std::optional(QStringLiteral("RU5-Dadezuviriz")));
        const std::uint8_t report[7] = {0x00, 0x10, 0x88, 0x0A, 0, 0, 0};
        QVERIFY(tap.sendFeatureReport(devices[0], report, 7).ok());
        QVERIFY(emu.confirmed());
        QCOMPARE(emu.module(2).channels[0], 10);
        QVERIFY(fake.sent.empty());
        tap.setVirtualTransmitter(false);
        QVERIFY(!tap.sendFeatureReport(devices[0], report, 7).ok());
    }

    // A tapped real transmitter is locked as the real one is, so a tapped window still takes
    // turns with other programs; the virtual one, which no other program sees, has no lock.
    void tapKeepsTheRealTransmittersLock()
    {
        ModuleEmulator emu;
        FakeHidBackend fake;
        FakeHidBackend::Device d;
        d.product = QStringLiteral("RU5-Dadezuviriz");
        d.info.vendorId = 0x16C0;
        d.info.productId = 0x05DF;
        d.lockPath = QStringLiteral("/dev/hidraw7");
        fake.plug(d);
        TappedHidBackend tap(fake, emu);
        tap.setVirtualTransmitter(true);
        const auto devices = tap.enumerate();
        QCOMPARE(devices.size(), std::size_t(2));
        QCOMPARE(tap.lockPath(devices[0]), QStringLiteral("/dev/hidraw7"));
        QCOMPARE(tap.lockPath(devices[1]), QString());
    }
};

TINTARO_REGISTER_TEST(TestEmulatedHid);
#include "test_emulatedhid.moc"
