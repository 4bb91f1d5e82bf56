// The direct commands and the reset through the fake transmitter: the exact reports, the echo
// lines, the toggles kept between runs, the pacing and a refused report.
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include "ToggleState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The toggle file locked as another run of the program locks it.
class OtherRunsLock {
public:
    // Opens or creates the file with mode 0600 and takes a non-blocking exclusive flock. held() is
    // false when the open fails or someone else holds the lock. flock locks belong to the open
    // file description, so a second open in the same process still conflicts.
    explicit OtherRunsLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the descriptor drops the lock.
    ~OtherRunsLock() { release(); }
    bool held() const { return m_held; }
    // Resets the descriptor and flag, so a later release() or the destructor does nothing more.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_held = false;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

// True when some open description of the file holds its lock.
bool isLocked(const QString& path)
{
    // Because of O_CREAT, probing a missing path creates an empty file with mode 0600.
    OtherRunsLock probe(path);
    return !probe.held();
}

// Made as the program makes it: for its owner alone.
void writeToggleFile(const QString& path, const QByteArray& content)
{
    // Owner-only permissions, because a toggle file readable by others is refused (see the "mode
    // 0644" row below).
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readToggleFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliCommands : public QObject {
    Q_OBJECT
private slots:
    void reports_data();
    void reports();
    void quietSendsWithoutEcho();
    void togglesAlternateAcrossRuns_data();
    void togglesAlternateAcrossRuns();
    void standardAndExtendedTogglesAreSeparate();
    void toggleOptionSetsTheBitForOneSend();
    void toggleFileUnderRuntimeDirElseCache();
    void runWaitsForTheToggleFileLock();
    void lockHeldTooLongSendsNothing();
    void toggleFileOfOthersIsNotTouched_data();
    void toggleFileOfOthersIsNotTouched();
    void foldersOfOthersAreNotUsed();
    void toggleFileStaysLockedWhileSending();
    void unwritableToggleFileWarnsAfterSending();
    void resetIsPacedWithRepeatAndDelay();
    void directCommandsAreNotPaced();
    void refusedReportStopsTheRun_data();
    void refusedReportStopsTheRun();
};

// Expected reports follow the layout in CliRig.h. For rc5 the rows fit 0xc0 | toggle 0x20 |
// address followed by command << 2. For frames the address fits module × 4 + channel, with no
// --module counting as 7.
void TestCliCommands::reports_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("echo");

    // Fresh toggle state: both bits clear.
    QTest::newRow("rc5 R+") << QStringList{"rc5", "0", "18"} << QStringList{"00 0e c0 48 00 00 00"}
                            << QStringList{"RC5-Daten: 0E C0 48 "};
    // --toggle 1 adds 0x20: c0 becomes e0.
    QTest::newRow("rc5 toggle 1") << QStringList{"--toggle", "1", "rc5", "0", "18"}
                                  << QStringList{"00 0e e0 48 00 00 00"} << QStringList{"RC5-Daten: 0E E0 48 "};
    // Worked example: 0xc0 | 31 = 0xdf and 63 << 2 = 252 = 0xfc.
    QTest::newRow("rc5 31 63") << QStringList{"rc5", "31", "63"} << QStringList{"00 0e df fc 00 00 00"}
                               << QStringList{"RC5-Daten: 0E DF FC "};
    // rc5 takes its address from its own argument, 5 → 0xc5, and ignores --module.
    QTest::newRow("rc5 ignores module") << QStringList{"--module", "3", "rc5", "5", "1"}
                                        << QStringList{"00 0e c5 04 00 00 00"}
                                        << QStringList{"RC5-Daten: 0E C5 04 "};
    // Module 2, channel 1 gives address 9 → 0x89; data 200 is 0xc8.
    QTest::newRow("frame module 2 channel 1") << QStringList{"--module", "2", "frame", "1", "200"}
                                              << QStringList{"00 10 89 c8 00 00 00"}
                                              << QStringList{"RC5-Daten: 10 89 C8 "};
    // Without --module, channel 3 gives address 7 × 4 + 3 = 31. With the toggle set that is 0x80 |
    // 0x20 | 31 = 0xbf.
    QTest::newRow("frame all channel 3 toggle") << QStringList{"--toggle", "1", "frame", "3", "0"}
                                                << QStringList{"00 10 bf 00 00 00 00"}
                                                << QStringList{"RC5-Daten: 10 BF 00 "};
    QTest::newRow("frame module 0 store mode") << QStringList{"--module", "0", "frame", "3", "144"}
                                               << QStringList{"00 10 83 90 00 00 00"}
                                               << QStringList{"RC5-Daten: 10 83 90 "};
    // rgb sends three frames on channels 0, 1 and 2 of the module: 0x88, 0x89, 0x8a for module 2.
    QTest::newRow("rgb module 2") << QStringList{"--module", "2", "rgb", "255", "128", "0"}
                                  << QStringList{"00 10 88 ff 00 00 00", "00 10 89 80 00 00 00",
                                                 "00 10 8a 00 00 00 00"}
                                  << QStringList{"RC5-Daten: 10 88 FF ", "RC5-Daten: 10 89 80 ",
                                                 "RC5-Daten: 10 8A 00 "};
    QTest::newRow("rgb module 3 red, toggle 1") << QStringList{"--module=3", "--toggle=1", "rgb", "255", "0", "0"}
                                                << QStringList{"00 10 ac ff 00 00 00", "00 10 ad 00 00 00 00",
                                                               "00 10 ae 00 00 00 00"}
                                                << QStringList{"RC5-Daten: 10 AC FF ", "RC5-Daten: 10 AD 00 ",
                                                               "RC5-Daten: 10 AE 00 "};
    QTest::newRow("mode 3 module 1") << QStringList{"--module", "1", "mode", "3"}
                                     << QStringList{"00 10 87 83 00 00 00"} << QStringList{"RC5-Daten: 10 87 83 "};
    QTest::newRow("mode 2 all") << QStringList{"mode", "2"} << QStringList{"00 10 9f 82 00 00 00"}
                                << QStringList{"RC5-Daten: 10 9F 82 "};
    QTest::newRow("mode 9") << QStringList{"mode", "9"} << QStringList{"00 10 9f 89 00 00 00"}
                            << QStringList{"RC5-Daten: 10 9F 89 "};
    // The store frame has the toggle bit because the bit flips after the run's first frame.
    QTest::newRow("mode 0 store") << QStringList{"mode", "0", "--store"}
                                  << QStringList{"00 10 9f 80 00 00 00", "00 10 bf 90 00 00 00"}
                                  << QStringList{"RC5-Daten: 10 9F 80 ", "RC5-Daten: 10 BF 90 "};
    // Without --repeat, each reset frame goes out twice. The first pair carries the toggle bit and
    // the second does not, whatever the saved state.
    QTest::newRow("reset all") << QStringList{"reset"}
                               << QStringList{"00 10 bf 80 00 00 00", "00 10 bf 80 00 00 00",
                                              "00 10 9f 00 00 00 00", "00 10 9f 00 00 00 00"}
                               << QStringList{"RC5-Daten: 10 BF 80 ", "RC5-Daten: 10 BF 80 ",
                                              "RC5-Daten: 10 9F 00 ", "RC5-Daten: 10 9F 00 "};
    QTest::newRow("reset module 0 once") << QStringList{"--repeat", "1", "--module", "0", "reset"}
                                         << QStringList{"00 10 a3 80 00 00 00", "00 10 83 00 00 00 00"}
                                         << QStringList{"RC5-Daten: 10 A3 80 ", "RC5-Daten: 10 83 00 "};
}

void TestCliCommands::reports()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, echo);
    CliRig rig;
    rig.fake.plugTransmitter();
    const CliRun r = rig.run(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(rig.reports(), reports);
    // The echo shows the report's bytes from the second one on, in upper-case hex, each followed
    // by a space.
    QCOMPARE(r.out, echo.join(u'\n') + u'\n');
}

void TestCliCommands::quietSendsWithoutEcho()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    const CliRun r = rig.run({"--quiet", "rgb", "1", "2", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.reports(),
             (QStringList{"00 10 9c 01 00 00 00", "00 10 9d 02 00 00 00", "00 10 9e 03 00 00 00"}));
}

// Each direct command flips its bit after sending, so a second run sends the other value.
void TestCliCommands::togglesAlternateAcrossRuns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("rc5") << QStringList{"rc5", "0", "18"} << QStringList{"00 0e c0 48 00 00 00"}
                         << QStringList{"00 0e e0 48 00 00 00"};
    QTest::newRow("frame") << QStringList{"frame", "3", "144"} << QStringList{"00 10 9f 90 00 00 00"}
                           << QStringList{"00 10 bf 90 00 00 00"};
    QTest::newRow("rgb") << QStringList{"--module", "0", "rgb", "9", "8", "7"}
                         << QStringList{"00 10 80 09 00 00 00", "00 10 81 08 00 00 00", "00 10 82 07 00 00 00"}
                         << QStringList{"00 10 a0 09 00 00 00", "00 10 a1 08 00 00 00", "00 10 a2 07 00 00 00"};
    QTest::newRow("mode") << QStringList{"--module", "1", "mode", "3"} << QStringList{"00 10 87 83 00 00 00"}
                          << QStringList{"00 10 a7 83 00 00 00"};
    // Two clicks per run: the second run starts where the first one's store left the bit.
    QTest::newRow("mode store") << QStringList{"mode", "1", "--store"}
                                << QStringList{"00 10 9f 81 00 00 00", "00 10 bf 90 00 00 00"}
                                << QStringList{"00 10 9f 81 00 00 00", "00 10 bf 90 00 00 00"};
}

// Only the fake's log is cleared between the runs; the toggle file in the rig's folder carries the
// bit over.
void TestCliCommands::togglesAlternateAcrossRuns()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    CliRig rig;
    rig.fake.plugTransmitter();
    QCOMPARE(rig.run(args).code, 0);
    QCOMPARE(rig.reports(), first);
    rig.fake.sent.clear();
    QCOMPARE(rig.run(args).code, 0);
    QCOMPARE(rig.reports(), second);
}

void TestCliCommands::standardAndExtendedTogglesAreSeparate()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    rig.run({"rc5", "0", "1"});
    rig.run({"frame", "0", "1"});
    rig.run({"rc5", "0", "1"});
    rig.run({"reset"});  // reset carries its own toggles and leaves both bits alone
    rig.run({"frame", "0", "1"});
    rig.run({"rc5", "0", "1"});
    // Trace: rc5 sends 0 and saves 1; frame sends 0 to all channel 0 (0x9c) and saves 1; rc5 sends
    // 1 (e0) and saves 0. Reset keeps both bits. Frame then sends 1 (bc) and saves 0, and rc5
    // sends 0 and saves 1. The final state therefore has rc5 set and frame clear.
    QCOMPARE(rig.reports(), (QStringList{"00 0e c0 04 00 00 00", "00 10 9c 01 00 00 00", "00 0e e0 04 00 00 00",
                                         "00 10 bf 80 00 00 00", "00 10 bf 80 00 00 00", "00 10 9f 00 00 00 00",
                                         "00 10 9f 00 00 00 00", "00 10 bc 01 00 00 00", "00 0e c0 04 00 00 00"}));
    QCOMPARE(cli::loadToggleState(rig.toggleFile), (cli::ToggleState{true, false}));
}

void TestCliCommands::toggleOptionSetsTheBitForOneSend()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    rig.run({"--toggle", "1", "frame", "0", "1"});
    rig.run({"frame", "0", "1"});       // the bit inverted after the forced one: 0
    rig.run({"--toggle", "0", "frame", "0", "1"});
    rig.run({"frame", "0", "1"});       // 1
    // A forced bit is saved inverted like any other: --toggle 1 leaves 0 for the next run,
    // --toggle 0 leaves 1.
    QCOMPARE(rig.reports(), (QStringList{"00 10 bc 01 00 00 00", "00 10 9c 01 00 00 00", "00 10 9c 01 00 00 00",
                                         "00 10 bc 01 00 00 00"}));
}

void TestCliCommands::toggleFileUnderRuntimeDirElseCache()
{
    // The variables are saved and restored before any check, so a failing comparison cannot leak
    // the changed environment into later tests. restore() tells an unset variable (null) from an
    // empty one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QString withRuntime = cli::defaultToggleFile();
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString withoutRuntime = cli::defaultToggleFile();
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", runtime);
    restore("HOME", home);
    QCOMPARE(withRuntime, dir.path() + QStringLiteral("/tintaro-send.toggle"));
    QCOMPARE(withoutRuntime, dir.path() + QStringLiteral("/.cache/tintaro-send.toggle"));

    // The cache folder is made when it is missing.
    QVERIFY(cli::saveToggleState(withoutRuntime, {true, false}).ok());
    QCOMPARE(cli::loadToggleState(withoutRuntime), (cli::ToggleState{true, false}));
}

void TestCliCommands::runWaitsForTheToggleFileLock()
{
    // Another run holds the file and has read frame=0; while this run waits for the lock, that
    // run sends with 0 and writes frame=1. This run must read the bit after it got the lock.
    CliRig rig;
    rig.fake.plugTransmitter();
    // The other run's lock is taken on a file already holding frame=0.
    writeToggleFile(rig.toggleFile, "rc5=0\nframe=0\n");
    OtherRunsLock other(rig.toggleFile);
    QVERIFY(other.held());
    int waits = 0;
    // Called once when the run meets the lock. It plays the other run: it writes frame=1 and
    // releases the lock. The run must then send with 1 (0x80 | 0x20 | 0 = 0xa0) and save 0.
    rig.toggleBusy = [&] {
        ++waits;
        writeToggleFile(rig.toggleFile, "rc5=0\nframe=1\n");
        other.release();
    };
    QCOMPARE(rig.run({"--module", "0", "frame", "0", "1"}).code, 0);
    QCOMPARE(waits, 1);
    QCOMPARE(rig.reports(), QStringList{"00 10 a0 01 00 00 00"});
    QCOMPARE(readToggleFile(rig.toggleFile), QByteArray("rc5=0\nframe=0\n"));
    QVERIFY(!isLocked(rig.toggleFile));
}

void TestCliCommands::lockHeldTooLongSendsNothing()
{
    // Another run (or another user) keeps the lock: after a few seconds the run gives up
    // without sending and says so, instead of waiting forever.
    CliRig rig;
    rig.fake.plugTransmitter();
    writeToggleFile(rig.toggleFile, "rc5=0\nframe=1\n");
    OtherRunsLock other(rig.toggleFile);
    QVERIFY(other.held());
    const CliRun r = rig.run({"--module", "0", "frame", "0", "1"});
    QCOMPARE(r.code, 1);
    QCOMPARE(rig.fake.attempts, 0);
    QCOMPARE(r.err, QStringLiteral("tintaro-send: die Toggle-Datei %1 ist seit 5 s von einem anderen Lauf gesperrt; "
                                   "nichts gesendet\n")
                        .arg(rig.toggleFile));
    // 100 waits of 50 ms make the 5 s named in the message. The waits are recorded, not slept, so
    // the run returns at once.
    QCOMPARE(rig.toggleWaits, std::vector<int>(100, 50));
    QCOMPARE(readToggleFile(rig.toggleFile), QByteArray("rc5=0\nframe=1\n"));
}

// What another user could have planted where the toggle file goes. The frame still goes out
// (with the bit clear), the run says why the file is not used, and the file is not touched.
void TestCliCommands::toggleFileOfOthersIsNotTouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("symlink") << "symlink" << "ein symbolischer Verweis";
    QTest::newRow("readable by others") << "mode 0644" << "die Datei ist auch für andere zugänglich (Rechte 0644)";
    QTest::newRow("fifo") << "fifo" << "keine reguläre Datei";
    QTest::newRow("owned by another user") << "owner" << QStringLiteral("die Datei gehört nicht dem Benutzer %1").arg(::geteuid());
    QTest::newRow("folder writable by others") << "folder" << "der Ordner ist auch für andere zugänglich (Rechte 0777)";
    // The link count of 2 in the text comes from the victim and its second name.
    QTest::newRow("hard link") << "hard link" << "die Datei hat weitere harte Verknüpfungen (2 Namen)";
    // Another user could turn the link to their own folder at any time.
    QTest::newRow("link in a folder writable by others")
        << "link in shared" << "der Ordner @DIR@/shared ist auch für andere beschreibbar (Rechte 0777)";
    // A sticky folder (as /tmp) is passable, but a link another user placed there is not followed.
    QTest::newRow("link of another user in a sticky folder") << "foreign link in sticky"
                                                             << "der Verweis @DIR@/sticky/link gehört einem anderen Benutzer (65534)";
}

void TestCliCommands::toggleFileOfOthersIsNotTouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    CliRig rig;
    rig.fake.plugTransmitter();
    // The victim's content is compared afterwards; a file reached through a link or second name
    // must not be written.
    const QByteArray victimContent("root only, 30 bytes of content");
    const QString victim = rig.writeFile(QStringLiteral("victim"), victimContent);
    const QByteArray toggle = QFile::encodeName(rig.toggleFile);
    if (kind == "symlink") {
        QVERIFY(::symlink(QFile::encodeName(victim).constData(), toggle.constData()) == 0);
    } else if (kind == "mode 0644") {
        writeToggleFile(rig.toggleFile, "rc5=1\n");
        QVERIFY(::chmod(toggle.constData(), 0644) == 0);
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(toggle.constData(), 0600) == 0);
    } else if (kind == "owner") {
        // Giving a file to uid 65534 takes root, so other users skip this case.
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        writeToggleFile(rig.toggleFile, "rc5=1\n");
        QVERIFY(::chown(toggle.constData(), 65534, 65534) == 0);
    } else if (kind == "hard link") {
        // The victim as the program would accept it, the toggle file a second name of it.
        QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0600) == 0);
        QVERIFY(::link(QFile::encodeName(victim).constData(), toggle.constData()) == 0);
    } else if (kind == "link in shared") {
        const QDir root(rig.dir.path());
        QVERIFY(root.mkdir(QStringLiteral("shared")) && root.mkdir(QStringLiteral("own")));
        QVERIFY(::chmod(QFile::encodeName(root.filePath(QStringLiteral("shared"))).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(root.filePath(QStringLiteral("own"))).constData(), 0700) == 0);
        QVERIFY(::symlink(QFile::encodeName(root.filePath(QStringLiteral("own"))).constData(),
                          QFile::encodeName(root.filePath(QStringLiteral("shared/link"))).constData()) == 0);
        // The path passes through a link that lies in a folder anyone may write.
        rig.toggleFile = root.filePath(QStringLiteral("shared/link/toggle"));
        reason.replace(QStringLiteral("@DIR@"), rig.dir.path());
    } else if (kind == "foreign link in sticky") {
        if (::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        const QDir root(rig.dir.path());
        QVERIFY(root.mkdir(QStringLiteral("sticky")) && root.mkdir(QStringLiteral("own")));
        QVERIFY(::chmod(QFile::encodeName(root.filePath(QStringLiteral("sticky"))).constData(), 01777) == 0);
        QVERIFY(::chmod(QFile::encodeName(root.filePath(QStringLiteral("own"))).constData(), 0700) == 0);
        const QByteArray link = QFile::encodeName(root.filePath(QStringLiteral("sticky/link")));
        QVERIFY(::symlink(QFile::encodeName(root.filePath(QStringLiteral("own"))).constData(), link.constData()) == 0);
        // lchown changes the link itself, not the folder it points to.
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);
        rig.toggleFile = root.filePath(QStringLiteral("sticky/link/toggle"));
        reason.replace(QStringLiteral("@DIR@"), rig.dir.path());
    } else if (kind == "folder") {
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("shared")));
        const QByteArray shared = QFile::encodeName(rig.dir.filePath(QStringLiteral("shared")));
        QVERIFY(::chmod(shared.constData(), 0777) == 0);
        rig.toggleFile = rig.dir.filePath(QStringLiteral("shared/toggle"));
    }
    // lstat describes a symlink itself rather than its target. When the path does not exist, both
    // stat blocks stay zeroed and still compare equal.
    struct stat before {};
    ::lstat(QFile::encodeName(rig.toggleFile).constData(), &before);

    const CliRun r = rig.run({"--quiet", "rc5", "0", "1"});
    QCOMPARE(r.code, 0);
    // rc5=1 in a planted file was not read, so the bit is clear: c0.
    QCOMPARE(rig.reports(), QStringList{"00 0e c0 04 00 00 00"});  // the bit clear: nothing was read
    QCOMPARE(r.err, QStringLiteral("tintaro-send: Warnung: der Toggle-Zustand kann nicht gespeichert werden: %1: %2\n")
                        .arg(rig.toggleFile, reason));
    QCOMPARE(readToggleFile(victim), victimContent);
    struct stat after {};
    ::lstat(QFile::encodeName(rig.toggleFile).constData(), &after);
    // Size, mode and modification time in nanoseconds must be unchanged, so the file was neither
    // written nor replaced.
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // In these cases nothing existed at the path, and the run must not have created it.
    if (kind == "folder" || kind == "link in shared" || kind == "foreign link in sticky")
        QVERIFY(!QFileInfo::exists(rig.toggleFile));
}

// XDG_RUNTIME_DIR is used only when it is the effective user's own folder with mode 0700 (root
// started with sudo -E gets the user's); else the cache folder in the effective user's home.
void TestCliCommands::foldersOfOthersAreNotUsed()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray home = qgetenv("HOME");
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    // QTemporaryDir creates owner-only folders, so the run folder starts as the user's own with
    // mode 0700 and is accepted.
    QTemporaryDir run;
    QTemporaryDir ownHome;
    qputenv("HOME", QFile::encodeName(ownHome.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
    const QString own = cli::defaultToggleFile();
    ::chmod(QFile::encodeName(run.path()).constData(), 0755);
    // With mode 0755 the runtime folder is passed over for the cache folder in HOME.
    const QString open = cli::defaultToggleFile();
    QString othersRuntime;
    QString othersHome;
    bool given = true;
    // As root, the run folder is given to uid 65534 and must be passed over. Then HOME is given
    // away too, so the expected path becomes root's own home from the password database, not HOME.
    if (::geteuid() == 0) {
        given = ::chmod(QFile::encodeName(run.path()).constData(), 0700) == 0 &&
                ::chown(QFile::encodeName(run.path()).constData(), 65534, 65534) == 0;
        othersRuntime = cli::defaultToggleFile();
        given = given && ::chown(QFile::encodeName(ownHome.path()).constData(), 65534, 65534) == 0;
        othersHome = cli::defaultToggleFile();
    }
    // The environment is restored before any QCOMPARE or QSKIP can leave the function.
    restore("XDG_RUNTIME_DIR", runtime);
    restore("HOME", home);
    QCOMPARE(own, run.path() + QStringLiteral("/tintaro-send.toggle"));
    QCOMPARE(open, ownHome.path() + QStringLiteral("/.cache/tintaro-send.toggle"));
    if (::geteuid() != 0)
        QSKIP("folders of another user need root to be made");
    QVERIFY(given);
    QCOMPARE(othersRuntime, ownHome.path() + QStringLiteral("/.cache/tintaro-send.toggle"));
    const passwd* pw = ::getpwuid(0);
    QVERIFY(pw);
    QCOMPARE(othersHome, QFile::decodeName(pw->pw_dir) + QStringLiteral("/.cache/tintaro-send.toggle"));
}

void TestCliCommands::toggleFileStaysLockedWhileSending()
{
    // From the read to the write: while the reports go out the file is locked and still holds
    // the bits that were read; afterwards it holds the inverted bits and is free.
    CliRig rig;
    rig.fake.plugTransmitter();
    int waits = 0;
    rig.toggleBusy = [&] { ++waits; };
    QList<bool> lockedAtSend;
    QList<QByteArray> contentAtSend;
    // At each of the three rgb sends the file must be locked and still hold the bits that were
    // read.
    rig.fake.onSend = [&] {
        lockedAtSend << isLocked(rig.toggleFile);
        contentAtSend << readToggleFile(rig.toggleFile);
    };
    writeToggleFile(rig.toggleFile, "rc5=1\nframe=0\n");
    QCOMPARE(rig.run({"rgb", "1", "2", "3"}).code, 0);
    QCOMPARE(lockedAtSend, (QList<bool>{true, true, true}));
    QCOMPARE(contentAtSend, QList<QByteArray>(3, "rc5=1\nframe=0\n"));
    // After the run only the frame bit is flipped (0 to 1); rc5 stays 1.
    QCOMPARE(readToggleFile(rig.toggleFile), QByteArray("rc5=1\nframe=1\n"));
    QVERIFY(!isLocked(rig.toggleFile));
    // No other run holds the lock, so the busy hook is never called.
    QCOMPARE(waits, 0);
}

void TestCliCommands::unwritableToggleFileWarnsAfterSending()
{
    // Its folder is a plain file: the frame still goes out, with the bit clear, and a warning.
    CliRig rig;
    rig.fake.plugTransmitter();
    // A regular file used as the folder makes saving fail with ENOTDIR, whose system text is
    // expected in the warning.
    rig.toggleFile = rig.writeFile(QStringLiteral("plain"), QByteArray()) + QStringLiteral("/toggle");
    const CliRun r = rig.run({"--quiet", "rc5", "0", "1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(rig.reports(), QStringList{"00 0e c0 04 00 00 00"});
    QCOMPARE(r.err, QStringLiteral("tintaro-send: Warnung: der Toggle-Zustand kann nicht gespeichert werden: %1: %2\n")
                        .arg(rig.toggleFile, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
}

void TestCliCommands::resetIsPacedWithRepeatAndDelay()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    QCOMPARE(rig.run({"--repeat", "3", "--delay", "40", "--module", "6", "reset"}).code, 0);
    // Module 6 gives address 27: 0xbb with the toggle bit, 0x9b without. --repeat 3 sends each
    // frame three times.
    QCOMPARE(rig.reports(), repeated("00 10 bb 80 00 00 00", 3) + repeated("00 10 9b 00 00 00 00", 3));
    // Every one of the six reports is followed by a 40 ms pause.
    QCOMPARE(rig.pauses, (std::vector<int>{40, 40, 40, 40, 40, 40}));
}

void TestCliCommands::directCommandsAreNotPaced()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    // Direct commands ignore --repeat and --delay: 3 + 2 + 1 = 6 reports and no pause.
    rig.run({"--repeat", "5", "--delay", "100", "rgb", "1", "2", "3"});
    rig.run({"--repeat", "5", "--delay", "100", "mode", "1", "--store"});
    rig.run({"--repeat", "5", "--delay", "100", "rc5", "1", "2"});
    QCOMPARE(rig.reports().size(), 6);
    QCOMPARE(rig.pauses, std::vector<int>{});
}

void TestCliCommands::refusedReportStopsTheRun_data()
{
    // The line with %1 for the system's text of the error, which depends on the locale.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("line");
    // The bracket holds the errno in hex: EPIPE 32 → 20, EIO 5, ENODEV 19 → 13, EACCES 13 → D.
    QTest::newRow("rc5 EPIPE") << QStringList{"rc5", "0", "1"} << EPIPE
                               << QStringLiteral("SET FEATURE ERROR: %1 (20)");
    QTest::newRow("rgb EIO") << QStringList{"rgb", "1", "2", "3"} << EIO << QStringLiteral("SET FEATURE ERROR: %1 (5)");
    QTest::newRow("reset ENODEV") << QStringList{"reset"} << ENODEV << QStringLiteral("SET FEATURE ERROR: %1 (13)");
    QTest::newRow("mode store EACCES") << QStringList{"mode", "1", "--store"} << EACCES
                                       << QStringLiteral("SET FEATURE ERROR: %1 (D)");
}

// Every report is refused. attempts of 1 shows the run stops at the first refused report, and no
// echo line is written for it.
void TestCliCommands::refusedReportStopsTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(int, errorCode);
    QFETCH(QString, line);
    CliRig rig;
    const QString id = rig.fake.plugTransmitter();
    rig.fake.setFailErrno(id, errorCode);
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, line.arg(QString::fromLocal8Bit(std::strerror(errorCode))) + u'\n');
    QCOMPARE(r.out, QString());
    QCOMPARE(rig.fake.attempts, 1);
}

TINTARO_REGISTER_TEST(TestCliCommands);
#include "test_commands.moc"
