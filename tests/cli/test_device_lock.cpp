// tintaro-send against a transmitter that another process holds: the wait, the timeout with
// exit code 4 and nothing sent, a killed holder, the lock held for the whole run, and the
// toggle bits shared with the other programs beside the lock.
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include "link/DeviceLock.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another program holding the transmitter: a forked process that takes the lock as the bridge
// does and keeps it until it is told to go or is killed.
class ForkedHolder {
public:
    // Forks a child that takes the lock and reports over one pipe whether it got it, then blocks
    // reading the other pipe. The parent keeps only the write end of that second pipe, so closing
    // it is what lets the child exit. The constructor returns only after the child has answered,
    // so holds() is settled before any test step runs.
    ForkedHolder(const QString& lockPath, const QString& folder)
    {
        // toChild carries the release signal from the parent to the child; fromChild carries the
        // one-byte acquire result back.
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            qFatal("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            // The child takes the lock under the name tintaro-bridge, which is the name the busy
            // message and the holder() checks expect.
            DeviceLock lock(lockPath, folder, QStringLiteral("tintaro-bridge"));
            char c = lock.tryAcquire() ? 'y' : 'n';
            // If the answer cannot be written, the child exits at once with status 2. The parent's
            // read then sees end of file, so m_holds stays false.
            if (::write(fromChild[1], &c, 1) != 1)
                ::_exit(2);
            // Holds until the test writes or closes its end.
            [[maybe_unused]] const ssize_t n = ::read(toChild[0], &c, 1);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        // Only this descriptor stays open in the parent; closing it makes the child's blocking
        // read return.
        m_toChild = toChild[1];
        char c = 0;
        // Blocks until the child answers. Anything but a single 'y', including end of file from a
        // child that died, leaves the holder not holding.
        m_holds = ::read(fromChild[0], &c, 1) == 1 && c == 'y';
        ::close(fromChild[0]);
    }
    // A test that returns early on a failed QVERIFY still closes the pipe and reaps the child, so
    // no blocked holder is left behind.
    ~ForkedHolder() { release(); }

    bool holds() const { return m_holds; }
    // This is -1 once release() or kill9() has run, so tests read it while the child is still
    // alive.
    long long pid() const { return m_pid; }
    // Lets it end normally and waits for it.
    void release()
    {
        // The guard lets release() run more than once: the destructor calls it again after an
        // explicit release() or kill9().
        if (m_toChild >= 0) {
            ::close(m_toChild);
            m_toChild = -1;
        }
        // Waits for the child's exit, so when release() returns the holding process is gone.
        reap();
    }
    // The holder dies in the middle of its job.
    void kill9()
    {
        // SIGKILL ends the child while it is still blocked in its read. release() then closes the
        // pipe and reaps it.
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        release();
    }

private:
    void reap()
    {
        // m_pid is reset to -1 below, so a second call waits for nothing.
        if (m_pid > 0) {
            int status = 0;
            // Retries only when a signal interrupts the wait. Any other error ends the loop, and
            // the pid is dropped anyway.
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
        }
    }
    // The child's pid, or -1 when there is no child left to wait for.
    pid_t m_pid = -1;
    // The write end of the release pipe, or -1 once it is closed.
    int m_toChild = -1;
    // Set once in the constructor from the child's answer.
    bool m_holds = false;
};

// A rig whose transmitter has a lock: a file standing in for /dev/hidraw0, shared folder `folder`.
struct LockedRig : CliRig {
    // Plugs one fake transmitter whose lockPath is the given file. lockFolder points the rig's
    // per-user state files at the shared folder, so several rigs, the forked holder and bare
    // DeviceLock objects all meet on one lock and one set of state files.
    explicit LockedRig(const QString& node, const QString& folder)
    {
        lockFolder = folder;
        FakeHidBackend::Device d;
        d.info.vendorId = 0x16C0;
        d.info.productId = 0x05DF;
        d.info.version = 0x0100;
        d.product = QStringLiteral("RU5-Dadezuviriz");
        // The state file name follows from this node's file name and the effective uid, for
        // example tintaro-hidraw0.<euid> in holderFileReadableByOthers.
        d.lockPath = node;
        fake.plug(d);
    }
};

// Creates an empty hidraw0 file in the folder for the lock to work on. The file closes when f
// leaves scope, and a failure to create it aborts the whole run through qFatal.
QString makeNode(const QTemporaryDir& dir)
{
    const QString node = dir.filePath(QStringLiteral("hidraw0"));
    QFile f(node);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(node));
    return node;
}

// The message printed with exit code 4. The tests append the holder's program name and PID in
// parentheses.
const QString Busy = QStringLiteral("tintaro-send: Sender belegt: ein anderes Programm überträgt gerade");

} // namespace

class TestCliDeviceLock : public QObject {
    Q_OBJECT
private slots:
    void waitZeroGivesUpAtOnce();
    void timeoutAfterWait_data();
    void timeoutAfterWait();
    void waitsUntilTheHolderIsDone();
    void killedHolderFreesTheTransmitterAtOnce();
    void wholeRunHoldsTheLock();
    void togglesSharedAcrossRuns();
    void foreignAndLinkedStateFilesAreIgnored();
    void waitOption_data();
    void waitOption();
    void jobsOfOneProcessNest();
    void holderFileReadableByOthers();
    void goneHolderIsNotShown();
};

// With --wait 0 the run gives up on the first refusal: it records no pause, sends nothing and
// leaves stdout empty.
void TestCliDeviceLock::waitZeroGivesUpAtOnce()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    ForkedHolder holder(node, shared.path());
    QVERIFY(holder.holds());
    LockedRig rig(node, shared.path());
    const CliRun r = rig.run({"--wait", "0", "rgb", "1", "2", "3"});
    QCOMPARE(r.code, 4);
    QCOMPARE(r.err, Busy + QStringLiteral(" (tintaro-bridge, PID %1)\n").arg(holder.pid()));
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.reports(), QStringList());
    // lockWaits records each pause the run takes while waiting; empty means it never paused.
    QCOMPARE(rig.lockWaits, std::vector<int>());
    // Nothing sent, so no toggle bit moved.
    QVERIFY(!QFile::exists(rig.toggleFile));
}

// Each row pairs a wait with the expected count of 100 ms pauses. An empty seconds value leaves
// out --wait, and the default 30 s then gives 300.
void TestCliDeviceLock::timeoutAfterWait_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("pauses");
    QTest::newRow("rgb, 1 s") << "rgb" << "1" << 10;
    QTest::newRow("reset, 3 s") << "reset" << "3" << 30;
    QTest::newRow("rc5, default 30 s") << "rc5" << "" << 300;
}

void TestCliDeviceLock::timeoutAfterWait()
{
    QFETCH(QString, command);
    QFETCH(QString, seconds);
    QFETCH(int, pauses);
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    ForkedHolder holder(node, shared.path());
    QVERIFY(holder.holds());
    LockedRig rig(node, shared.path());
    QStringList args;
    // With no seconds given, the option is left out so the default wait applies.
    if (!seconds.isEmpty())
        args << "--wait" << seconds;
    args << command;
    // rgb and rc5 need arguments; reset takes none.
    if (command == QLatin1String("rgb"))
        args << "9" << "8" << "7";
    if (command == QLatin1String("rc5"))
        args << "0" << "18";
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, 4);
    QCOMPARE(r.err, Busy + QStringLiteral(" (tintaro-bridge, PID %1)\n").arg(holder.pid()));
    QCOMPARE(rig.reports(), QStringList());
    // Every pause is 100 ms, so the count is the wait in ms divided by 100; for example 3 s gives
    // 3000 / 100 = 30.
    QCOMPARE(int(rig.lockWaits.size()), pauses);
    for (const int ms : rig.lockWaits)
        QCOMPARE(ms, 100);
}

void TestCliDeviceLock::waitsUntilTheHolderIsDone()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    ForkedHolder holder(node, shared.path());
    QVERIFY(holder.holds());
    LockedRig rig(node, shared.path());
    // The hook runs after each pause is recorded. Releasing the holder at the third pause lets the
    // next attempt succeed, so exactly three pauses appear.
    rig.onLockWait = [&] {
        if (rig.lockWaits.size() == 3)
            holder.release();
    };
    const CliRun r = rig.run({"--wait", "5", "--quiet", "rgb", "1", "2", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(rig.lockWaits, (std::vector<int>{100, 100, 100}));
    // All three reports arrive, in argument order, only after the lock is taken.
    QCOMPARE(rig.reports(), (QStringList{"00 10 9c 01 00 00 00", "00 10 9d 02 00 00 00", "00 10 9e 03 00 00 00"}));
}

// A killed holder leaves no lock behind, so even --wait 0 succeeds without a single pause.
void TestCliDeviceLock::killedHolderFreesTheTransmitterAtOnce()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    ForkedHolder holder(node, shared.path());
    QVERIFY(holder.holds());
    holder.kill9();
    LockedRig rig(node, shared.path());
    const CliRun r = rig.run({"--wait", "0", "--quiet", "--module", "1", "reset"});
    QCOMPARE(r.code, 0);
    QCOMPARE(rig.lockWaits, std::vector<int>());
    QCOMPARE(rig.reports(), (QStringList{"00 10 a7 80 00 00 00", "00 10 a7 80 00 00 00", "00 10 87 00 00 00 00",
                                         "00 10 87 00 00 00 00"}));
}

void TestCliDeviceLock::wholeRunHoldsTheLock()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    LockedRig rig(node, shared.path());
    // Another program trying at every report, and once between the reset's two paced frames.
    int refusedToOthers = 0;
    // onSend fires at each send attempt. A separate DeviceLock under another name tries the same
    // node and must be refused every time.
    rig.fake.onSend = [&] {
        DeviceLock other(node, QString(), QStringLiteral("other"));
        if (!other.tryAcquire())
            ++refusedToOthers;
    };
    const CliRun r = rig.run({"--quiet", "reset"});
    QCOMPARE(r.code, 0);
    // Four attempts and four refusals show the lock is kept between the reset's frames, not taken
    // per frame.
    QCOMPARE(rig.fake.attempts, 4);
    QCOMPARE(refusedToOthers, 4);
    // Free once the run is over.
    DeviceLock after(node, QString(), QStringLiteral("other"));
    // Once run() has returned the lock is free, so a new object gets it.
    QVERIFY(after.tryAcquire());
}

// The first rig's two reports are equal, while the second rig's report between them differs. The
// toggle bit kept in the shared folder therefore moved with each run, whichever rig sent.
void TestCliDeviceLock::togglesSharedAcrossRuns()
{
    // Two users' runs (each with a toggle file of its own) on one transmitter.
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    LockedRig first(node, shared.path());
    LockedRig second(node, shared.path());
    QCOMPARE(first.run({"--quiet", "frame", "0", "5"}).code, 0);
    QCOMPARE(second.run({"--quiet", "frame", "0", "5"}).code, 0);
    QCOMPARE(first.run({"--quiet", "frame", "0", "5"}).code, 0);
    QCOMPARE(first.reports(), (QStringList{"00 10 9c 05 00 00 00", "00 10 9c 05 00 00 00"}));
    QCOMPARE(second.reports(), (QStringList{"00 10 bc 05 00 00 00"}));
    // The standard frame's bit is a bit of its own.
    QCOMPARE(second.run({"--quiet", "rc5", "0", "18"}).code, 0);
    QCOMPARE(first.run({"--quiet", "rc5", "0", "18"}).code, 0);
    QCOMPARE(second.reports().last(), QStringLiteral("00 0e c0 48 00 00 00"));
    QCOMPARE(first.reports().last(), QStringLiteral("00 0e e0 48 00 00 00"));
}

void TestCliDeviceLock::foreignAndLinkedStateFilesAreIgnored()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    // The effective uid names the per-user state file.
    const uint me = ::geteuid();
    // A file that claims another user's name but is not theirs: its bits do not count.
    QFile foreign(shared.filePath(QStringLiteral("tintaro-hidraw0.%1").arg(me + 1)));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("sequence 99\nprogram evil\npid 1\ntoggles 1 1\n");
    foreign.close();
    // This user's name as a link to another file: never followed, never written through.
    QFile target(shared.filePath(QStringLiteral("target")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("keep\n");
    target.close();
    const QString mine = shared.filePath(QStringLiteral("tintaro-hidraw0.%1").arg(me));
    // QFile::link makes a symbolic link on Unix.
    QVERIFY(QFile::link(target.fileName(), mine));

    LockedRig rig(node, shared.path());
    QCOMPARE(rig.run({"--quiet", "frame", "0", "5"}).code, 0);
    // This matches the first report in togglesSharedAcrossRuns, so the foreign file's "toggles 1
    // 1" was not taken into account.
    QCOMPARE(rig.reports(), (QStringList{"00 10 9c 05 00 00 00"}));
    QFile check(target.fileName());
    QVERIFY(check.open(QIODevice::ReadOnly));
    // The target still holds its old content and mine is still a link, so nothing was written
    // through it or put in its place.
    QCOMPARE(check.readAll(), QByteArray("keep\n"));
    QVERIFY(QFileInfo(mine).isSymLink());
    // Nor is its holder shown.
    DeviceLock reader(node, shared.path(), QStringLiteral("reader"));
    QCOMPARE(reader.holder(), std::nullopt);
}

// Both rows fail during argument parsing with exit code 2 and the help hint.
void TestCliDeviceLock::waitOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("negative") << QStringList{"--wait", "-1", "reset"} << 2
                              << QStringLiteral("tintaro-send: --wait: „-1“ liegt nicht in 0..86400\n"
                                                "„tintaro-send --help“ zeigt die Befehle.\n");
    QTest::newRow("after the command") << QStringList{"reset", "--wait", "1"} << 2
                                       << QStringLiteral("tintaro-send: die Option --wait muss vor dem Befehl stehen\n"
                                                         "„tintaro-send --help“ zeigt die Befehle.\n");
}

void TestCliDeviceLock::waitOption()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    QTemporaryDir shared;
    // No holder exists here, so the error comes from parsing alone and no report is sent.
    LockedRig rig(makeNode(shared), shared.path());
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err, err);
    QCOMPARE(rig.reports(), QStringList());
}

// An object that already holds the lock takes it again, and each release counts back down. Only
// the last release frees the lock for another object.
void TestCliDeviceLock::jobsOfOneProcessNest()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    DeviceLock mine(node, shared.path(), QStringLiteral("tintaro"));
    DeviceLock other(node, shared.path(), QStringLiteral("tintaro-bridge"));
    QVERIFY(mine.tryAcquire());
    QVERIFY(mine.tryAcquire());  // a frame inside the upload's job
    QVERIFY(!other.tryAcquire());
    mine.release();
    QVERIFY(mine.held());
    QVERIFY(!other.tryAcquire());
    mine.release();
    QVERIFY(!mine.held());
    QVERIFY(other.tryAcquire());
    // Once other holds the lock, mine is refused like any other caller.
    QVERIFY(!mine.tryAcquire());
}

void TestCliDeviceLock::holderFileReadableByOthers()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    // The program name contains a blank and a newline; the file check below shows them stripped.
    DeviceLock lock(node, shared.path(), QStringLiteral("tintaro bridge\n"));
    QVERIFY(lock.tryAcquire());
    // setToggles writes the state file; the values {false, true} appear in it as "toggles 0 1".
    QVERIFY(lock.setToggles({false, true}));
    const QString path = shared.filePath(QStringLiteral("tintaro-hidraw0.%1").arg(::geteuid()));
    // ReadUser and WriteUser refer to the current user, who is the owner here. Masking them out
    // leaves the exact owner, group and other bits: owner read and write, everyone else read only.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Blanks and control characters never reach the file.
    QCOMPARE(f.readAll(), QStringLiteral("sequence 2\nprogram tintarobridge\npid %1\ntoggles 0 1\n")
                              .arg(::getpid())
                              .toLatin1());
    // holder() reads back the stripped name and this process's own pid.
    QCOMPARE(lock.holder(), (LockHolder{QStringLiteral("tintarobridge"), ::getpid()}));
}

// holder() names the forked child while it lives. After kill9 its file is still there, but
// holder() returns nullopt and the lock can be taken.
void TestCliDeviceLock::goneHolderIsNotShown()
{
    QTemporaryDir shared;
    const QString node = makeNode(shared);
    ForkedHolder holder(node, shared.path());
    QVERIFY(holder.holds());
    DeviceLock reader(node, shared.path(), QStringLiteral("reader"));
    QCOMPARE(reader.holder(), (LockHolder{QStringLiteral("tintaro-bridge"), holder.pid()}));
    // kill9 also reaps, so by the next line the process no longer exists.
    holder.kill9();
    // Its file stays behind, but names a process that is gone.
    QCOMPARE(reader.holder(), std::nullopt);
    QVERIFY(reader.tryAcquire());
}

// Registers the class with the suite's registry. The moc include provides the Q_OBJECT code for a
// class declared in this .cpp.
TINTARO_REGISTER_TEST(TestCliDeviceLock);
#include "test_device_lock.moc"
