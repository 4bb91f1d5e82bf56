// The window offers the virtual transmitter in its transmitter status while no real one is in
// use; once chosen it stays until the user switches back, also when a real one is plugged in.
#include "app/ProgramState.h"
#include "app/TForm1.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "link/DeviceWatcher.h"
#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "modules/ModulesDock.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

using namespace emulator;

namespace {

struct Window {
    ScriptedPrompts prompts;
    FakeHidBackend fake;
    ModuleEmulator modules;
    TappedHidBackend tap{fake, modules};
    DeviceWatcher watcher;
    ProgramState state{&tap, &watcher};
    std::unique_ptr<TForm1> form;

    Window()
    {
        state.transmitter.setPause([](int) {});
        FormServices s;
        s.prompts = &prompts;
        s.processEvents = [] {};
        s.exitProcess = [](int) {};
        s.modules = &modules;
        s.useVirtualTransmitter = virtualTransmitterSwitch(tap, state.hidController.get());
        form = std::make_unique<TForm1>(state, s);
        // The first enumeration, as the event loop would run it.
        state.hidController->DeviceChangeNotification();
    }
    QString deviceLabel() const { return form->findChild<QLabel*>(QStringLiteral("Geraet_Label"))->text(); }
    QAction* offer() const { return form->findChild<QAction*>(QStringLiteral("VirtuellerSender1")); }
    QString device() const
    {
        return state.transmitter.device() ? state.transmitter.device()->identity() : QString();
    }
};

} // namespace

class TestVirtualChoice : public QObject {
    Q_OBJECT
private slots:
    void chosenInTheTransmitterStatus()
    {
        Window w;
        QAction* offer = w.offer();
        QVERIFY(offer);
        // On the device label's context menu and in "Ansicht".
        auto* label = w.form->findChild<QLabel*>(QStringLiteral("Geraet_Label"));
        QCOMPARE(label->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(label->actions().contains(offer));
        QVERIFY(w.form->findChild<QMenu*>(QStringLiteral("Ansicht1"))->actions().contains(offer));
        QCOMPARE(w.device(), QString());
        QCOMPARE(w.deviceLabel(), QStringLiteral("USB-Gerätename:"));
        QVERIFY(offer->isVisible());
        QVERIFY(!offer->isChecked());

        offer->trigger();
        QCOMPARE(w.device(), QStringLiteral("virtual-transmitter"));
        QCOMPARE(w.deviceLabel(), QStringLiteral("USB-Gerätename: virtueller Sender"));
        QVERIFY(offer->isChecked());
        QVERIFY(w.state.transmitter.Send16BitFrame(false, 8, 77).sent());
        QVERIFY(w.modules.confirmed());
        QCOMPARE(w.modules.module(2).channels[0], 77);

        // A real transmitter plugged in meanwhile does not take over.
        const QString real = w.fake.plugTransmitter();
        emit w.watcher.devicesChanged();
        QCOMPARE(w.device(), QStringLiteral("virtual-transmitter"));
        QCOMPARE(w.deviceLabel(), QStringLiteral("USB-Gerätename: virtueller Sender"));
        QVERIFY(offer->isVisible());
        QVERIFY(offer->isChecked());
        QVERIFY(w.state.transmitter.Send16BitFrame(true, 8, 88).sent());
        QVERIFY(w.fake.sent.empty());

        // The user switches back: the real one, its frames sent and not confirmed.
        offer->trigger();
        QCOMPARE(w.device(), real);
        QCOMPARE(w.deviceLabel(), QStringLiteral("USB-Gerätename: RU5-Dadezuviriz"));
        QVERIFY(!offer->isVisible());
        QVERIFY(w.state.transmitter.Send16BitFrame(false, 8, 99).sent());
        QCOMPARE(w.fake.sentHex(), QStringList{QStringLiteral("00 10 88 63 00 00 00")});
        QVERIFY(!w.modules.confirmed());
        QCOMPARE(w.modules.module(2).channels[0], 99);
    }

    // With a real transmitter in use the virtual one is not offered.
    void notOfferedBesideARealTransmitter()
    {
        Window w;
        w.fake.plugTransmitter();
        emit w.watcher.devicesChanged();
        QVERIFY(!w.device().isEmpty());
        QVERIFY(!w.offer()->isVisible());
        QCOMPARE(w.deviceLabel(), QStringLiteral("USB-Gerätename: RU5-Dadezuviriz"));
        w.fake.unplug(w.device());
        emit w.watcher.devicesChanged();
        QCOMPARE(w.device(), QString());
        QVERIFY(w.offer()->isVisible());
    }
};

TINTARO_REGISTER_TEST(TestVirtualChoice);
#include "test_virtual_choice.moc"
