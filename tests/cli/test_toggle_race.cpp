// The toggle file's folder while another user swaps a symbolic link in its path: between the
// check of a folder and the creation of the file the link may point elsewhere. Whatever the
// timing, nothing may be written outside the user's own folders.
#include "tests/support/TestRegistry.h"

#include "ToggleState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets environment variables for its lifetime.
class EnvironmentChange {
public:
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvironmentChange()
    {
        for (const auto& [name, value] : m_saved)
            value.isNull() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
    }

private:
    void remember(const char* name) { m_saved.push_back({name, qgetenv(name)}); }
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// Every file and folder below `folder`.
QStringList everythingIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class TestToggleRace : public QObject {
    Q_OBJECT
private slots:
    void swappedLinkNeverLeadsOutside_data();
    void swappedLinkNeverLeadsOutside();
};

void TestToggleRace::swappedLinkNeverLeadsOutside_data()
{
    QTest::addColumn<QString>("variable");
    QTest::newRow("XDG_RUNTIME_DIR") << "XDG_RUNTIME_DIR";
    QTest::newRow("HOME/.cache") << "HOME";
}

// "own" is the user's 0700 folder, "theirs" a 0777 folder of another user (nobody when the test
// runs as root). The link ($XDG_RUNTIME_DIR, or ~/.cache) flips between them as fast as it can
// while 300 runs look for and write the toggle file.
void TestToggleRace::swappedLinkNeverLeadsOutside()
{
    QFETCH(QString, variable);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir root(scratch.path());
    for (const char* folder : {"own", "theirs", "path", "home"})
        QVERIFY(root.mkdir(QString::fromLatin1(folder)));
    const QByteArray own = QFile::encodeName(root.filePath("own"));
    const QByteArray theirs = QFile::encodeName(root.filePath("theirs"));
    // The link and its spare trade places in one step, again and again.
    const QByteArray link = QFile::encodeName(root.filePath(variable == "HOME" ? "home/.cache" : "path/link"));
    const QByteArray spare = QFile::encodeName(root.filePath("path/spare"));
    QCOMPARE(::chmod(own.constData(), 0700), 0);
    QCOMPARE(::chmod(theirs.constData(), 0777), 0);
    if (::geteuid() == 0)
        QCOMPARE(::chown(theirs.constData(), 65534, 65534), 0);
    QCOMPARE(::symlink(own.constData(), link.constData()), 0);
    QCOMPARE(::symlink(theirs.constData(), spare.constData()), 0);

    EnvironmentChange env;
    env.set("HOME", QFile::encodeName(root.filePath("home")));
    if (variable == "HOME")
        env.unset("XDG_RUNTIME_DIR");
    else
        env.set("XDG_RUNTIME_DIR", link);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop.load())
            if (::renameat2(AT_FDCWD, spare.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    constexpr int Runs = 300;
    int written = 0;
    int outside = 0;
    for (int i = 0; i < Runs; ++i) {
        const QString path = cli::defaultToggleFile();
        cli::ToggleFile file(path);
        cli::ToggleState state = file.load();
        state.standard = !state.standard;
        if (file.save(state).ok())
            ++written;
        const QStringList planted = everythingIn(QFile::decodeName(theirs));
        if (!planted.isEmpty()) {
            ++outside;
            for (const QString& p : planted)
                QFile::remove(p);
            QDir(QFile::decodeName(theirs)).removeRecursively();
            root.mkdir(QStringLiteral("theirs"));
            QCOMPARE(::chmod(theirs.constData(), 0777), 0);
            if (::geteuid() == 0)
                QCOMPARE(::chown(theirs.constData(), 65534, 65534), 0);
        }
    }
    stop = true;
    swapper.join();
    qInfo("%s: %d of %d runs wrote outside the user's folders, %d wrote the toggle file, %ld swaps", qPrintable(variable),
          outside, Runs, written, swaps.load());
    QCOMPARE(outside, 0);
    QVERIFY(swaps.load() > Runs);
    // The runs that wrote did so in the user's own folders.
    QVERIFY(written > 0);
    QVERIFY(QFile::exists(QFile::decodeName(own) + QStringLiteral("/tintaro-send.toggle")) ||
            QFile::exists(root.filePath("home/.cache/tintaro-send.toggle")));
}

TINTARO_REGISTER_TEST(TestToggleRace);
#include "test_toggle_race.moc"
