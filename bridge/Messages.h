// The bridge's MQTT messages: topics, discovery and state payloads, and the commands it takes.
#pragma once

#include "BridgeConfig.h"
#include "base/Result.h"
#include "document/SequenceDocument.h"
#include "protocol/Upload.h"

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace bridge {

// Every topic the bridge publishes or listens to.
class Topics {
public:
    Topics(const QString& prefix, const QString& node, const QString& discoveryPrefix);
    QString status() const { return m_base + QStringLiteral("status"); }
    QString sender() const { return m_base + QStringLiteral("sender"); }
    QString error() const { return m_base + QStringLiteral("error"); }
    QString set(int target) const { return module(target) + QStringLiteral("/set"); }
    QString state(int target) const { return module(target) + QStringLiteral("/state"); }
    QString upload(int target) const { return module(target) + QStringLiteral("/upload"); }
    QString uploadResult(int target) const { return module(target) + QStringLiteral("/upload/result"); }
    QString setFilter() const { return m_base + QStringLiteral("modul/+/set"); }
    QString uploadFilter() const { return m_base + QStringLiteral("modul/+/upload"); }
    QString stateFilter() const { return m_base + QStringLiteral("modul/+/state"); }
    QString config(int target) const;
    QString birth() const { return m_discovery + QStringLiteral("/status"); }
    // What a topic under P/N/modul/ names: the target text (maybe unknown) and the command.
    struct Command {
        QString target;
        QString kind;  // "set", "upload" or "state"
    };
    std::optional<Command> command(const QString& topic) const;

private:
    QString module(int target) const { return m_base + QStringLiteral("modul/") + targetText(target); }
    QString m_base;  // "P/N/"
    QString m_node;
    QString m_discovery;
};

// A light as Home Assistant sees it. The module keeps colour and brightness while off.
struct LightState {
    bool on = false;
    std::array<int, 3> color{255, 255, 255};
    int brightness = 255;
    int effect = 0;  // mode number: 0 "Feste Farbe", 1.. "Sequenz 1"..
    bool operator==(const LightState&) const = default;
};

// The three channel values sent for a state: colour × brightness / 255, truncated; 0 when off.
std::array<int, 3> channelLevels(const LightState& state);

// "Feste Farbe", "Sequenz 1" … "Sequenz <slots>": the modes, as the window's "Modus:" lists them.
QStringList effectList(int slotCount);
// The sequence slots of a target: its variant's, for "alle" the fewest of the announced modules.
int slotCount(const BridgeConfig& config, int target);
QString lightName(const BridgeConfig& config, int target);

QByteArray discoveryPayload(const BridgeConfig& config, const Topics& topics, int target, const QString& version);
QByteArray statePayload(const LightState& state, const QStringList& effects);
// A state as statePayload writes it (a retained one from an earlier run); nothing when it is not one.
std::optional<LightState> parseStatePayload(const QByteArray& payload, const QStringList& effects);
// What went wrong with a message or a send. Programs reading P/N/error or an upload's result
// tell the cases apart by the code (errorCode), which stays as it is; the German text beside it
// is for people.
enum class ErrorKind {
    NoTransmitter,   // no transmitter plugged in: nothing sent
    NoPermission,    // the transmitter is there but may not be opened (udev rule, group)
    CannotOpen,      // the transmitter is there but does not open for another reason
    Refused,         // the transmitter refused a frame of the command
    Incomplete,      // frames of an upload reached the transmitter in none of their sendings
    TooLarge,        // the message is over 64 KiB
    UnknownModule,   // the topic names no announced module
    InvalidCommand,  // a light command that is no JSON or has a value out of range
    InvalidUpload,   // an upload command that is no JSON, misses a field or carries no usable sequence
};
// "no_transmitter", "no_permission", "cannot_open", "refused", "incomplete", "too_large",
// "unknown_module", "invalid_command", "invalid_upload".
QString errorCode(ErrorKind kind);
// {"topic": …, "code": …, "error": …} for P/N/error.
QByteArray errorPayload(const QString& topic, ErrorKind kind, const QString& error);

enum class Flash { Short, Long };
// How long a flash blinks (seconds, as discovery announces them) and its rhythm: on and off
// for half the period each.
constexpr int FlashShortSeconds = 2;
constexpr int FlashLongSeconds = 10;
constexpr int FlashPeriodMs = 1000;
constexpr int MaxTransitionSeconds = 3600;
// A fade steps at most ten times a second.
constexpr int FadeStepMs = 100;

// The JSON-schema light command. Fields that are absent stay unset.
struct LightCommand {
    std::optional<bool> on;
    std::optional<std::array<int, 3>> color;
    std::optional<int> brightness;
    std::optional<int> effect;  // mode number
    std::optional<int> transitionMs;
    std::optional<Flash> flash;
};
Result<LightCommand, QString> parseLightCommand(const QByteArray& payload, const QStringList& effects);
// The state after the command. A colour or brightness without "state" switches the light on;
// brightness 0 switches it off and keeps the brightness it had, as Home Assistant means it.
LightState applyCommand(LightState state, const LightCommand& command);
// Whether the command sends channel frames: all but one that only names an effect.
bool sendsChannels(const LightCommand& command);

struct UploadRequest {
    int slotIndex = 0;   // 0 "Sequenz 1" ..
    int followIndex = 0; // 0 keine, 1 Feste Farbe, S + 1 "Sequenz S"
    protocol::CommitStep then = protocol::CommitStep::None;
    // The checked sequence with the slot, follow-up and full percentages; shared, so a request
    // stays cheap to pass on.
    std::shared_ptr<SequenceDocument> sequence;
    QStringList notes;   // what the check corrected
};
// The upload command for `target`; the sequence must suit the target's variant.
Result<UploadRequest, QString> parseUploadRequest(const QByteArray& payload, const BridgeConfig& config, int target);

} // namespace bridge
