/*
 * Tests how THidDeviceController keeps its device list in step with a FakeHidBackend. The first
 * enumeration waits for the event loop. Each later DeviceChangeNotification enumerates at once and
 * raises deviceChange only when the list changes. New devices are appended in arrival order, and
 * CheckOut hands each one out once. On unplug a device that was never checked out is removed,
 * while a checked-out one stays in place, marked unplugged. The tests also cover the counters, the
 * reentrancy guard and the merging of duplicate identities.
 */
#include "tests/support/FakeHidBackend.h"
#include "tests/support/TestRegistry.h"
#include "link/HidDeviceController.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A non-transmitter device to mix with transmitters. It has no serial, and its product name is
// never the one CountByProductName is asked about.
FakeHidBackend::Device mouse()
{
    FakeHidBackend::Device d;
    d.info.vendorId = 0x046D;
    d.info.productId = 0xC077;
    d.product = QStringLiteral("USB Optical Mouse");
    d.featureLength = 0;
    return d;
}

// Identities in the controller's list order, so a single comparison checks both which devices are
// present and where each one sits.
QStringList identities(const THidDeviceController& controller)
{
    QStringList list;
    for (const auto& d : controller.devices())
        list << d->identity();
    return list;
}

} // namespace

class TestHidDeviceController : public QObject {
    Q_OBJECT
private slots:
    void firstEnumerationIsQueuedAndAlwaysReported();
    void noEventWithoutChange();
    void arrivalsAreAppendedInOrder();
    void checkOutHandsOutEachDeviceOnce();
    void unplugDropsDevicesNotCheckedOut();
    void unpluggedCheckedOutDeviceStaysAndCountsAgain();
    void replugMakesNewObjectAtEnd();
    void countByProductName();
    void notificationDuringEnumerationIgnored();
    void duplicateIdentityInOneEnumeration();
};

void TestHidDeviceController::firstEnumerationIsQueuedAndAlwaysReported()
{
    FakeHidBackend fake;
    THidDeviceController controller(fake);
    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    QCOMPARE(fake.enumerations, 0);  // nothing before the event loop turns
    QCOMPARE(spy.count(), 0);
    // Turning the event loop runs the queued first enumeration.
    QCoreApplication::processEvents();
    QCOMPARE(fake.enumerations, 1);
    QCOMPARE(spy.count(), 1);       // raised although no device is present
    QCOMPARE(controller.devices().size(), std::size_t(0));
    // A second turn must not enumerate or emit again.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);       // only once
}

void TestHidDeviceController::noEventWithoutChange()
{
    FakeHidBackend fake;
    fake.plug(mouse());
    THidDeviceController controller(fake);
    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    // The notification enumerates synchronously (enumerations rises to 2 at once), but an
    // unchanged set emits nothing.
    controller.DeviceChangeNotification();
    QCOMPARE(fake.enumerations, 2);
    QCOMPARE(spy.count(), 1);
    // The mouse is listed but was never handed out.
    QCOMPARE(controller.checkedInCount(), 1);
}

void TestHidDeviceController::arrivalsAreAppendedInOrder()
{
    FakeHidBackend fake;
    const QString a = fake.plug(mouse());
    const QString b = fake.plugTransmitter();
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    // The list order follows the plug order in the fake, not the kind of device.
    QCOMPARE(identities(controller), (QStringList{a, b}));
    const QString c = fake.plug(mouse());
    // The spy is created after the first enumeration, so it counts only the notification's event.
    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    controller.DeviceChangeNotification();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(identities(controller), (QStringList{a, b, c}));
    // Index 2 is the mouse plugged last, appended behind a and b.
    QCOMPARE(controller.devices()[2]->vendorId(), std::uint16_t(0x046D));
}

void TestHidDeviceController::checkOutHandsOutEachDeviceOnce()
{
    FakeHidBackend fake;
    const QString a = fake.plug(mouse());
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();

    THidDevice* device = nullptr;
    // CheckOut hands out the first device not yet checked out, here the only one.
    QVERIFY(controller.CheckOut(device));
    QCOMPARE(device->identity(), a);
    QVERIFY(device->checkedOut());
    // With nothing left to hand out, CheckOut returns false and clears the out-pointer.
    QVERIFY(!controller.CheckOut(device));
    QCOMPARE(device, nullptr);

    // An unrelated device plugged in later is the only one still handed out.
    const QString b = fake.plug(mouse());
    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    controller.DeviceChangeNotification();
    QCOMPARE(spy.count(), 1);
    QVERIFY(controller.CheckOut(device));
    QCOMPARE(device->identity(), b);
    QVERIFY(!controller.CheckOut(device));
    // Both devices are still plugged in and checked out, so none remains checked in.
    QCOMPARE(controller.checkedOutCount(), 2);
    QCOMPARE(controller.checkedInCount(), 0);
}

void TestHidDeviceController::unplugDropsDevicesNotCheckedOut()
{
    FakeHidBackend fake;
    const QString a = fake.plug(mouse());
    const QString b = fake.plug(mouse());
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    fake.unplug(a);
    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    controller.DeviceChangeNotification();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(identities(controller), QStringList{b});
    // A device dropped from the list is not counted as unplugged.
    QCOMPARE(controller.unpluggedCount(), 0);
    controller.DeviceChangeNotification();
    // The list is unchanged after the drop, so nothing is emitted.
    QCOMPARE(spy.count(), 1);  // a dropped device is not reported again
}

void TestHidDeviceController::unpluggedCheckedOutDeviceStaysAndCountsAgain()
{
    FakeHidBackend fake;
    const QString a = fake.plugTransmitter();
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    THidDevice* device = nullptr;
    QVERIFY(controller.CheckOut(device));
    fake.unplug(a);

    QSignalSpy spy(&controller, &THidDeviceController::deviceChange);
    controller.DeviceChangeNotification();
    QCOMPARE(spy.count(), 1);
    // The checked-out object is kept, since its holder still points at it.
    QCOMPARE(controller.devices().size(), std::size_t(1));
    QCOMPARE(controller.devices()[0].get(), device);
    QVERIFY(!device->pluggedIn());
    QVERIFY(device->checkedOut());
    QCOMPARE(controller.unpluggedCount(), 1);
    // checkedOutCount counts only plugged-in devices, so the unplugged one is left out here.
    QCOMPARE(controller.checkedOutCount(), 0);
    // Unplugged devices are not counted by product name, although a transmitter carries this name.
    QCOMPARE(controller.CountByProductName(QStringLiteral("RU5-Dadezuviriz")), 0);
    // From now on every notification reports a change.
    controller.DeviceChangeNotification();
    controller.DeviceChangeNotification();
    // Each of the two further notifications emits, because an unplugged device is present: 1 + 2 =
    // 3.
    QCOMPARE(spy.count(), 3);
}

void TestHidDeviceController::replugMakesNewObjectAtEnd()
{
    FakeHidBackend fake;
    const QString other = fake.plug(mouse());
    const QString first = fake.plugTransmitter();
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    THidDevice* a = nullptr;
    THidDevice* b = nullptr;
    // a gets the mouse, b the transmitter, in list order.
    QVERIFY(controller.CheckOut(a));
    QVERIFY(controller.CheckOut(b));
    fake.unplug(first);
    controller.DeviceChangeNotification();
    const QString second = fake.plugTransmitter();
    controller.DeviceChangeNotification();

    // The unplugged object keeps its slot, and the replugged transmitter is a new object with a
    // new identity, appended at the end.
    QCOMPARE(identities(controller), (QStringList{other, first, second}));
    QCOMPARE(controller.devices()[1].get(), b);
    QVERIFY(!b->pluggedIn());
    QVERIFY(controller.devices()[2]->pluggedIn());
    QVERIFY(!controller.devices()[2]->checkedOut());
    // Counts: second is checked in, other is checked out, and first is unplugged, so each counter
    // is 1.
    QCOMPARE(controller.checkedInCount(), 1);
    QCOMPARE(controller.checkedOutCount(), 1);
    QCOMPARE(controller.unpluggedCount(), 1);
    THidDevice* c = nullptr;
    // The only device left to hand out is the new one at index 2.
    QVERIFY(controller.CheckOut(c));
    QCOMPARE(c, controller.devices()[2].get());
}

void TestHidDeviceController::countByProductName()
{
    FakeHidBackend fake;
    fake.plugTransmitter();
    fake.plugTransmitter(QStringLiteral("0815"));
    fake.plug(mouse());
    FakeHidBackend::Device unreadable;
    unreadable.product = QStringLiteral("RU5-Dadezuviriz");
    unreadable.stringsReadable = false;
    fake.plug(unreadable);
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    THidDevice* device = nullptr;
    QVERIFY(controller.CheckOut(device));  // checked out devices count as well
    // The name comparison is exact and case-sensitive. Both transmitters count, including the one
    // checked out, but the device whose strings cannot be read does not.
    QCOMPARE(controller.CountByProductName(QStringLiteral("RU5-Dadezuviriz")), 2);
    QCOMPARE(controller.CountByProductName(QStringLiteral("ru5-dadezuviriz")), 0);
    QCOMPARE(controller.CountByProductName(QStringLiteral("USB Optical Mouse")), 1);
}

void TestHidDeviceController::notificationDuringEnumerationIgnored()
{
    FakeHidBackend fake;
    THidDeviceController controller(fake);
    int events = 0;
    QString late;
    connect(&controller, &THidDeviceController::deviceChange, this, [&] {
        ++events;
        if (late.isEmpty()) {
            late = fake.plugTransmitter();
            // This nested call comes while deviceChange is being emitted, and it must not
            // enumerate.
            controller.DeviceChangeNotification();  // arrives while the handler runs
        }
    });
    QCoreApplication::processEvents();
    QCOMPARE(events, 1);
    // The nested notification did not enumerate.
    QCOMPARE(fake.enumerations, 1);
    QCOMPARE(controller.devices().size(), std::size_t(0));
    // The next notification after the handler finds the device.
    controller.DeviceChangeNotification();
    QCOMPARE(events, 2);
    QCOMPARE(identities(controller), QStringList{late});
}

void TestHidDeviceController::duplicateIdentityInOneEnumeration()
{
    // A device listed twice (one entry per top-level collection) becomes one object.
    FakeHidBackend fake;
    FakeHidBackend::Device d = mouse();
    d.info.identity = QStringLiteral("same");
    fake.plug(d);
    // The same Device is plugged twice, so the fake lists two entries that share one identity.
    fake.plug(d);
    THidDeviceController controller(fake);
    QCoreApplication::processEvents();
    QCOMPARE(identities(controller), QStringList{QStringLiteral("same")});
}

TINTARO_REGISTER_TEST(TestHidDeviceController);
#include "test_hiddevicecontroller.moc"
