/*
 * Matches a user-named path to a plugged-in HID device and tests whether the node opens. samePath
 * compares spellings first and resolved canonical paths second; deviceAtPath applies it to every
 * device the controller lists; checkDeviceOpens does a read-write open and close.
 */
#include "link/DevicePath.h"

#include "link/HidDevice.h"
#include "link/HidDeviceController.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool samePath(const QString& a, const QString& b)
{
    // Equal spellings match even when the path does not exist; a missing path canonicalises to
    // empty and so matches nothing else.
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

THidDevice* deviceAtPath(const THidDeviceController& controller, const QString& path,
                         const std::function<bool(THidDevice&)>& accept)
{
    THidDevice* found = nullptr;
    // The loop does not stop at a match, so the last listed device that matches wins.
    for (const auto& d : controller.devices())
        if (d->pluggedIn() && samePath(d->path(), path) && (!accept || accept(*d)))
            found = d.get();
    return found;
}

Result<void, int> checkDeviceOpens(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure{errno ? errno : EIO};
    ::close(fd);
    return {};
}
