// The two programs as processes, started the way a shell starts them: raw argument bytes, a
// chosen environment, standard output on a chosen file. What only main() decides is tested
// here: decoding file names, a failed write of the output, a display that cannot be reached.
#include "tests/support/TestRegistry.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Outcome {
    int code = -1;  // exit code; 128 + signal when killed by one
    QByteArray out;
    QByteArray err;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs program with args as given (bytes), the environment changed by `set` ("NAME=value") and
// `unset`; standard output goes to stdoutPath (a file of the scratch folder when empty).
Outcome run(const QByteArray& program, const QByteArrayList& args, const QByteArrayList& set,
            const QByteArrayList& unset, const QTemporaryDir& scratch, const QByteArray& stdoutPath = {})
{
    const QByteArray outPath = stdoutPath.isEmpty() ? QFile::encodeName(scratch.filePath("out")) : stdoutPath;
    const QByteArray errPath = QFile::encodeName(scratch.filePath("err"));

    QByteArrayList envList;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('='));
        bool drop = unset.contains(name);
        for (const QByteArray& s : set)
            drop = drop || s.startsWith(name + '=');
        if (!drop)
            envList << entry;
    }
    envList += set;
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& e : envList)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome o;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return o;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.isEmpty())
        o.out = readAll(scratch.filePath("out"));
    o.err = readAll(scratch.filePath("err"));
    return o;
}

const QByteArray Send = TINTARO_SEND_BINARY;
const QByteArray Window = TINTARO_BINARY;
const QByteArray Bridge = TINTARO_BRIDGE_BINARY;

// How standard output is lost: a full disk, a descriptor closed by the caller, a pipe whose
// reader has gone (as `| head -0`).
enum class LostOutput { Full, Closed, ClosedPipe };

// Runs program with args, its standard output lost as `how`, in the C locale (the system's
// reasons in English) and with SIGPIPE as a shell leaves it: by default.
Outcome runWithLostOutput(const QByteArray& program, const QByteArrayList& args, LostOutput how,
                          const QTemporaryDir& scratch)
{
    const QByteArray errPath = QFile::encodeName(scratch.filePath("err"));
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    QByteArrayList envList;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("LC_ALL=") && !QByteArray(*e).startsWith("LANGUAGE="))
            envList << QByteArray(*e);
    envList << "LC_ALL=C";
    std::vector<char*> envp;
    for (const QByteArray& e : envList)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    switch (how) {
    case LostOutput::Full:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case LostOutput::Closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    case LostOutput::ClosedPipe:
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return {};
        ::close(pipeEnds[0]);  // the reader is gone before the first write
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    Outcome o;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    if (spawned != 0)
        return o;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.err = readAll(scratch.filePath("err"));
    return o;
}

} // namespace

Q_DECLARE_METATYPE(LostOutput)

class TestPrograms : public QObject {
    Q_OBJECT
private slots:
    void sendTakesFileNamesThatAreNotUtf8();
    void sendFailsWhenItsOutputIsLost_data();
    void sendFailsWhenItsOutputIsLost();
    void everyProgramSaysWhyItsOutputIsLost_data();
    void everyProgramSaysWhyItsOutputIsLost();
    void windowNamesTheDisplayItCannotReach_data();
    void windowNamesTheDisplayItCannotReach();
};

// "lat\xe9.rgb" (Latin-1) is read: the run gets past the file to the missing transmitter (3)
// instead of "kann nicht gelesen werden" (1).
void TestPrograms::sendTakesFileNamesThatAreNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/lat\xe9.rgb";
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        const QByteArray content("[Sequenz]\nTS0=0\nTS1=65536\n");
        QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
    }
    const Outcome o = run(Send, {"--device", "/dev/tintaro-none", "upload", name, "--slot", "1"},
                          {"XDG_RUNTIME_DIR=" + QFile::encodeName(dir.path())}, {}, dir);
    QVERIFY2(!o.err.contains("gelesen"), o.err.constData());
    QCOMPARE(o.code, 3);

    // A missing file of such a name is named readably.
    const QByteArray missing = QFile::encodeName(dir.path()) + "/fehlt\xe9.rgb";
    const Outcome gone = run(Send, {"upload", missing, "--slot", "1"}, {}, {}, dir);
    QCOMPARE(gone.code, 1);
    QVERIFY2(gone.err.startsWith("tintaro-send: Datei " + QFile::encodeName(dir.path()) +
                                 "/fehlt\xef\xbf\xbd.rgb kann nicht gelesen werden"),
             gone.err.constData());
}

void TestPrograms::sendFailsWhenItsOutputIsLost_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::newRow("version") << QByteArrayList{"--version"};
    QTest::newRow("help") << QByteArrayList{"--help"};
}

// Standard output on a full disk: the run says so and ends with 1, not 0.
void TestPrograms::sendFailsWhenItsOutputIsLost()
{
    QFETCH(QByteArrayList, args);
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("/dev/full is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Outcome o = run(Send, args, {}, {}, dir, "/dev/full");
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.startsWith("tintaro-send: die Standardausgabe kann nicht geschrieben werden: "), o.err.constData());
    const Outcome fine = run(Send, args, {}, {}, dir);
    QCOMPARE(fine.code, 0);
    QVERIFY(fine.err.isEmpty());
}

void TestPrograms::everyProgramSaysWhyItsOutputIsLost_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<LostOutput>("how");
    QTest::addColumn<QByteArray>("err");
    struct Call {
        const char* row;
        QByteArray program;
        QByteArrayList args;
        QByteArray name;
    };
    // --check reads a configuration: the one written by init().
    const Call calls[] = {
        {"tintaro-send --help", Send, {"--help"}, "tintaro-send"},
        {"tintaro-send --version", Send, {"--version"}, "tintaro-send"},
        {"tintaro --help", Window, {"--help"}, "tintaro"},
        {"tintaro --version", Window, {"--version"}, "tintaro"},
        {"tintaro-bridge --help", Bridge, {"--help"}, "tintaro-bridge"},
        {"tintaro-bridge --version", Bridge, {"--version"}, "tintaro-bridge"},
        {"tintaro-bridge --check", Bridge, {"--config", "@CONFIG@", "--check"}, "tintaro-bridge"},
    };
    const struct {
        const char* row;
        LostOutput how;
        QByteArray reason;
    } losses[] = {
        {"/dev/full", LostOutput::Full, "No space left on device"},
        {"closed stdout", LostOutput::Closed, "Bad file descriptor"},
        {"closed pipe", LostOutput::ClosedPipe, "Broken pipe"},
    };
    for (const Call& c : calls)
        for (const auto& loss : losses)
            QTest::addRow("%s, %s", c.row, loss.row)
                << c.program << c.args << loss.how
                << c.name + ": die Standardausgabe kann nicht geschrieben werden: " + loss.reason + '\n';
}

// Exit 1 and the reason of the write that failed, never 0 or death by SIGPIPE (141).
void TestPrograms::everyProgramSaysWhyItsOutputIsLost()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArrayList, args);
    QFETCH(LostOutput, how);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("bridge.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[mqtt]\nbroker = 127.0.0.1\nnode = pruefung\n");
    config.close();
    for (QByteArray& a : args)
        a.replace("@CONFIG@", QFile::encodeName(config.fileName()));
    const Outcome o = runWithLostOutput(program, args, how, dir);
    QCOMPARE(o.err, err);
    QCOMPARE(o.code, 1);
}

void TestPrograms::windowNamesTheDisplayItCannotReach_data()
{
    QTest::addColumn<QByteArrayList>("set");
    QTest::addColumn<QByteArrayList>("unset");
    QTest::addColumn<QByteArray>("named");
    // Display numbers without a server socket.
    QByteArray display = ":97";
    for (int n = 97; n < 200 && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++n)
        display = ":" + QByteArray::number(n + 1);
    QTest::newRow("X server gone") << QByteArrayList{"DISPLAY=" + display}
                                   << QByteArrayList{"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << "DISPLAY=" + display;
    QTest::newRow("stale Wayland socket")
        << QByteArrayList{"WAYLAND_DISPLAY=tintaro-stale-0", "XDG_SESSION_TYPE=wayland",
                          "XDG_RUNTIME_DIR=" + QFile::encodeName(QDir::tempPath())}
        << QByteArrayList{"DISPLAY", "QT_QPA_PLATFORM"} << QByteArray("WAYLAND_DISPLAY=tintaro-stale-0");
}

// Instead of Qt's abort (134) after "Reinstalling the application may fix this problem": one
// message naming the display, and 1, as when no display is set at all.
void TestPrograms::windowNamesTheDisplayItCannotReach()
{
    QFETCH(QByteArrayList, set);
    QFETCH(QByteArrayList, unset);
    QFETCH(QByteArray, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Outcome o = run(Window, {}, set, unset, dir);
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains("tintaro: die Anzeige ist nicht erreichbar (" + named + ")"), o.err.constData());
    QVERIFY(!o.err.contains("Reinstalling"));
}

TINTARO_REGISTER_TEST(TestPrograms);
#include "test_programs.moc"
