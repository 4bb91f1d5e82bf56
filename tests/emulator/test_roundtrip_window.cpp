// The window's upload into the emulated modules: generated documents loaded through the menu
// and uploaded with "Übertragen" and "Speichern" decode to exactly the sequence sent. Also the
// view "Module" after an upload and during playback (TINTARO_MODULE_SHOT=FILE.png saves it).
#include "GeneratedDocuments.h"
#include "app/ProgramState.h"
#include "app/TForm1.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "link/HidDevice.h"
#include "modules/ModulesDock.h"
#include "modules/ModulesView.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FindControl.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/RgbLed.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace emulator;

namespace {

// Holds the emulated modules, the virtual backend on them, a device on that backend, the program
// state and the main form. Members are built in declaration order and destroyed in reverse, so the
// form goes before the device and the device before its backend. Keep this order when adding
// members.
struct WindowRig {
    ScriptedPrompts prompts;
    ModuleEmulator modules;
    // The backend is built from modules, so modules must be declared above it.
    VirtualTransmitterBackend backend{modules};
    // The millisecond clock the emulator reads for playback; tests move it by hand.
    std::int64_t clock = 0;
    ProgramState state;
    std::unique_ptr<THidDevice> device;
    std::unique_ptr<TForm1> form;

    WindowRig()
    {
        // The no-op pause lets transmission run without waiting.
        modules.setClock([this] { return clock; });
        state.transmitter.setPause([](int) {});
        device = std::make_unique<THidDevice>(backend, VirtualTransmitterBackend::deviceInfo());
        state.transmitter.setDevice(device.get());
        // Prompts are scripted, event processing and exit do nothing, and showModules makes the
        // window build the modules dock.
        FormServices s;
        s.prompts = &prompts;
        s.processEvents = [] {};
        s.exitProcess = [](int) {};
        s.modules = &modules;
        s.showModules = true;
        form = std::make_unique<TForm1>(state, s);
    }
    template <typename T>
    T* find(const char* name) const
    {
        return findControl<T>(*form, name);
    }
    // Loads the file through the menu, answering the open dialog with it. Then it picks the module
    // (radio index, 7 for "alle"), the percentages, and slot and follow-up as combo indices, and
    // clicks "Übertragen". Storing is left to the caller. QVERIFY here returns only from upload,
    // so the calling test goes on after a failure.
    void upload(const QString& file, int module, int slot, int follow, const std::array<int, 3>& percent)
    {
        // Drops the answers and messages left by the previous upload.
        prompts.clear();
        prompts.openAnswers = {file};
        find<QAction>("RGBSequenzladen1")->trigger();
        QVERIFY(prompts.exceptions.isEmpty());
        QVERIFY(prompts.errors.isEmpty());
        find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(module);
        const char* const fields[] = {"Red_Pro_CSpinEdit", "Green_Pro_CSpinEdit", "Blue_Pro_CSpinEdit"};
        for (int i = 0; i < 3; ++i)
            find<TCSpinEdit>(fields[i])->setValue(percent[std::size_t(i)]);
        find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(slot);
        find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(follow);
        find<TFlatButton>("BB_SequenzSenden")->click();
    }
};

} // namespace

class TestRoundTripWindow : public QObject {
    Q_OBJECT
private slots:
    void generatedDocuments()
    {
        WindowRig w;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QRandomGenerator rng(20261214);
        for (int n = 0; n < 200; ++n) {
            const roundtrip::Document d = roundtrip::generate(rng);
            const QString file = dir.filePath(QStringLiteral("doc%1.rgb").arg(n));
            QVERIFY(roundtrip::writeRgb(d, file));
            const int slotCount = d.maxSteps() == 37 ? 9 : 5;
            // Here the slot is the combo index, 0-based, and goes straight to expected(). follow
            // uses 0 for keine, 1 for farbe and 2 onward for a sequence.
            const int slot = int(rng.bounded(slotCount));
            const int follow = int(rng.bounded(slotCount + 2));
            const std::array<int, 3> percent{int(rng.bounded(101)), int(rng.bounded(101)), int(rng.bounded(101))};
            const int module = int(rng.bounded(8));
            w.upload(file, module, slot, follow, percent);
            w.find<TFlatButton>("BB_SequenzSpeichern")->click();
            const ReceivedSequence want = roundtrip::expected(d, percent, slot, follow);
            // The send button's caption carries the checksum of the last upload.
            QCOMPARE(w.find<TFlatButton>("BB_SequenzSenden")->text(),
                     QStringLiteral("Übertragen (CRC=0x%1)").arg(hexByte(want.checksumReceived)));
            for (int m : w.modules.modulesAt(module)) {
                const ModuleState& state = w.modules.module(m);
                // Loading the document sets the modules' step count to its variant.
                QCOMPARE(state.steps, d.maxSteps());
                // Comparing the optional slot with a value is false when the slot is empty.
                QVERIFY2(state.sequenceSlots[std::size_t(slot)] == want,
                         qPrintable(QStringLiteral("document %1, module %2").arg(n).arg(m)));
                QCOMPARE(state.lastVerdict, UploadVerdict::Good);
            }
        }
    }

    // "Virtuellen Sender verwenden" is offered only while no real transmitter is the device;
    // the modules follow the document's variant; the heading says where the states come from.
    void dockOffersTheVirtualTransmitter()
    {
        ModuleEmulator modules;
        Transmitter transmitter;
        SequenceDocument document;
        QList<bool> requests;
        // The callback records each request to turn the virtual transmitter on or off.
        ModulesDock dock(modules, transmitter, nullptr, document, [&](bool on) { requests << on; });
        auto* offer = dock.findChild<QCheckBox*>(QStringLiteral("CB_VirtuellerSender"));
        QVERIFY(offer);
        QVERIFY(!offer->isHidden());
        QVERIFY(!offer->isChecked());
        // With no device, the offer is shown unchecked, and clicking it requests true.
        offer->click();
        QCOMPARE(requests, QList<bool>{true});

        VirtualTransmitterBackend virtualBackend(modules);
        THidDevice virtualDevice(virtualBackend, VirtualTransmitterBackend::deviceInfo());
        // transmitterChanged must follow setDevice. On the virtual device the offer then shows
        // checked.
        transmitter.setDevice(&virtualDevice);
        dock.transmitterChanged();
        QVERIFY(!offer->isHidden());
        QVERIFY(offer->isChecked());
        QCOMPARE(dock.findChild<QLabel*>(QStringLiteral("LB_ModuleHerkunft"))->text(),
                 QStringLiteral("Nachgebildete Module am virtuellen Sender"));

        FakeHidBackend fake;
        fake.plugTransmitter();
        // A device on the plugged fake transmitter, wrapped together with the modules, counts as
        // real: the offer hides and the heading says the states were sent, not confirmed.
        TappedHidBackend tap(fake, modules);
        THidDevice realDevice(tap, fake.enumerate().front());
        transmitter.setDevice(&realDevice);
        dock.transmitterChanged();
        QVERIFY(offer->isHidden());
        QCOMPARE(dock.findChild<QLabel*>(QStringLiteral("LB_ModuleHerkunft"))->text(),
                 QStringLiteral("Was an die Module gesendet wurde – gesendet, nicht bestätigt"));

        QCOMPARE(modules.module(6).steps, 37);
        // Module 6 starts at 37 steps. Setting the document's variant to ATtiny45 changes it to 33
        // directly.
        document.setVariant(ModuleVariant::ATtiny45);
        QCOMPARE(modules.module(6).steps, 33);
        // After refreshAll, module 6 shows five slot bars, so Seq5 is visible and Seq6 is not.
        // isVisibleTo works even though the dock is never shown.
        dock.view()->refreshAll();
        QVERIFY(dock.findChild<QWidget*>(QStringLiteral("Balken_Modul6_Seq5"))->isVisibleTo(&dock));
        QVERIFY(!dock.findChild<QWidget*>(QStringLiteral("Balken_Modul6_Seq6"))->isVisibleTo(&dock));
    }

    // The view shows the stored slot, the mode, the LED's colour while playing, and the warning
    // mark of a module whose upload met a foreign frame.
    void moduleViewAfterUploadAndDuringPlayback()
    {
        WindowRig w;
        QTemporaryDir dir;
        roundtrip::Document d;
        d.count = 7;
        d.speed = 10;
        const int levels[7][3] = {{255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
                                  {255, 0, 255}, {255, 0, 0}, {255, 255, 0}};
        // Step i sits at time 255 * i. Each pair of neighbouring steps ramps a single channel
        // between 0 and 255 over 255 ticks.
        for (int i = 0; i < 7; ++i)
            d.steps[std::size_t(i)] = {255 * i, levels[i][0], levels[i][1], levels[i][2]};
        d.steps[7] = {65536, 0, 0, 0};
        const QString file = dir.filePath(QStringLiteral("kreis.rgb"));
        QVERIFY(roundtrip::writeRgb(d, file));
        // Sends to "alle" (index 7) into slot index 2 ("Sequenz 3"), with no follow-up and full
        // levels, then stores it.
        w.upload(file, 7, 2, 0, {100, 100, 100});
        w.find<TFlatButton>("BB_SequenzSpeichern")->click();
        // Module 4 plays a second upload without storing it.
        w.upload(file, 4, 0, 0, {100, 50, 100});
        // "Abspielen" plays the upload from memory, so LB_Modus4 names the transmitted sequence.
        w.find<TFlatButton>("BB_SequenzAbspielen")->click();
        auto* view = w.form->findChild<ModulesView*>(QStringLiteral("ModulesView"));
        QVERIFY(view);
        view->refreshAll();
        auto* dock = w.form->findChild<QDockWidget*>(QStringLiteral("DockModule"));
        QVERIFY(dock && !dock->isHidden());
        QCOMPARE(w.form->findChild<QLabel*>(QStringLiteral("LB_Modus4"))->text(), QStringLiteral("Übertragene Sequenz"));
        // Module 0 plays "Sequenz 3" from its slot; at 1 s (tick 100 of 10 ms) red has fallen to 155.
        w.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(0);
        // Address 3 is module 0's control channel, and 131 picks Sequenz 3. The clock is still 0,
        // so playback starts there.
        w.modules.feed(AirFrame{true, false, 3, 131});
        w.clock = 1000;
        view->refreshAll();
        // Tick 100 of the ramp from (255, 255, 0) at tick 0 to (0, 255, 0) at tick 255 gives red
        // 255 - 100 = 155.
        QCOMPARE(w.form->findChild<TRGB_LED*>(QStringLiteral("LED_Modul0"))->LEDColor(), QColor(155, 255, 0));
        // A frame to module 5 in the middle of an upload: the mark appears.
        w.modules.feed(AirFrame{true, false, 23, 1});
        // Addresses 23 and 22 (module 5's channels 3 and 2) open the upload. Address 20 carries
        // byte 0, which is 7. Then 21 with 99 is a single foreign frame on channel 1.
        w.modules.feed(AirFrame{true, true, 22, 0});
        w.modules.feed(AirFrame{true, false, 20, 7});
        w.modules.feed(AirFrame{true, false, 21, 99});
        // Bytes 1 to 190 are zeros with alternating toggle, 191 bytes in all. The checksum 7
        // matches the byte sum, so only the foreign frame raises the mark.
        for (int i = 1; i < 191; ++i)
            w.modules.feed(AirFrame{true, i % 2 == 1, 20, 0});
        w.modules.feed(AirFrame{true, true, 21, 7});
        view->refreshAll();
        QVERIFY(!w.form->findChild<QLabel*>(QStringLiteral("LB_Warnung5"))->isHidden());
        // Module 0 received no foreign frame, so it shows no mark.
        QVERIFY(w.form->findChild<QLabel*>(QStringLiteral("LB_Warnung0"))->isHidden());

        // Runs only with the variable set. The form is shown, the clock moved to 1700, and the
        // view grabbed at its size hint's height and at least its current width.
        if (const QString shot = qEnvironmentVariable("TINTARO_MODULE_SHOT"); !shot.isEmpty()) {
            w.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
            w.clock = 1700;
            view->refreshAll();
            QVERIFY(view->grab(QRect(QPoint(0, 0), view->sizeHint().expandedTo(QSize(view->width(), 0)))).save(shot));
        }
    }
};

TINTARO_REGISTER_TEST(TestRoundTripWindow);
#include "test_roundtrip_window.moc"
