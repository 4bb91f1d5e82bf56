#pragma once

#include "tests/support/FakeHidBackend.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// tintaro-send run in-process over the fake HID backend, with its toggle file in a folder of
// its own. The fake outlives the runs, as the real devices do.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// The fake, also counting the reports that it refused, with a look at the moment of each send.
class CountingFakeHid : public FakeHidBackend {
public:
    int attempts = 0;
    std::function<void()> onSend;
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length) override
    {
        ++attempts;
        if (onSend)
            onSend();
        return FakeHidBackend::sendFeatureReport(device, data, length);
    }
};

class CliRig {
public:
    CliRig();

    CountingFakeHid fake;
    QTemporaryDir dir;
    QString toggleFile;
    bool progress = false;          // standard error is a terminal
    std::map<QString, int> openErrors;  // errno of opening a node, by path
    std::vector<int> pauses;        // every pause of a paced send, in ms
    std::function<void()> toggleBusy;  // a run finds the toggle file locked, before it waits
    std::vector<int> toggleWaits;      // every pause while waiting for that lock, in ms
    QString lockFolder;                // where the transmitter's holder and toggle files go
    std::vector<int> lockWaits;        // every pause while waiting for the transmitter, in ms
    std::function<void()> onLockWait;  // called at each of those pauses

    CliRun run(const QStringList& args);
    // Every report the fake received, as hex text ("00 10 9f 82 00 00 00").
    QStringList reports() const;
    // A file in the rig's folder; returns its path.
    QString writeFile(const QString& name, const QByteArray& content);
};

// A 16-bit frame's report written out from the report layout: id 0, 16 bits, 0x80 | toggle
// 0x20 | address, data, three zero bytes.
QString extendedReport(bool toggle, int address, int data);
// The same report n times (a paced frame).
QStringList repeated(const QString& report, int n);
