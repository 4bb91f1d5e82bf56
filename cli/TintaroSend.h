// cli::Environment and cli::runTintaroSend: one run of tintaro-send.
#pragma once

#include "TransmitterLookup.h"

#include <QString>
#include <QStringList>

#include <functional>

class HidBackend;
class QTextStream;

// One run of tintaro-send: parses the command line, finds the transmitter and sends.
namespace cli {

struct Environment {
    HidBackend* backend = nullptr;
    QTextStream* out = nullptr;  // the echo lines, the device list, CRC=0xHH
    QTextStream* err = nullptr;  // errors, the check's messages, the progress line
    QString toggleFile;          // where the toggle bits are kept between runs
    bool progress = false;       // standard error is a terminal: show the upload's progress
    OpenCheck openCheck;         // whether a device node opens; the errno value when not
    std::function<void(int)> pause;  // the pause of paced frames; empty: a real sleep
    std::function<void()> toggleBusy;  // another run holds the toggle file: called once before waiting
    std::function<void(int)> toggleWait;  // a pause between tries for that lock; empty: a real sleep
    QString lockFolder;          // where the transmitter's holder and toggle files go; empty: none
    std::function<void(int)> lockWait;  // a pause between tries for the transmitter; empty: a real sleep
};

// args without the program's name. Returns the exit code.
int runTintaroSend(const QStringList& args, const Environment& env);

} // namespace cli
