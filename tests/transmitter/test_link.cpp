// The link as all three programs assemble and use it: the commit step, one colour, the
// transmitter chosen by path, and the assembly itself.
#include "tests/support/FakeHidBackend.h"
#include "tests/support/TestRegistry.h"
#include "link/DevicePath.h"
#include "link/DeviceWatcher.h"
#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "link/LinkSteps.h"
#include "link/TransmitterDiscovery.h"
#include "link/TransmitterLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// Lets CommitStep values be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(protocol::CommitStep)

namespace {
// A link over the fake with one transmitter plugged in and taken by the discovery.
struct Rig {
    // Members are built in declaration order. The fake and pauses must exist before link, because
    // options() points at both.
    FakeHidBackend fake;
    // The transmitter is plugged before link is built, so the enumeration at construction finds
    // it.
    QString id = fake.plugTransmitter();
    QList<int> pauses;
    TransmitterLink link{options()};

    LinkOptions options()
    {
        LinkOptions o;
        o.backend = &fake;
        // The controller enumerates inside the constructor rather than through the event loop, so
        // the transmitter is usable without processEvents.
        o.enumerateNow = true;
        o.lockFolder = QString();
        // Each requested delay is recorded instead of slept, so a test can check how many pauses a
        // step asks for, and how long each is.
        o.pause = [this](int ms) { pauses << ms; };
        return o;
    }
};

// A file for a device node, and a path to it.
QString touch(const QString& path)
{
    // qFatal aborts the run, because a missing node file would make every path comparison
    // meaningless.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}
} // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    void commitStep_data();
    void commitStep();
    void commitStepStopsOrGoesOnAtRefusal_data();
    void commitStepStopsOrGoesOnAtRefusal();
    void colour_data();
    void colour();
    void samePath_data();
    void samePath();
    void deviceAtPath();
    void assemblyWithDiscovery();
    void assemblyWithoutDiscovery();
    void assemblyWithoutBackend();
};

void TestLink::commitStep_data()
{
    QTest::addColumn<protocol::CommitStep>("step");
    QTest::addColumn<QStringList>("reports");  // module 1: channel 2 is address 6, channel 3 address 7
    const QString store1 = QStringLiteral("00 10 86 01 00 00 00");   // (0, 2, 1)
    const QString store2 = QStringLiteral("00 10 a6 01 00 00 00");   // (1, 2, 1)
    const QString play = QStringLiteral("00 10 86 02 00 00 00");     // (0, 2, 2)
    const QString reset1 = QStringLiteral("00 10 a7 80 00 00 00");   // (1, 3, 128)
    const QString reset2 = QStringLiteral("00 10 87 00 00 00 00");   // (0, 3, 0)
    // Paced: RepeatCount (2) sendings of each frame.
    QTest::newRow("none") << protocol::CommitStep::None << QStringList{};
    // Store sends two frames, each sent twice back to back.
    QTest::newRow("Speichern") << protocol::CommitStep::Store << QStringList{store1, store1, store2, store2};
    QTest::newRow("Abspielen") << protocol::CommitStep::Play << QStringList{play, play};
    // Abandon sends two reset frames, on channel 3 with the toggle set and then clear.
    QTest::newRow("Abbruch") << protocol::CommitStep::Abandon << QStringList{reset1, reset1, reset2, reset2};
}

void TestLink::commitStep()
{
    QFETCH(protocol::CommitStep, step);
    QFETCH(QStringList, reports);
    Rig rig;
    QVERIFY(rig.link.transmitter.device());
    // Module 1 is used throughout the commit-step rows.
    const StepOutcome outcome = sendCommitStep(rig.link.transmitter, 1, step);
    QCOMPARE(rig.fake.sentHex(), reports);
    // frames counts distinct frames, and each is sent twice, so 4 reports mean 2 frames.
    QCOMPARE(outcome.frames, int(reports.size()) / 2);
    QCOMPARE(outcome.notSent, 0);
    QVERIFY(!outcome.refusal);
    // The rig leaves the delay at 0 ms, and one pause of 0 ms is recorded per report sent.
    QCOMPARE(rig.pauses, QList<int>(reports.size(), 0));
}

void TestLink::commitStepStopsOrGoesOnAtRefusal_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("frames");
    QTest::newRow("go on: both frames counted") << false << 2;
    QTest::newRow("stop: the first ends it") << true << 1;
}

void TestLink::commitStepStopsOrGoesOnAtRefusal()
{
    QFETCH(bool, stop);
    QFETCH(int, frames);
    Rig rig;
    // Every send to the transmitter fails with EPIPE.
    rig.fake.setFailErrno(rig.id, EPIPE);
    const StepOutcome outcome = sendCommitStep(rig.link.transmitter, 0, protocol::CommitStep::Store,
                                               stop ? OnRefusal::Stop : OnRefusal::GoOn);
    QCOMPARE(outcome.frames, frames);
    // Each frame handled was refused, so notSent equals frames: 2 when going on, 1 when stopping
    // at the first.
    QCOMPARE(outcome.notSent, frames);
    QVERIFY(outcome.refusal);
    QCOMPARE(outcome.refusal->error, EPIPE);
    // refused is 2 in both rows.
    QCOMPARE(outcome.refusal->refused, 2);
}

void TestLink::colour_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QStringList>("reports");  // module 2: channels 0..2 are addresses 8..10
    QTest::addColumn<bool>("next");
    // The toggle shows in the third byte as 0x20 more, so address 8 gives 0x88 clear and 0xa8 set.
    QTest::newRow("toggle set") << true
                                << QStringList{QStringLiteral("00 10 a8 0a 00 00 00"), QStringLiteral("00 10 a9 c8 00 00 00"),
                                               QStringLiteral("00 10 aa ff 00 00 00")}
                                << false;
    QTest::newRow("toggle clear") << false
                                  << QStringList{QStringLiteral("00 10 88 0a 00 00 00"),
                                                 QStringLiteral("00 10 89 c8 00 00 00"),
                                                 QStringLiteral("00 10 8a ff 00 00 00")}
                                  << true;
}

void TestLink::colour()
{
    QFETCH(bool, toggle);
    QFETCH(QStringList, reports);
    QFETCH(bool, next);
    Rig rig;
    // The three values go to the module's three channels in order, all with the toggle passed in.
    const ColourOutcome outcome = sendColour(rig.link.transmitter, 2, toggle, {10, 200, 255});
    // Each frame once, all three with the one toggle; no pause.
    QCOMPARE(rig.fake.sentHex(), reports);
    // The toggle for the next colour is the opposite of the one just used.
    QCOMPARE(outcome.nextToggle, next);
    for (const SendOutcome& o : outcome.outcomes)
        QVERIFY(o.sent());
    QVERIFY(rig.pauses.isEmpty());
}

void TestLink::samePath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Relative to a folder holding "hidraw3", "hidraw4", "sub/" and "transmitter" -> hidraw3.
    QTest::newRow("equal") << "hidraw3" << "hidraw3" << true;
    QTest::newRow("symlink") << "hidraw3" << "transmitter" << true;
    QTest::newRow("symlink, other way") << "transmitter" << "hidraw3" << true;
    QTest::newRow("through ..") << "sub/../hidraw3" << "hidraw3" << true;
    QTest::newRow("doubled slash") << "hidraw3" << "sub//../hidraw3" << true;
    QTest::newRow("other device") << "hidraw3" << "hidraw4" << false;
    QTest::newRow("symlink to another") << "transmitter" << "hidraw4" << false;
    // A missing file can only match by identical text, so the same missing file written through
    // sub/.. does not match.
    QTest::newRow("missing, equal text") << "hidraw9" << "hidraw9" << true;
    QTest::newRow("missing, other text") << "hidraw9" << "sub/../hidraw9" << false;
    QTest::newRow("missing beside existing") << "hidraw9" << "hidraw3" << false;
}

void TestLink::samePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    touch(dir.filePath(QStringLiteral("hidraw3")));
    touch(dir.filePath(QStringLiteral("hidraw4")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("hidraw3")), dir.filePath(QStringLiteral("transmitter"))));
    // The trailing slash plus a leading "sub//" gives the doubled slash of one row.
    const QString base = dir.path() + u'/';
    // The global scope qualifier picks the library function over the slot of the same name.
    QCOMPARE(::samePath(base + a, base + b), same);
}

void TestLink::deviceAtPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString node = touch(dir.filePath(QStringLiteral("hidraw3")));
    const QString other = touch(dir.filePath(QStringLiteral("hidraw4")));
    const QString alias = dir.filePath(QStringLiteral("transmitter"));
    QVERIFY(QFile::link(node, alias));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    FakeHidBackend fake;
    FakeHidBackend::Device keyboard;
    // The keyboard sits at the second node, to show that lookup without a filter returns any kind
    // of device.
    keyboard.info.path = other;
    keyboard.product = QStringLiteral("Tastatur");
    fake.plug(keyboard);
    FakeHidBackend::Device transmitter;
    transmitter.info.path = node;
    transmitter.info.vendorId = TransmitterDiscovery::VendorId;
    transmitter.info.productId = TransmitterDiscovery::ProductId;
    transmitter.product = TransmitterDiscovery::ProductName;
    fake.plug(transmitter);
    LinkOptions options;
    options.backend = &fake;
    // Without discovery nothing is checked out, and both devices stay in the controller as
    // enumerated.
    options.discovery = false;
    options.enumerateNow = true;
    TransmitterLink link(options);
    const THidDeviceController& controller = *link.controller;

    THidDevice* found = ::deviceAtPath(controller, alias);
    QVERIFY(found);
    // Looking up through the symlink finds the device whose path is the real node.
    QCOMPARE(found->path(), node);
    QCOMPARE(::deviceAtPath(controller, dir.path() + QStringLiteral("/sub/../hidraw3")), found);
    THidDevice* keyboardFound = ::deviceAtPath(controller, other);
    QVERIFY(keyboardFound);
    QVERIFY(keyboardFound != found);
    // A device at the path that the filter refuses is none.
    QCOMPARE(::deviceAtPath(controller, other, &TransmitterDiscovery::isTransmitter), nullptr);
    QCOMPARE(::deviceAtPath(controller, alias, &TransmitterDiscovery::isTransmitter), found);
    // A path that exists nowhere matches no device.
    QCOMPARE(::deviceAtPath(controller, dir.filePath(QStringLiteral("hidraw9"))), nullptr);
    // Unplugged: no longer found.
    fake.unplug(fake.enumerate().back().identity);
    link.controller->DeviceChangeNotification();
    // It was never checked out, so the notification removes it from the list altogether.
    QCOMPARE(::deviceAtPath(controller, alias), nullptr);
}

void TestLink::assemblyWithDiscovery()
{
    FakeHidBackend fake;
    DeviceWatcher watcher;
    LinkOptions options;
    options.backend = &fake;
    options.watcher = &watcher;
    options.enumerateNow = true;
    options.lockFolder = QString();
    // Both repeat settings are passed on to the transmitter unchanged: 3 sendings, 7 ms apart.
    options.repeatCount = 3;
    options.repeatDelayMs = 7;
    TransmitterLink link(options);
    QVERIFY(link.controller);
    QVERIFY(link.discovery);
    QCOMPARE(link.transmitter.repeatCount(), 3);
    QCOMPARE(link.transmitter.repeatDelayMs(), 7);
    QCOMPARE(link.transmitter.device(), nullptr);
    // enumerateNow made one enumeration inside the constructor, and it found nothing to take.
    QCOMPARE(fake.enumerations, 1);

    // Hot-plug reaches the controller, and the discovery takes the transmitter.
    fake.plugTransmitter();
    // The watcher signal is routed into the controller's notification, which enumerates
    // synchronously.
    emit watcher.devicesChanged();
    QCOMPARE(fake.enumerations, 2);
    QVERIFY(link.transmitter.device());
    // The transmitter is the only device, so it is the front of the list.
    QCOMPARE(link.transmitter.device()->path(), link.controller->devices().front()->path());
}

void TestLink::assemblyWithoutDiscovery()
{
    FakeHidBackend fake;
    fake.plugTransmitter();
    LinkOptions options;
    options.backend = &fake;
    options.discovery = false;
    options.enumerateNow = true;
    options.programName = QStringLiteral("tintaro-send");
    TransmitterLink link(options);
    QCOMPARE(link.discovery, nullptr);
    // Without discovery the controller still enumerates and lists the transmitter.
    QCOMPARE(int(link.controller->devices().size()), 1);
    // The program chooses: nothing is taken for it.
    QCOMPARE(link.transmitter.device(), nullptr);
}

void TestLink::assemblyWithoutBackend()
{
    LinkOptions options;
    options.enumerateNow = true;
    TransmitterLink link(options);
    // Without a backend neither the controller nor the discovery is built.
    QCOMPARE(link.controller, nullptr);
    QCOMPARE(link.discovery, nullptr);
    // Sends are skipped for want of a transmitter.
    QCOMPARE(sendColour(link.transmitter, 0, false, {1, 2, 3}).outcomes[0].status, SendOutcome::Status::NoTransmitter);
}

TINTARO_REGISTER_TEST(TestLink);
#include "test_link.moc"
