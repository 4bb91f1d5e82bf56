/*
 * Builds the three bytes of a transmitter frame and the report that carries them, and the texts
 * shown for a sent report and for a failed feature request. standardFrame and extendedFrame fill
 * FrameBytes, report copies it into a report behind a zero first byte, and channelAddress gives
 * the address of one colour channel of a module.
 */
#include "link/Frames.h"

#include <cstring>

namespace frames {

FrameBytes standardFrame(bool toggle, int address, int command)
{
    // Example: toggle set, address 3 gives 0xC0 | 0x20 | 0x03 = 0xE3; addresses above 31 wrap into
    // the low five bits.
    const auto b1 = std::uint8_t(0xC0 | (toggle ? 0x20 : 0) | (address & 0x1F));
    // Only six command bits fit; command 5 becomes 0x14.
    const auto b2 = std::uint8_t((command & 0x3F) << 2);
    // The first value is the frame's bit count: 14 here, 16 for the extended frame.
    return {14, b1, b2};
}

FrameBytes extendedFrame(bool toggle, int address, int data)
{
    // 0x80 rather than 0xC0 tells this frame from a standard one; the data keeps all eight bits.
    const auto b1 = std::uint8_t(0x80 | (toggle ? 0x20 : 0) | (address & 0x1F));
    return {16, b1, std::uint8_t(data & 0xFF)};
}

Report report(const FrameBytes& frame)
{
    Report r{};
    // Byte 0 stays 0 and the bytes after byte 3 stay zero from the value-initialisation above.
    r[0] = 0;
    r[1] = frame.bits;
    r[2] = frame.byte1;
    r[3] = frame.byte2;
    return r;
}

int channelAddress(int moduleIndex, int channel)
{
    // Each module gets four addresses: module 2, channel 1 gives 8 | 1 = 9.
    return (((moduleIndex & 0xFF) * 4) & 0xFF) | channel;
}

QString echoText(const Report& report)
{
    QString text = QStringLiteral("RC5-Daten: ");
    // Bytes 1..3 as two-digit upper-case hex: {14, 0xE3, 0x14} gives "RC5-Daten: 0E E3 14 " with a
    // trailing blank.
    for (int i = 1; i <= 3; ++i)
        text += QStringLiteral("%1 ").arg(report[i], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString featureErrorText(const QString& systemText, int errorCode)
{
    QString text = systemText;
    // Trailing blanks, line ends and dots are cut so the code in brackets follows the words
    // directly.
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == u' ' || last == u'\t' || last == u'\r' || last == u'\n' || last == u'.')
            text.chop(1);
        else
            break;
    }
    // The code is printed in upper-case hex: 13 gives "(D)".
    return QStringLiteral("SET FEATURE ERROR: %1 (%2)")
        .arg(text, QString::number(unsigned(errorCode), 16).toUpper());
}

QString featureErrorText(int errorCode)
{
    // The system's message for the code, in the local encoding.
    return featureErrorText(QString::fromLocal8Bit(std::strerror(errorCode)), errorCode);
}

} // namespace frames
