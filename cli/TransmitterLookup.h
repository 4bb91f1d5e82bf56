#pragma once

#include "core/Result.h"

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
// The real check: opens the node and closes it again.
Result<void, int> checkOpen(const QString& path);

// Vendor and product id of the transmitter, and its name (product string, no serial number).
bool isTransmitter(THidDevice& device);

// One line per device with the transmitter's ids: path, product string, serial number ("-"
// for none) and "ok", "keine Berechtigung", "nicht der Sender" (or why it cannot be opened),
// separated by tabs.
QStringList deviceListLines(THidDeviceController& controller, const OpenCheck& openCheck);
// True when one of those lines ends in "ok".
bool anyUsable(THidDeviceController& controller, const OpenCheck& openCheck);

// "kein Sender gefunden …", naming the ids and the product string looked for.
QString notFoundMessage();
// A transmitter at path that cannot be opened: with EACCES/EPERM the hint to the udev rule.
QString cannotOpenMessage(const QString& path, int error);

// Makes the transmitter of this run the Transmitter's device: the one at devicePath, or the
// one the window would take. Fails with the message for exit 3.
Result<void, QString> takeTransmitter(THidDeviceController& controller, Transmitter& transmitter,
                                      const QString& devicePath, const OpenCheck& openCheck);

} // namespace cli
