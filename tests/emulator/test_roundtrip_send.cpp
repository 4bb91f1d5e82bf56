// tintaro-send's upload into the emulated modules: a few hundred generated documents each
// decode to exactly the sequence sent, after the percentages, with a matching checksum.
#include "GeneratedDocuments.h"
#include "TintaroSend.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace emulator;

class TestRoundTripSend : public QObject {
    Q_OBJECT
private slots:
    void generatedDocuments()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QRandomGenerator rng(20261213);
        for (int n = 0; n < 300; ++n) {
            const roundtrip::Document d = roundtrip::generate(rng);
            const QString file = dir.filePath(QStringLiteral("doc%1.rgb").arg(n));
            QVERIFY(roundtrip::writeRgb(d, file));
            const int slotCount = d.maxSteps() == 37 ? 9 : 5;
            const int slot = 1 + int(rng.bounded(slotCount));
            const int followSlot = int(rng.bounded(slotCount + 2));  // 0 keine, 1 farbe, 2.. Sequenz 1..
            // Each channel gets 0 to 100 percent. expected() applies the same scaling to the
            // document.
            const std::array<int, 3> percent{int(rng.bounded(101)), int(rng.bounded(101)), int(rng.bounded(101))};
            // Values 0 to 6 pick one module, and 7 is passed as "alle".
            const int module = int(rng.bounded(8));

            // Each document gets a fresh emulator, with all modules at the document's step count.
            ModuleEmulator modules;
            modules.setAllSteps(d.maxSteps());
            VirtualTransmitterBackend backend(modules);
            QString outText, errText;
            QTextStream out(&outText), err(&errText);
            cli::Environment env;
            env.backend = &backend;
            env.out = &out;
            env.err = &err;
            // The device check always succeeds and pauses return at once, so the run needs no
            // hardware and does not wait.
            env.openCheck = [](const QString&) { return Result<void, int>(); };
            env.pause = [](int) {};
            const QString follow = followSlot == 0   ? QStringLiteral("keine")
                                   : followSlot == 1 ? QStringLiteral("farbe")
                                                     : QString::number(followSlot - 1);
            const QStringList args{QStringLiteral("--module"), module == 7 ? QStringLiteral("alle") : QString::number(module),
                                   QStringLiteral("--quiet"), QStringLiteral("upload"), file,
                                   QStringLiteral("--slot"), QString::number(slot), QStringLiteral("--follow"), follow,
                                   QStringLiteral("--percent"),
                                   QStringLiteral("%1,%2,%3").arg(percent[0]).arg(percent[1]).arg(percent[2]),
                                   QStringLiteral("--then"), QStringLiteral("speichern")};
            QCOMPARE(cli::runTintaroSend(args, env), 0);
            const ReceivedSequence want = roundtrip::expected(d, percent, slot - 1, followSlot);
            // Every module answering the chosen address must hold the slot, with a good checksum
            // and no problems.
            for (int m : modules.modulesAt(module)) {
                const auto& held = modules.module(m).sequenceSlots[std::size_t(slot - 1)];
                QVERIFY2(held.has_value(), qPrintable(QStringLiteral("document %1, module %2").arg(n).arg(m)));
                QVERIFY2(*held == want, qPrintable(QStringLiteral("document %1, module %2").arg(n).arg(m)));
                QVERIFY(held->good());
                QCOMPARE(modules.module(m).problems, QStringList());
            }
            // With --quiet only the CRC line is printed, and it must equal the checksum the
            // modules received.
            QCOMPARE(outText.trimmed(), QStringLiteral("CRC=0x%1").arg(hexByte(want.checksumReceived)));
        }
    }

    // --virtual: no transmitter needed, the toggle file is not touched, one line per module.
    void virtualOptionPrintsTheModules()
    {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        cli::Environment env;
        env.out = &out;
        env.err = &err;
        // The toggle file does not exist and the device check fails with 5. The run still returns
        // 0, and no backend is set.
        env.toggleFile = QStringLiteral("/nonexistent/toggle");
        env.openCheck = [](const QString&) { return Result<void, int>(Failure{5}); };
        QCOMPARE(cli::runTintaroSend({QStringLiteral("--virtual"), QStringLiteral("--module"), QStringLiteral("2"),
                                      QStringLiteral("rgb"), QStringLiteral("10"), QStringLiteral("20"),
                                      QStringLiteral("30")},
                                     env),
                 0);
        // Each frame is echoed in Rig's report layout. 10 is the 16-bit count, and 88/89/8A are
        // 0x80 | address 8/9/10 (module 2's red, green and blue) with toggle 0. Then 0A, 14 and 1E
        // carry 10, 20 and 30, and the module's line follows.
        QCOMPARE(outText, QStringLiteral("RC5-Daten: 10 88 0A \nRC5-Daten: 10 89 14 \nRC5-Daten: 10 8A 1E \n"
                                         "Modul 2 (Adresse 2, 37 Schritte): Modus Feste Farbe (gespeichert Feste "
                                         "Farbe); Farbe 10,20,30; Speicherplätze leer\n"));
        // Nothing is written to the error stream.
        QCOMPARE(errText, QString());
    }
};

TINTARO_REGISTER_TEST(TestRoundTripSend);
#include "test_roundtrip_send.moc"
