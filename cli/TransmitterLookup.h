#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class HidBackend;
class THidDevice;
class THidDeviceController;
class Transmitter;

// Finding the transmitter for one run of tintaro-send, and the device list of `list`.
namespace cli {

// Whether a device node opens for reading and writing; fails with the errno value.
using OpenCheck = std::function<Result<void, int>(const QString& path)>;

// The transmitter a run takes: the one at devicePath, or the one the window would take.
struct TransmitterChoice {
    THidDevice* device = nullptr;  // also when it cannot be opened
    QString problem;               // the message for exit 3; empty when the device opens
};
TransmitterChoice chooseTransmitter(THidDeviceController& controller, Transmitter& transmitter,
                                    const QString& devicePath, const OpenCheck& openCheck);

// One line per device with the transmitter's ids, fields separated by tabs: path, product
// string, serial number ("-" for none) and its state: "nicht der Sender" for one that is not the
// transmitter; else "ok", "keine Berechtigung" or "nicht zu öffnen: <reason>", followed by
// ", nicht genommen" for each transmitter but the one taken.
QStringList deviceListLines(THidDeviceController& controller, const THidDevice* taken, const OpenCheck& openCheck);

// "kein Sender gefunden …", naming the ids and the product string looked for.
QString notFoundMessage();
// A transmitter at path that cannot be opened: with EACCES/EPERM the hint to the udev rule.
QString cannotOpenMessage(const QString& path, int error);

// Makes the chosen transmitter the Transmitter's device. Fails with the message for exit 3.
Result<void, QString> takeTransmitter(THidDeviceController& controller, Transmitter& transmitter,
                                      const QString& devicePath, const OpenCheck& openCheck);

} // namespace cli
