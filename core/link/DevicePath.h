#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>

class THidDevice;
class THidDeviceController;

// Choosing a device by the path the user named (--device): the same for every program.

// The same node under another name (a symlink such as /dev/transmitter, a path through "..")
// counts as the same; two paths of which neither exists are the same only when equal.
bool samePath(const QString& a, const QString& b);

// The plugged-in device at `path` that `accept` takes (any, when empty): the last one the
// controller lists, as a device plugged in again comes after its old self. Null when none.
THidDevice* deviceAtPath(const THidDeviceController& controller, const QString& path,
                         const std::function<bool(THidDevice&)>& accept = {});

// Whether the node at `path` opens for reading and writing now (the errno when not): the check
// before a program takes the transmitter, so that it can say why it cannot send.
Result<void, int> checkDeviceOpens(const QString& path);
