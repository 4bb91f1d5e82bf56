#pragma once

#include "VirtualTransmitter.h"

#include <QByteArray>
#include <QStringList>

#include <cstring>
#include <vector>

// Reports as hex text ("00 0e e0 48 …"), so a failed comparison shows the bytes.
inline QStringList hexOf(const std::vector<VirtualTransmitter::Bytes>& reports)
{
    QStringList list;
    for (const VirtualTransmitter::Bytes& report : reports)
        list << QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(report.data()), qsizetype(report.size())).toHex(' '));
    return list;
}

// The status after a refused report: the system's text for the errno (in whatever language
// the locale gives it) and the code in upper-case hex.
inline QString featureErrorOf(int error, const char* hexCode)
{
    return QStringLiteral("SET FEATURE ERROR: %1 (%2)")
        .arg(QString::fromLocal8Bit(std::strerror(error)), QLatin1String(hexCode));
}
