/*
 * Picks the transmitter that a command-line run uses, and lists the candidate devices with their
 * state. chooseTransmitter either runs a discovery on the controller, as the window does, or
 * resolves an explicit path. It then probes the chosen node through the injected OpenCheck.
 * takeTransmitter gives the choice to the Transmitter only when no problem was recorded.
 * deviceListLines walks the controller's devices and describes each plugged-in one that carries
 * the transmitter's ids: whether it opens, and whether it is the device taken.
 */
#include "TransmitterLookup.h"

#include "link/DevicePath.h"
#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "link/Transmitter.h"
#include "link/TransmitterDiscovery.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

QString orDash(const QString& text)
{
    // Empty product or serial strings become "-", so every list line keeps four tab-separated
    // fields that a script can split reliably.
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString errorText(int error)
{
    // strerror text is in the C locale's encoding, hence the local 8-bit decoding rather than
    // UTF-8.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString statusText(THidDevice& device, const THidDevice* taken, const OpenCheck& openCheck)
{
    // A device with the ids but not the rest of the transmitter's identity stops here, before any
    // open attempt is made.
    if (!TransmitterDiscovery::isTransmitter(device))
        return QStringLiteral("nicht der Sender");
    const auto opened = openCheck(device.path());
    QString state;
    if (opened)
        state = QStringLiteral("ok");
    else if (opened.error() == EACCES || opened.error() == EPERM)
        state = QStringLiteral("keine Berechtigung");
    else
        state = QStringLiteral("nicht zu öffnen: %1").arg(errorText(opened.error()));
    // Compared by address, so every transmitter but the taken one gets the suffix; with taken
    // null, every transmitter gets it.
    if (&device != taken)
        state += QStringLiteral(", nicht genommen");
    return state;
}

} // namespace

QStringList deviceListLines(THidDeviceController& controller, const THidDevice* taken, const OpenCheck& openCheck)
{
    QStringList lines;
    for (const auto& d : controller.devices()) {
        // Unplugged devices and devices without the ids produce no line at all, so an empty list
        // means no candidate was seen.
        if (!d->pluggedIn() || !TransmitterDiscovery::hasTransmitterIds(*d))
            continue;
        lines << QStringList{d->path(), orDash(d->GetProductName()), orDash(d->GetSerialNumber()),
                             statusText(*d, taken, openCheck)}
                     .join(u'\t');
    }
    return lines;
}

QString notFoundMessage()
{
    return QStringLiteral("kein Sender gefunden: gesucht wird ein HID-Gerät mit Hersteller-ID 16C0, "
                          "Produkt-ID 05DF und dem Produktnamen „%1“ ohne Seriennummer")
        .arg(TransmitterDiscovery::ProductName);
}

QString cannotOpenMessage(const QString& path, int error)
{
    if (error == EACCES || error == EPERM)
        // The seat's rule (uaccess) does not reach a user on ssh or in cron: name both ways.
        return QStringLiteral("der Sender %1 ist vorhanden, kann aber nicht geöffnet werden (keine Berechtigung). "
                              "Am Rechner angemeldet: die udev-Regel 70-tintaro-transmitter.rules gehört nach "
                              "/usr/lib/udev/rules.d oder /etc/udev/rules.d, dann „udevadm control --reload“ und den "
                              "Sender neu einstecken. Über ssh oder cron gilt diese Regel nicht: dann eine Regel mit "
                              "GROUP=\"plugdev\", MODE=\"0660\" (siehe „man tintaro-send“) und den Benutzer in der "
                              "Gruppe plugdev")
            .arg(path);
    // Any errno other than the permission pair gives only the path and the error text, with no
    // hint.
    return QStringLiteral("der Sender %1 ist vorhanden, kann aber nicht geöffnet werden: %2").arg(path, errorText(error));
}

TransmitterChoice chooseTransmitter(THidDeviceController& controller, Transmitter& transmitter,
                                    const QString& devicePath, const OpenCheck& openCheck)
{
    TransmitterChoice choice;
    // An empty path selects discovery; any other path must name a HID node that the controller
    // knows.
    if (devicePath.isEmpty()) {
        // As the window finds it: the first device handed out with the ids and the name.
        TransmitterDiscovery discovery(controller, transmitter);
        // One change notification runs the discovery's search, which leaves its pick as the
        // transmitter's device.
        discovery.HidCtlDeviceChange();
        choice.device = transmitter.device();
        transmitter.setDevice(nullptr);  // the discovery's end clears it; the caller sets it
        if (!choice.device) {
            choice.problem = notFoundMessage();
            return choice;
        }
    } else {
        // The same node under another name (a symlink such as /dev/transmitter) counts as the same.
        THidDevice* device = deviceAtPath(controller, devicePath);
        // A null result means the path matched no HID device the controller holds.
        if (!device) {
            choice.problem = QStringLiteral("%1 ist kein HID-Gerät; %2").arg(devicePath, notFoundMessage());
            return choice;
        }
        // A HID device that is not the transmitter is refused, with its name included so the user
        // sees what the path points at.
        if (!TransmitterDiscovery::isTransmitter(*device)) {
            choice.problem = QStringLiteral("%1 ist nicht der Sender (%2); %3")
                                 .arg(devicePath, TransmitterDiscovery::deviceName(*device), notFoundMessage());
            return choice;
        }
        choice.device = device;
    }
    // Both branches meet here: the device stays in the choice even when opening fails, so callers
    // still learn which device was meant.
    if (const auto opened = openCheck(choice.device->path()); !opened)
        choice.problem = cannotOpenMessage(choice.device->path(), opened.error());
    return choice;
}

Result<void, QString> takeTransmitter(THidDeviceController& controller, Transmitter& transmitter,
                                      const QString& devicePath, const OpenCheck& openCheck)
{
    const TransmitterChoice choice = chooseTransmitter(controller, transmitter, devicePath, openCheck);
    // Any problem, from "not found" to missing permission, becomes the failure, and the
    // Transmitter is left without a device, since the discovery's pick was cleared.
    if (!choice.problem.isEmpty())
        return Failure{choice.problem};
    transmitter.setDevice(choice.device);
    return {};
}

} // namespace cli
