/*
 * Parses the strict decimal integers that cells and files hold. readDecimal trims spaces and tabs,
 * takes one optional sign, then accepts ASCII digits only, checking for overflow before each digit
 * is added. readDecimal32 narrows that result to 32 bits, and decimalOr and the error text build
 * on it.
 */
#include "sequence/DecimalText.h"

#include <limits>

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

bool readDecimal(const QString& text, qint64& value)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == QLatin1Char('+') || text[begin] == QLatin1Char('-'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    // A text of blanks only, or a sign alone, has no digits and fails here.
    if (begin == end)
        return false;
    // Accumulate the magnitude as unsigned so that the most negative value fits too.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const quint64 digit = c - u'0';
        // Example for a positive text: after 922337203685477580, a final 7 gives exactly the
        // 64-bit maximum and passes, while an 8 fails; a negative text may end in that 8.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool readDecimal32(const QString& text, qint32& value)
{
    qint64 v = 0;
    if (!readDecimal(text, v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    value = qint32(v);
    return true;
}

qint32 decimalOr(const QString& text, qint32 fallback)
{
    qint32 v = 0;
    return readDecimal32(text, v) ? v : fallback;
}

QString conversionErrorText(const QString& text)
{
    return QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text);
}
