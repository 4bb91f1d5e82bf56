/*
 * Runs tintaro-send's entry point in-process, so no real process or device is involved. run()
 * builds a cli::Environment from the rig's fields: the fake backend, string-backed output streams
 * and the toggle file. It replaces every pause and wait with a callback that records the requested
 * milliseconds instead of sleeping, which lets paced and waiting runs finish at once. The fake
 * keeps every report across runs, which reports() renders as hex. extendedReport and repeated
 * build the expected report lists.
 */
#include "tests/cli/CliRig.h"

#include "TintaroSend.h"

#include <QFile>
#include <QTextStream>

CliRig::CliRig()
{
    // The toggle file lives in the rig's temporary folder, so runs never touch the user's own
    // file, and successive runs on one rig share their toggle bits through it.
    toggleFile = dir.filePath(QStringLiteral("toggle"));
}

CliRun CliRig::run(const QStringList& args)
{
    CliRun result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    cli::Environment env;
    env.backend = &fake;
    env.out = &out;
    env.err = &err;
    env.toggleFile = toggleFile;
    env.progress = progress;
    // A path listed in openErrors fails to open with that errno; any other path opens.
    env.openCheck = [this](const QString& path) -> Result<void, int> {
        const auto it = openErrors.find(path);
        if (it == openErrors.end())
            return {};
        return Failure{it->second};
    };
    env.pause = [this](int ms) { pauses.push_back(ms); };
    env.toggleBusy = toggleBusy;
    env.toggleWait = [this](int ms) { toggleWaits.push_back(ms); };
    env.lockFolder = lockFolder;
    env.lockWait = [this](int ms) {
        lockWaits.push_back(ms);
        if (onLockWait)
            onLockWait();
    };
    // The streams buffer, so both are flushed before returning; otherwise result.out and
    // result.err could still be empty.
    result.code = cli::runTintaroSend(args, env);
    out.flush();
    err.flush();
    return result;
}

QStringList CliRig::reports() const
{
    return fake.sentHex();
}

QString CliRig::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString extendedReport(bool toggle, int address, int data)
{
    // Worked example: extendedReport(true, 3, 0xff) gives 0x80 | 0x20 | 3 = 0xa3, that is "00 10
    // a3 ff 00 00 00".
    return QString::asprintf("00 10 %02x %02x 00 00 00", 0x80 | (toggle ? 0x20 : 0) | address, data);
}

QStringList repeated(const QString& report, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << report;
    return list;
}
