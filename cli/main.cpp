// tintaro-send: the modules' commands from the command line, on the window's core.
#include "Arguments.h"
#include "TintaroSend.h"
#include "ToggleState.h"
#include "base/StandardOutput.h"
#include "sequence/FileName.h"
#include "hidraw/HidapiBackend.h"
#include "link/DeviceLock.h"
#include "link/DevicePath.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <unistd.h>

int main(int argc, char** argv)
{
    stdoutput::guard("tintaro-send");
    QCoreApplication app(argc, argv);
    // File names may hold bytes that are not UTF-8: decoded losslessly, not by arguments().
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << fileNameFromBytes(argv[i]);

    // Written by descriptor: a failed write keeps its own reason.
    stdoutput::FdDevice output(STDOUT_FILENO);
    QTextStream out(&output);
    QTextStream err(stderr);
    HidapiBackend backend;
    cli::Environment env;
    env.backend = &backend;
    env.out = &out;
    env.err = &err;
    env.toggleFile = cli::defaultToggleFile();
    env.progress = ::isatty(STDERR_FILENO) == 1;
    env.openCheck = checkDeviceOpens;
    env.lockFolder = DeviceLock::defaultStateFolder();
    int code = cli::runTintaroSend(args, env);
    out.flush();
    // Output that did not arrive (a full disk, a closed pipe) is a failure: a script would miss
    // the checksum or the device list.
    err.flush();
    if (output.failure() != 0 || out.status() != QTextStream::Ok) {
        stdoutput::reportFailure("tintaro-send", output.failure() ? output.failure() : EIO);
        if (code == cli::ExitOk)
            code = cli::ExitFailed;
    }
    return code;
}
