/*
 * Reads and checks the bridge's configuration. An INI-like text with [mqtt], [sender] and [modul
 * N] sections is parsed into a BridgeConfig, and finishConfig then applies the command-line
 * overrides, derives a missing node from the host name and validates the prefixes, credentials and
 * TLS files. loadConfig opens the file through openRegular, caps its size and hands the text to
 * parseConfig. parseConfig checks only syntax, known keys and value ranges, so finishConfig must
 * run after it before the configuration is used. Every failure is returned as a German message
 * naming the key, file or line, and no failure throws.
 */
#include "BridgeConfig.h"

#include "link/Transmitter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bridge {

namespace {

// Allowed keys per section. parseConfig picks the list by section and refuses anything else, so a
// new key needs an entry here and its own branch in parseConfig.
const QStringList MqttKeys = {
    QStringLiteral("broker"),      QStringLiteral("username"), QStringLiteral("password_file"),
    QStringLiteral("tls_ca"),      QStringLiteral("tls_cert"), QStringLiteral("tls_key"),
    QStringLiteral("node"),        QStringLiteral("topic_prefix"), QStringLiteral("discovery_prefix")};
const QStringList SenderKeys = {QStringLiteral("repeat"), QStringLiteral("delay_ms"), QStringLiteral("virtual")};
const QStringList ModuleKeys = {QStringLiteral("name"), QStringLiteral("variant")};

// isLetterOrNumber alone would accept letters such as "ü"; the code-point check below 128 limits a
// node to ASCII letters and digits, "_" and "-".
bool nodeChar(QChar c)
{
    return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-';
}

bool validNode(const QString& node)
{
    return !node.isEmpty() && std::all_of(node.begin(), node.end(), nodeChar);
}

// A topic level path of our own: no wildcards, no empty levels, no leading or trailing "/", and
// no leading "$" (the broker's own topics, which "#" subscriptions do not see).
bool validPrefix(const QString& prefix)
{
    // A NUL character is refused as well as the wildcards, because it cannot appear in an MQTT
    // topic.
    if (prefix.isEmpty() || prefix.startsWith(u'$') || prefix.contains(u'+') || prefix.contains(u'#') ||
        prefix.contains(QChar(0)))
        return false;
    // Splitting on "/" leaves an empty string for a leading, trailing or doubled slash: "/home"
    // gives ["", "home"] and "a//b" gives ["a", "", "b"].
    return !prefix.split(u'/').contains(QString());
}

// toInt fails on empty text, non-digits and values that overflow int, so all of these get the same
// range message. For example, "70000" with the range 1..65535 fails.
Result<int, QString> boundedInt(const QString& text, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return Failure{QStringLiteral("„%1“ liegt nicht in %2..%3").arg(text).arg(min).arg(max)};
    return v;
}

Result<ModuleVariant, QString> variantFromText(const QString& text)
{
    // The text must equal variantName exactly, inner spaces included. The caller only trims the
    // ends.
    for (ModuleVariant v : {ModuleVariant::ATtiny85, ModuleVariant::ATtiny45, ModuleVariant::ATtiny45MS})
        if (text == variantName(v))
            return v;
    return Failure{QStringLiteral("unbekannte Variante „%1“ (ATtiny85, ATtiny45 oder ATtiny45 (MS))").arg(text)};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a file the bridge reads at start and checks it is a regular file. O_NONBLOCK: a FIFO
// must not hold the start (or --check) until someone writes to it. `secret` files (password,
// private key) must be no symbolic link either. Returns the descriptor.
Result<int, QString> openRegular(const QString& key, const QString& path, bool secret)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link, which
    // the check below turns into its own message. O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (secret ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (secret && errno == ELOOP)
            return Failure{QStringLiteral("%1 %2 ist ein symbolischer Verweis; die Datei selbst angeben").arg(key, path)};
        return Failure{QStringLiteral("%1 %2: %3").arg(key, path, errnoText(errno))};
    }
    struct stat st {};
    // The check uses fstat on the open descriptor rather than the path, so the file checked is the
    // file that will be read. Directories, devices and FIFOs are refused and closed here. On
    // success the caller owns the descriptor and must close it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure{QStringLiteral("%1 %2: keine reguläre Datei").arg(key, path)};
    }
    return fd;
}

// A password or private key: only its owner (root or the user running the bridge) may change
// it, others may not read it, and nobody else may swap it in its folder.
Result<void, QString> secretRules(const QString& key, const QString& path, int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Failure{QStringLiteral("%1 %2: %3").arg(key, path, errnoText(errno))};
    // The mode is formatted in octal for the messages: a file with mode 0640 shows as "640".
    const QString mode = QString::number(st.st_mode & 07777, 8);
    // Any read or write bit for others fails. The group may read, but group write is refused by
    // the next check.
    if (st.st_mode & (S_IROTH | S_IWOTH))
        return Failure{QStringLiteral("%1 %2 ist für andere Benutzer zugänglich (Modus %3); „chmod o-rwx %2“ verhindert das")
                           .arg(key, path, mode)};
    if (st.st_mode & S_IWGRP)
        return Failure{QStringLiteral("%1 %2 ist für die Gruppe schreibbar (Modus %3); „chmod g-w %2“ verhindert das")
                           .arg(key, path, mode)};
    // The owner must be root or the effective user, compared numerically by UID.
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return Failure{QStringLiteral("%1 %2 gehört weder root noch dem Benutzer der Bridge (UID %3)")
                           .arg(key, path)
                           .arg(st.st_uid)};
    // The folder is checked because whoever can write to it could rename another file into the
    // path, even when the file itself is locked down.
    const QString folder = QFileInfo(path).absolutePath();
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return Failure{QStringLiteral("%1 %2: Ordner %3: %4").arg(key, path, folder, errnoText(errno))};
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) || (dir.st_uid != 0 && dir.st_uid != ::geteuid()))
        return Failure{QStringLiteral("%1 %2 liegt in einem Ordner, in den andere schreiben können (%3)").arg(key, path, folder)};
    return {};
}

// The PEM certificates of a CA or client certificate file: at least one, each base64 whose DER
// is one SEQUENCE of exactly the decoded length. Catches a key, a text or a truncated file
// that the TLS library would only refuse when connecting.
Result<void, QString> certificateFile(const QString& key, const QString& path, int fd)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly))
        return Failure{QStringLiteral("%1 %2: %3").arg(key, path, file.errorString())};
    // At most 4 MiB is read. Certificates past that point are not looked at.
    const QByteArray text = file.read(4 * 1024 * 1024);
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const QByteArray end = "-----END CERTIFICATE-----";
    int found = 0;
    // Each BEGIN marker starts one certificate. Searching again from at + 1 finds the next marker
    // even when an END line is missing.
    for (qsizetype at = text.indexOf(begin); at >= 0; at = text.indexOf(begin, at + 1)) {
        const qsizetype stop = text.indexOf(end, at);
        // Without an END marker the body is empty, which decodes to nothing and fails the size
        // test below. simplified() turns the PEM line breaks into single spaces, and those spaces
        // are then removed.
        const QByteArray body = stop < 0 ? QByteArray() : text.mid(at + begin.size(), stop - at - begin.size()).simplified().replace(' ', "");
        const auto der = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray& d = der.decoded;
        // The DER must start with the SEQUENCE tag 0x30 and hold more than a tag and a length
        // byte.
        bool ok = der && d.size() > 4 && quint8(d[0]) == 0x30;
        if (ok) {
            // DER length: short form, or 0x8N followed by N bytes.
            qsizetype length = 0, header = 2;
            // Worked example: d[1] = 0x82 gives n = 2 and header = 4, and d[2..3] = 0x03 0x1A
            // gives length 794. The certificate passes only when the decoded data is exactly 798
            // bytes.
            const quint8 first = quint8(d[1]);
            if (first < 0x80) {
                length = first;
            } else {
                const int n = first & 0x7f;
                header = 2 + n;
                // When the length bytes run past the data, the loop stops early and the mismatch
                // check fails.
                for (int k = 0; k < n && 2 + k < d.size(); ++k)
                    length = (length << 8) | quint8(d[2 + k]);
            }
            // Trailing bytes after the SEQUENCE, or a truncated one, both fail this equality.
            ok = header + length == d.size();
        }
        if (!ok)
            return Failure{QStringLiteral("%1 %2: Zertifikat %3 ist kein gültiges PEM-Zertifikat").arg(key, path).arg(found + 1)};
        ++found;
    }
    // A file with no BEGIN marker at all, such as a key or plain text, ends here.
    if (found == 0)
        return Failure{QStringLiteral("%1 %2: kein Zertifikat („-----BEGIN CERTIFICATE-----“) in der Datei").arg(key, path)};
    return {};
}

} // namespace

// "alle" maps to AllModules and a single digit 0 to 6 maps to that module. Anything else, such as
// "7" or "03", gives -1.
int targetFromText(const QString& text)
{
    if (text == QLatin1String("alle"))
        return AllModules;
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'6')
        return text[0].unicode() - u'0';
    return -1;
}

QString targetText(int target)
{
    return target == AllModules ? QStringLiteral("alle") : QString::number(target);
}

// Each character a node may not contain becomes "_", so "pi.local" gives "pi_local". An empty host
// name gets a fixed default.
QString nodeFromHostName(const QString& hostName)
{
    QString node = hostName;
    for (QChar& c : node)
        if (!nodeChar(c))
            c = u'_';
    return node.isEmpty() ? QStringLiteral("tintaro") : node;
}

// Accepts "host", "host:port" and "[ipv6]" with or without ":port". For example, "[::1]:1884"
// gives host "::1" and port 1884, while "broker.lan" gives port 0 when no port is named. host and
// port are written only on success.
Result<void, QString> parseBroker(const QString& text, QString& host, int& port)
{
    QString h = text.trimmed();
    QString portText;
    if (h.startsWith(u'[')) {
        const qsizetype close = h.indexOf(u']');
        if (close < 0)
            return Failure{QStringLiteral("broker „%1“: „]“ fehlt").arg(text)};
        const QString rest = h.mid(close + 1);
        // Only ":PORT" may follow the bracket, so "[::1]x" is refused.
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return Failure{QStringLiteral("broker „%1“: nach „]“ nur „:PORT“").arg(text)};
        portText = rest.mid(1);
        if (rest.isEmpty())
            portText.clear();
        h = h.mid(1, close - 1);
        // "[::1]:" names the colon but no port.
        if (rest == QLatin1String(":"))
            return Failure{QStringLiteral("broker „%1“: der Port fehlt").arg(text)};
    } else if (const qsizetype colon = h.lastIndexOf(u':'); colon >= 0) {
        // More than one colon without brackets means a bare IPv6 address, which is ambiguous with
        // a port, so it is refused.
        if (h.indexOf(u':') != colon)
            return Failure{QStringLiteral("broker „%1“: IPv6-Adressen in eckigen Klammern angeben").arg(text)};
        portText = h.mid(colon + 1);
        h = h.left(colon);
        if (portText.isEmpty())
            return Failure{QStringLiteral("broker „%1“: der Port fehlt").arg(text)};
    }
    // The trimmed host must be non-empty and contain no inner space. "a b" is refused.
    if (h.isEmpty() || h.contains(u' '))
        return Failure{QStringLiteral("broker „%1“: kein Rechnername").arg(text)};
    int p = 0;
    if (!portText.isEmpty()) {
        const auto v = boundedInt(portText, 1, 65535);
        if (!v)
            return Failure{QStringLiteral("broker „%1“: Port %2").arg(text, v.error())};
        p = *v;
    }
    host = h;
    port = p;
    return {};
}

// Parses line by line while tracking the current section, the module target (-1 outside module
// sections) and the section/key pairs already seen. The fail lambda captures n, so messages carry
// 1-based line numbers.
Result<BridgeConfig, QString> parseConfig(const QByteArray& text, const QString& source)
{
    BridgeConfig c;
    QString section;
    int target = -1;
    QSet<QString> seen;            // "section/key" already given
    bool anyModuleSection = false;
    std::array<bool, TargetCount> moduleSections{};
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const auto fail = [&](const QString& why) -> Result<BridgeConfig, QString> {
            return Failure{QStringLiteral("%1, Zeile %2: %3").arg(source).arg(n + 1).arg(why)};
        };
        const QString line = lines[n].trimmed();
        // Comments are recognised only at the start of a trimmed line. A "#" after a value stays
        // part of the value.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return fail(QStringLiteral("„]“ fehlt"));
            // The section name is trimmed, so "[ mqtt ]" is accepted.
            section = line.mid(1, line.size() - 2).trimmed();
            target = -1;
            if (section.startsWith(QLatin1String("modul "))) {
                target = targetFromText(section.mid(6).trimmed());
                if (target < 0)
                    return fail(QStringLiteral("unbekanntes Modul in [%1] (0 bis 6 oder alle)").arg(section));
                // The name is normalised so that "[modul  3]" and "[modul 3]" share the same
                // duplicate-key ids.
                section = QStringLiteral("modul ") + targetText(target);
                moduleSections[std::size_t(target)] = true;
                // A [modul alle] section alone does not count as listing modules, so all modules
                // stay announced.
                if (target != AllModules)
                    anyModuleSection = true;
            } else if (section != QLatin1String("mqtt") && section != QLatin1String("sender")) {
                return fail(QStringLiteral("unbekannter Abschnitt [%1]").arg(section));
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return fail(QStringLiteral("„Schlüssel = Wert“ erwartet"));
        // The line splits at the first "=", so a value may itself contain "=".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (section.isEmpty())
            return fail(QStringLiteral("„%1“ steht vor dem ersten Abschnitt").arg(key));
        const QStringList& known = target >= 0 ? ModuleKeys
                                   : section == QLatin1String("mqtt") ? MqttKeys
                                                                     : SenderKeys;
        if (!known.contains(key))
            return fail(QStringLiteral("unbekannter Schlüssel „%1“ in [%2]").arg(key, section));
        // Duplicates are tracked per section name, so a key given in two separate blocks of the
        // same section is still refused.
        const QString id = section + u'/' + key;
        if (seen.contains(id))
            return fail(QStringLiteral("„%1“ steht in [%2] zweimal").arg(key, section));
        seen.insert(id);

        if (target >= 0) {
            ModuleConfig& m = c.modules[std::size_t(target)];
            if (key == QLatin1String("name")) {
                if (value.isEmpty())
                    return fail(QStringLiteral("name ist leer"));
                m.name = value;
            } else {
                // The "alle" section accepts only name. A variant must be set per module.
                if (target == AllModules)
                    return fail(QStringLiteral("variant gilt nur für einzelne Module"));
                const auto v = variantFromText(value);
                if (!v)
                    return fail(v.error());
                m.variant = *v;
            }
        } else if (section == QLatin1String("sender") && key == QLatin1String("virtual")) {
            if (value != QLatin1String("ja") && value != QLatin1String("nein"))
                return fail(QStringLiteral("virtual: „%1“ ist weder ja noch nein").arg(value));
            c.virtualTransmitter = value == QLatin1String("ja");
        } else if (section == QLatin1String("sender")) {
            // The repeat and delay ranges come from the Transmitter's constants.
            const auto v = key == QLatin1String("repeat")
                               ? boundedInt(value, Transmitter::RepeatCountMin, Transmitter::RepeatCountMax)
                               : boundedInt(value, 0, Transmitter::RepeatDelayMaxMs);
            if (!v)
                return fail(key + QStringLiteral(": ") + v.error());
            (key == QLatin1String("repeat") ? c.repeat : c.delayMs) = *v;
        } else if (key == QLatin1String("broker")) {
            // parseBroker writes c.host and c.port directly on success.
            if (const auto b = parseBroker(value, c.host, c.port); !b)
                return fail(b.error());
        } else {
            // All remaining mqtt keys refuse an empty value, so a key given without a value does
            // not silently clear a setting.
            if (value.isEmpty())
                return fail(QStringLiteral("%1 ist leer").arg(key));
            if (key == QLatin1String("username"))
                c.username = value;
            else if (key == QLatin1String("password_file"))
                c.passwordFile = value;
            else if (key == QLatin1String("tls_ca"))
                c.tlsCa = value;
            else if (key == QLatin1String("tls_cert"))
                c.tlsCert = value;
            else if (key == QLatin1String("tls_key"))
                c.tlsKey = value;
            else if (key == QLatin1String("node"))
                c.node = value;
            else if (key == QLatin1String("topic_prefix"))
                c.topicPrefix = value;
            else
                c.discoveryPrefix = value;
        }
    }
    // With modules listed, only those are lights; without, all seven.
    for (int m = 0; m < ModuleCount; ++m)
        c.modules[std::size_t(m)].announced = !anyModuleSection || moduleSections[std::size_t(m)];
    return c;
}

// A missing optional file yields the defaults. A file that exists must still open and parse, even
// when it is optional.
Result<BridgeConfig, QString> loadConfig(const QString& path, bool required)
{
    if (!required && !QFileInfo::exists(path))
        return BridgeConfig{};
    const auto fd = openRegular(QStringLiteral("--config"), path, false);
    if (!fd)
        return Failure{fd.error()};
    QFile file;
    // With AutoCloseHandle the QFile owns the descriptor once opened. Only a failed open leaves
    // closing to this code.
    if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return Failure{QStringLiteral("%1: %2").arg(path, file.errorString())};
    }
    // A configuration is a few hundred bytes; anything huge is not one. It is refused whole:
    // cut at the limit, the lines past it (a TLS or password setting) would be lost unsaid.
    constexpr qint64 SizeLimit = 1024 * 1024;
    // Reading one byte past the limit distinguishes a file of exactly 1 MiB from a larger one.
    const QByteArray text = file.read(SizeLimit + 1);
    if (text.size() > SizeLimit)
        return Failure{QStringLiteral("%1 ist zu groß für eine Konfigurationsdatei (mehr als %2 Bytes)")
                           .arg(path)
                           .arg(SizeLimit)};
    return parseConfig(text, path);
}

// Opens the file without following a symbolic link and enforces secretRules before reading. Only
// the first line counts as the password.
Result<QByteArray, QString> readPasswordFile(const QString& path)
{
    const QString key = QStringLiteral("password_file");
    const auto opened = openRegular(key, path, true);
    if (!opened)
        return Failure{opened.error()};
    const int fd = *opened;
    if (const auto rules = secretRules(key, path, fd); !rules) {
        ::close(fd);
        return Failure{rules.error()};
    }
    QByteArray content;
    char buffer[4096];
    ssize_t got = 0;
    // Reading stops at end of file or on a read error, and once 64 KiB has been collected. The
    // last chunk may overshoot that limit by up to 4095 bytes.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() < 65536)
        content.append(buffer, got);
    ::close(fd);
    const qsizetype end = content.indexOf('\n');
    QByteArray password = end >= 0 ? content.left(end) : content;
    // A Windows line ending is removed: "secret\r\n" gives "secret".
    if (password.endsWith('\r'))
        password.chop(1);
    // An empty first line fails even when later lines hold text.
    if (password.isEmpty())
        return Failure{QStringLiteral("password_file %1: die erste Zeile ist leer").arg(path)};
    return password;
}

// The order matters: the broker and node overrides apply first, the host-name fallback only when
// no node is set at all, and validation last, so an override is checked like a configured value.
Result<BridgeConfig, QString> finishConfig(BridgeConfig c, const ConfigOverrides& overrides, const QString& hostName)
{
    if (!overrides.broker.isEmpty())
        if (const auto b = parseBroker(overrides.broker, c.host, c.port); !b)
            return Failure{QStringLiteral("--broker: ") + b.error()};
    if (!overrides.node.isEmpty())
        c.node = overrides.node;
    if (c.node.isEmpty())
        c.node = nodeFromHostName(hostName);
    if (!validNode(c.node))
        return Failure{QStringLiteral("node „%1“: nur A-Z, a-z, 0-9, „_“ und „-“").arg(c.node)};
    if (!validPrefix(c.topicPrefix))
        return Failure{QStringLiteral("topic_prefix „%1“: kein „$“ am Anfang, keine „+“, „#“ und keine leeren Ebenen")
                           .arg(c.topicPrefix)};
    if (!validPrefix(c.discoveryPrefix))
        return Failure{
            QStringLiteral("discovery_prefix „%1“: kein „$“ am Anfang, keine „+“, „#“ und keine leeren Ebenen")
                .arg(c.discoveryPrefix)};
    // A password file requires a username. Here the file is read only to verify its rules and
    // content.
    if (!c.passwordFile.isEmpty()) {
        if (c.username.isEmpty())
            return Failure{QStringLiteral("password_file ohne username")};
        if (const auto p = readPasswordFile(c.passwordFile); !p)
            return Failure{p.error()};
    }
    // A client certificate and its key are accepted only together, and only with a CA file.
    if (c.tlsCert.isEmpty() != c.tlsKey.isEmpty())
        return Failure{QStringLiteral("tls_cert und tls_key nur zusammen")};
    if (!c.tlsCert.isEmpty() && c.tlsCa.isEmpty())
        return Failure{QStringLiteral("tls_cert braucht tls_ca")};
    // Each configured TLS file is opened and checked: the key by secretRules and the certificates
    // by parsing. certificateFile's QFile does not close the descriptor, so it is closed here on
    // every path.
    for (const auto& [key, path] : {std::pair{QStringLiteral("tls_ca"), c.tlsCa},
                                    std::pair{QStringLiteral("tls_cert"), c.tlsCert},
                                    std::pair{QStringLiteral("tls_key"), c.tlsKey}}) {
        if (path.isEmpty())
            continue;
        const bool secret = key == QLatin1String("tls_key");
        const auto fd = openRegular(key, path, secret);
        if (!fd)
            return Failure{fd.error()};
        const auto checked = secret ? secretRules(key, path, *fd) : certificateFile(key, path, *fd);
        ::close(*fd);
        if (!checked)
            return Failure{checked.error()};
    }
    return c;
}

} // namespace bridge
