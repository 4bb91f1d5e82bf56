/*
 * Checks that a byte payload is exactly one JSON value with only optional space, tab, newline or
 * carriage return around it, and returns the first fault as German text with its byte offset, or
 * an empty string when the text conforms. strictJsonFault builds one Checker and calls run once.
 * value picks the object, array, string, literal or number recogniser by the first byte, and all
 * of them advance the shared cursor m_i. Nothing is built: the text is only recognised.
 */
#include "StrictJson.h"

namespace bridge {

namespace {

// A recursive-descent recogniser of the RFC 8259 grammar. Depth is bounded so that a payload
// of 60,000 "[" cannot exhaust the stack.
class Checker {
public:
    explicit Checker(const QByteArray& text) : m_s(text.constData()), m_n(text.size()) {}

    QString run()
    {
        skipSpace();
        // When value fails, m_fault is already set, so it is returned as it stands.
        if (!value(0))
            return m_fault;
        skipSpace();
        // Anything but whitespace after the value is a fault: "1 2" fails at offset 2.
        if (m_i != m_n)
            fail("Text nach dem JSON-Wert");
        return m_fault;
    }

private:
    static constexpr int MaxDepth = 64;

    // Only the first fault is kept, with the offset at that moment, so nested failures report
    // where the trouble began. It returns false so callers can write return fail(...).
    bool fail(const char* what)
    {
        if (m_fault.isEmpty())
            m_fault = QStringLiteral("%1 (Zeichen %2)").arg(QString::fromUtf8(what)).arg(m_i);
        return false;
    }
    bool at(char c) const { return m_i < m_n && m_s[m_i] == c; }
    void skipSpace()
    {
        while (m_i < m_n && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }
    bool literal(const char* word)
    {
        // Advances past each matching byte. "tru" fails at offset 3 because at() is false past the
        // end.
        for (const char* p = word; *p; ++p, ++m_i)
            if (!at(*p))
                return fail("unbekanntes Wort");
        return true;
    }
    bool digits()
    {
        if (m_i >= m_n || m_s[m_i] < '0' || m_s[m_i] > '9')
            return fail("Ziffer erwartet");
        while (m_i < m_n && m_s[m_i] >= '0' && m_s[m_i] <= '9')
            ++m_i;
        return true;
    }
    // Optional minus, then a lone 0 or a digit run, then an optional fraction and exponent, each
    // needing at least one digit. "01" fails at offset 1, "1." and "1e" fail for the missing
    // digit, and "+1" or "-" fail in digits.
    bool number()
    {
        if (at('-'))
            ++m_i;
        if (at('0')) {
            ++m_i;
            if (m_i < m_n && m_s[m_i] >= '0' && m_s[m_i] <= '9')
                return fail("führende Null");
        } else if (!digits()) {
            return false;
        }
        if (at('.')) {
            ++m_i;
            if (!digits())
                return false;
        }
        if (at('e') || at('E')) {
            ++m_i;
            if (at('+') || at('-'))
                ++m_i;
            if (!digits())
                return false;
        }
        return true;
    }
    // One UTF-8 sequence starting at m_i (a lead byte >= 0x80), shortest form, no surrogates.
    bool utf8()
    {
        const auto b = [&](qsizetype k) { return static_cast<unsigned char>(m_s[k]); };
        const unsigned lead = b(m_i);
        int more = 0;
        unsigned cp = 0;
        // The code point is decoded to refuse overlong forms and surrogates. Lead bytes C0, C1 and
        // above F4 are refused at once, and E0 80 80 decodes to 0, below 0x800, so it fails.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            cp = lead & 0x07;
        } else {
            return fail("kein gültiges UTF-8");
        }
        // The last continuation byte sits at m_i + more, so a sequence cut off by the end of the
        // text fails here before any byte past the end is read.
        if (m_i + more >= m_n)
            return fail("kein gültiges UTF-8");
        for (int k = 1; k <= more; ++k) {
            if ((b(m_i + k) & 0xC0) != 0x80)
                return fail("kein gültiges UTF-8");
            cp = (cp << 6) | (b(m_i + k) & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return fail("kein gültiges UTF-8");
        m_i += more + 1;
        return true;
    }
    bool string()
    {
        ++m_i;  // the opening quote
        while (m_i < m_n) {
            const auto c = static_cast<unsigned char>(m_s[m_i]);
            if (c == '"') {
                ++m_i;
                return true;
            }
            if (c < 0x20)
                return fail("Steuerzeichen in einer Zeichenkette");
            if (c == '\\') {
                ++m_i;
                // A backslash as the last byte leaves the loop and reports the unterminated
                // string.
                if (m_i >= m_n)
                    break;
                const char e = m_s[m_i];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k) {
                        // A missing hex digit past the end reads as '\0' and fails the check.
                        const char h = m_i + k < m_n ? m_s[m_i + k] : '\0';
                        if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                            return fail("\\u ohne vier Hexziffern");
                    }
                    m_i += 5;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    ++m_i;
                } else {
                    return fail("unbekannte Escape-Folge");
                }
                continue;
            }
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            ++m_i;
        }
        return fail("Zeichenkette ohne Ende");
    }
    bool value(int depth)
    {
        // The top value has depth 0 and each container adds one. 65 nested empty arrays pass; with
        // 66, the innermost one is read at depth 65 and fails.
        if (depth > MaxDepth)
            return fail("zu tief verschachtelt");
        if (m_i >= m_n)
            return fail("Wert erwartet");
        switch (m_s[m_i]) {
        case '{': {
            ++m_i;
            skipSpace();
            if (at('}')) {
                ++m_i;
                return true;
            }
            for (;;) {
                skipSpace();
                // A trailing comma, as in {"a":1,}, fails here because '}' is not a quote.
                if (!at('"'))
                    return fail("Schlüssel in Anführungszeichen erwartet");
                if (!string())
                    return false;
                skipSpace();
                if (!at(':'))
                    return fail("„:“ erwartet");
                ++m_i;
                skipSpace();
                if (!value(depth + 1))
                    return false;
                skipSpace();
                if (at('}')) {
                    ++m_i;
                    return true;
                }
                if (!at(','))
                    return fail("„,“ oder „}“ erwartet");
                ++m_i;
            }
        }
        case '[': {
            ++m_i;
            skipSpace();
            if (at(']')) {
                ++m_i;
                return true;
            }
            for (;;) {
                skipSpace();
                if (!value(depth + 1))
                    return false;
                skipSpace();
                if (at(']')) {
                    ++m_i;
                    return true;
                }
                if (!at(','))
                    return fail("„,“ oder „]“ erwartet");
                ++m_i;
            }
        }
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        // Any other first byte goes to number, so a stray character or a bare word fails with
        // "Ziffer erwartet".
        default:
            return number();
        }
    }

    const char* m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
    QString m_fault;
};

} // namespace

// Empty means the whole text is one well-formed JSON value.
QString strictJsonFault(const QByteArray& text)
{
    return Checker(text).run();
}

} // namespace bridge
