// The bridge's upload over MQTT, its reports fed to the emulated modules: generated documents
// decode to exactly the sequence sent, with a matching checksum.
#include "GeneratedDocuments.h"
#include "emulator/ModuleEmulator.h"
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace emulator;

class TestRoundTripBridge : public QObject {
    Q_OBJECT
private slots:
    // "[sender] virtual = ja" puts the bridge on the emulated modules, as --virtual does.
    void virtualKey_data()
    {
        // ja maps to true, nein to false, and a missing key to false. Any other value fails
        // parsing with a message that quotes it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("error");
        QTest::newRow("ja") << QByteArray("[sender]\nvirtual = ja\n") << true << QString();
        QTest::newRow("nein") << QByteArray("[sender]\nvirtual = nein\n") << false << QString();
        QTest::newRow("missing") << QByteArray("[sender]\nrepeat = 3\n") << false << QString();
        QTest::newRow("other") << QByteArray("[sender]\nvirtual = 1\n") << false
                               << QStringLiteral("virtual: „1“ ist weder ja noch nein");
    }
    void virtualKey()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, on);
        QFETCH(QString, error);
        const auto c = bridge::parseConfig(text, QStringLiteral("b.conf"));
        if (error.isEmpty()) {
            // error() is read only when parsing failed.
            QVERIFY2(c.ok(), c.ok() ? "" : qPrintable(c.error()));
            QCOMPARE(c->virtualTransmitter, on);
        } else {
            QVERIFY(!c.ok());
            QVERIFY2(c.error().contains(error), qPrintable(c.error()));
        }
    }

    void generatedDocuments()
    {
        BridgeRig rig;
        rig.config.repeat = 1;
        // One module per variant: 0 ATtiny85, 3 ATtiny45, 5 ATtiny45 (MS).
        const int targetOf[3] = {0, 3, 5};
        rig.config.modules[3].variant = ModuleVariant::ATtiny45;
        rig.config.modules[5].variant = ModuleVariant::ATtiny45MS;
        QVERIFY(rig.start());
        // One emulator serves all 200 documents, so each upload meets whatever the previous one
        // left.
        ModuleEmulator modules;
        // The emulator's step counts must agree with the bridge's variants: 33 steps for modules 3
        // and 5.
        modules.setSteps(3, 33);
        modules.setSteps(5, 33);
        QTemporaryDir dir;
        QRandomGenerator rng(20261215);
        for (int n = 0; n < 200; ++n) {
            const roundtrip::Document d = roundtrip::generate(rng);
            const QString file = dir.filePath(QStringLiteral("doc.rgb"));
            QVERIFY(roundtrip::writeRgb(d, file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const int target = targetOf[d.modul];
            // 37-step documents get nine slots and 33-step ones five. The request's slot is
            // 1-based, and the sequence is read back at slot - 1.
            const int slotCount = d.maxSteps() == 37 ? 9 : 5;
            const int slot = 1 + int(rng.bounded(slotCount));
            // followSlot 0 sends no "follow" key and 1 sends "farbe". Values of 2 and up send the
            // sequence number followSlot - 1.
            const int followSlot = int(rng.bounded(slotCount + 2));
            QJsonObject request{{"slot", slot}, {"then", "speichern"}, {"rgb", QString::fromUtf8(f.readAll())}};
            if (followSlot == 1)
                request.insert("follow", "farbe");
            else if (followSlot > 1)
                request.insert("follow", followSlot - 1);
            // Clearing first means that only this upload's reports are fed to the modules.
            rig.clearReports();
            QVERIFY(rig.command(QStringLiteral("modul/%1/upload").arg(target), QJsonDocument(request).toJson()));
            for (const auto& report : rig.hid.sent)
                modules.feedReport(report.bytes.data(), int(report.bytes.size()));
            // The request names no percentages, so the expected sequence uses 100 for every
            // channel.
            const ReceivedSequence want = roundtrip::expected(d, {100, 100, 100}, slot - 1, followSlot);
            const auto& held = modules.module(target).sequenceSlots[std::size_t(slot - 1)];
            QVERIFY2(held.has_value(), qPrintable(QStringLiteral("document %1").arg(n)));
            QVERIFY2(*held == want, qPrintable(QStringLiteral("document %1").arg(n)));
            QCOMPARE(modules.module(target).lastVerdict, UploadVerdict::Good);
            QCOMPARE(modules.module(target).problems, QStringList());
        }
    }
};

TINTARO_REGISTER_TEST(TestRoundTripBridge);
#include "test_roundtrip_bridge.moc"
