/*
 * Converts file-name bytes to a QString and back without losing any byte. fileNameFromBytes
 * decodes each valid UTF-8 sequence and turns each byte that starts none into the lone low
 * surrogate U+DC00 plus that byte. fileNameToBytes finds those surrogates with escapedByteAt,
 * writes their bytes back and encodes the text between them as UTF-8. shownFileName uses the same
 * test to mask them.
 */
#include "sequence/FileName.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// A lone low surrogate in U+DC80..U+DCFF holds a byte; the second half of a pair does not.
bool escapedByteAt(const QString& name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    // Only 0x80..0xFF is checked, because a byte below 0x80 is always a valid one-byte sequence
    // and is never escaped. Testing the previous character keeps the low half of a real pair from
    // being read as a byte.
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at the start of s and its code point; 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
qsizetype utf8Sequence(QByteArrayView s, char32_t& codePoint)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    qsizetype length = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong two-byte forms; longer overlong forms fail the
    // minimum check below, e.g. E0 80 80 decodes to 0, which is below 0x800.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        codePoint = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        codePoint = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        codePoint = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const qsizetype length = utf8Sequence(bytes.sliced(i), codePoint);
        if (length == 0) {
            name += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[i])));
            // Only one byte is consumed, so a valid sequence that starts at the next byte still
            // decodes.
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            name += QChar(QChar::highSurrogate(codePoint));
            name += QChar(QChar::lowSurrogate(codePoint));
        } else {
            name += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return name;
}

QByteArray fileNameToBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!escapedByteAt(name, i))
            continue;
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += char(name[i].unicode() - EscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

QString shownFileName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (escapedByteAt(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}
