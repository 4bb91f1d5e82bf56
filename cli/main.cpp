// tintaro-send: the modules' commands from the command line, on the window's core.
#include "Arguments.h"
#include "TintaroSend.h"
#include "ToggleState.h"
#include "sequence/FileName.h"
#include "hidraw/HidapiBackend.h"
#include "link/DeviceLock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // File names may hold bytes that are not UTF-8: decoded losslessly, not by arguments().
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << fileNameFromBytes(argv[i]);

    QTextStream out(stdout);
    QTextStream err(stderr);
    HidapiBackend backend;
    cli::Environment env;
    env.backend = &backend;
    env.out = &out;
    env.err = &err;
    env.toggleFile = cli::defaultToggleFile();
    env.progress = ::isatty(STDERR_FILENO) == 1;
    env.openCheck = cli::checkOpen;
    env.lockFolder = DeviceLock::defaultStateFolder();
    int code = cli::runTintaroSend(args, env);
    out.flush();
    // Output that did not arrive (a full disk, a closed pipe) is a failure: a script would miss
    // the checksum or the device list.
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << "tintaro-send: die Standardausgabe kann nicht geschrieben werden: "
            << QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)) << '\n';
        if (code == cli::ExitOk)
            code = cli::ExitFailed;
    }
    err.flush();
    return code;
}
