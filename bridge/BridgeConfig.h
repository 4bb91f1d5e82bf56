// BridgeConfig: the settings of tintaro-bridge, read from its INI file and the command line.
#pragma once

#include "base/Result.h"
#include "sequence/RgbFile.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace bridge {

constexpr int ModuleCount = 7;   // modules 0..6
constexpr int AllModules = 7;    // "alle": addresses 28..31
constexpr int TargetCount = 8;   // the seven modules and "alle"
constexpr int DefaultPort = 1883;
constexpr int DefaultTlsPort = 8883;
inline const QString DefaultConfigFile = QStringLiteral("/etc/tintaro/bridge.conf");

struct ModuleConfig {
    bool announced = true;  // published as a light and accepting commands
    QString name;           // empty: "Modul M" / "Alle Module"
    ModuleVariant variant = ModuleVariant::ATtiny85;
};

struct BridgeConfig {
    QString host = QStringLiteral("localhost");
    int port = 0;  // 0: 1883, with TLS 8883
    QString username;
    QString passwordFile;
    QString tlsCa;
    QString tlsCert;
    QString tlsKey;
    QString node;  // empty: the host name, made topic-safe
    QString topicPrefix = QStringLiteral("tintaro");
    QString discoveryPrefix = QStringLiteral("homeassistant");
    // Pacing of the paced frames (upload, reset pairs), as the window's spin edits hold them.
    int repeat = 2;
    int delayMs = 0;
    bool virtualTransmitter = false;  // [sender] virtual = ja: emulated modules instead of USB
    std::array<ModuleConfig, TargetCount> modules;  // index AllModules is "alle"

    int effectivePort() const { return port > 0 ? port : (tlsCa.isEmpty() ? DefaultPort : DefaultTlsPort); }
    bool tls() const { return !tlsCa.isEmpty(); }
};

// The command line's overrides; empty ones leave the file's value.
struct ConfigOverrides {
    QString broker;  // HOST[:PORT]
    QString node;
};

// The file's text as read. Unknown sections and keys, repeated keys and bad values are errors
// naming the file and the line. `source` names the file in messages.
Result<BridgeConfig, QString> parseConfig(const QByteArray& text, const QString& source);
// Reads the file; a missing file is an error only when `required` (given with --config).
Result<BridgeConfig, QString> loadConfig(const QString& path, bool required);
// Applies the overrides and checks what the parts say together: the node name, TLS files and
// the password file (not readable by others, one non-empty line). Fills in the node default.
Result<BridgeConfig, QString> finishConfig(BridgeConfig config, const ConfigOverrides& overrides,
                                           const QString& hostName);
// HOST, HOST:PORT, [V6], [V6]:PORT.
Result<void, QString> parseBroker(const QString& text, QString& host, int& port);
// The host name as a node name: every character outside A-Z a-z 0-9 _ - becomes "_".
QString nodeFromHostName(const QString& hostName);
// The password: the file's first line. Refused when others may read the file.
Result<QByteArray, QString> readPasswordFile(const QString& path);

// "0".."6", "alle"; -1 for anything else.
int targetFromText(const QString& text);
QString targetText(int target);

} // namespace bridge
