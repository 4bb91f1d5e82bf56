// Bridge: the modules as lights on an MQTT broker, sending through the program's core.
#pragma once

#include "BridgeConfig.h"
#include "Messages.h"
#include "MqttClient.h"
#include "protocol/Protocol.h"
#include "link/Transmitter.h"
#include "link/TransmitterLink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class DeviceWatcher;
class HidBackend;
namespace emulator {
class ModuleEmulator;
}

namespace bridge {

// What the bridge needs besides its configuration.
struct BridgeSetup {
    QByteArray password;        // read from password_file by the caller
    QString devicePath;         // --device: only this transmitter; empty: found as the window finds it
    QString version;            // for the discovery's device block
    int keepaliveSeconds = 30;
    int reconnectFirstMs = 1000;
    int reconnectMaxMs = 60000;
    // Whether a device node opens (the errno when not); none: every node counts as openable.
    std::function<Result<void, int>(const QString& path)> openCheck;
    // Virtual: the emulated modules the frames reach; the published states are theirs.
    const emulator::ModuleEmulator* emulator = nullptr;
};

// Listens for the light commands and uploads, sends their frames through the Transmitter and
// reports states, errors and results. Each light has at most one pending value, the newest:
// commands never queue behind a slow transmitter. Fades and flashes put their steps there too.
// The link to the transmitter follows hot-plug as in the window. Everything runs on the
// thread's event loop; paced frames and uploads keep serving the MQTT connection while they wait.
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(const BridgeConfig& config, const BridgeSetup& setup, HidBackend& hid, DeviceWatcher* watcher,
           QObject* parent = nullptr);
    ~Bridge() override;

    // Configures the MQTT client and starts connecting. Fails with the reason (bad TLS files).
    Result<void, QString> start();
    // Publishes "offline" and disconnects.
    void stop();

    Transmitter& transmitter() { return m_transmitter; }
    MqttClient& client() { return m_client; }
    const Topics& topics() const { return m_topics; }
    bool transmitterPresent() const { return m_transmitter.device() != nullptr; }
    // Present and openable: only then is "sender" online and are frames sent.
    bool transmitterUsable() const { return transmitterPresent() && m_openError == 0; }
    const LightState& lightState(int target) const { return m_states[std::size_t(target)]; }
    // Lights and uploads waiting to be sent.
    int pending() const { return int(m_order.size()); }

signals:
    // After a command's frames went out (or failed), for tests and the benchmark.
    void commandDone();

private:
    // What waits to be sent to one light: the newest of each kind of frame. A send that could
    // not happen leaves it in place, to be sent when it can; a newer command replaces it.
    struct PendingLight {
        std::optional<int> modeBefore;            // set-mode frame before the channels
        std::optional<std::array<int, 3>> levels; // the three channel values
        std::optional<int> modeAfter;             // an effect chosen after the colour
        std::optional<LightState> state;          // published once sent; none for a fade or flash step
        quint64 serial = 0;                       // tells a value replaced during its send
    };
    // A fade or a flash on a light, stepped by m_animationTimer.
    struct Animation {
        bool flash = false;
        std::array<int, 3> from{};   // fade: the levels shown at its start
        std::array<int, 3> to{};     // fade: the target's levels; flash: the "on" levels
        int durationMs = 0;
        QElapsedTimer clock;
        int lastStep = -1;
        std::array<int, 3> lastLevels{};
    };
    // The order of what waits: a light (its value in m_pending) or an upload.
    struct Entry {
        int target;
        std::optional<UploadRequest> upload;
    };

    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    void onDeviceChange();
    void publishAll();
    void publishDiscovery();
    void publishState(int target);
    void publishKnownStates();
    // P/N/error: the code of the kind beside the German text.
    void reportError(const QString& topic, ErrorKind kind, const QString& error);
    void takeLightCommand(int target, const LightCommand& command);
    void startAnimation(int target, Animation animation);
    void stepAnimations();
    // The target's pending value, created (and ordered last) when there is none.
    PendingLight& pendingFor(int target);
    void dropPending(int target);
    void refuseUpload(int target, ErrorKind kind, const QString& error);
    void scheduleNext();
    void runNext();
    // Another program holds the transmitter: tries again shortly; a long wait is logged once.
    void waitForTransmitter();
    void runLight(int target);
    void runUpload(int target, const UploadRequest& request);
    // One frame to the target's channel; a refusal's text goes to m_lastRefusal.
    void sendOnce(int target, const ChannelFrame& frame);
    QStringList effects(int target) const;
    static LinkOptions linkOptions(const BridgeConfig& config, const BridgeSetup& setup, HidBackend& hid,
                                   DeviceWatcher* watcher, Transmitter::PauseFunction pause);

    BridgeConfig m_config;
    BridgeSetup m_setup;
    Topics m_topics;
    MqttClient m_client;
    TransmitterLink m_link;
    Transmitter& m_transmitter = m_link.transmitter;
    std::array<LightState, TargetCount> m_states{};   // as sent and published
    std::array<LightState, TargetCount> m_desired{};  // after every command taken so far
    std::array<std::array<int, 3>, TargetCount> m_shown{};  // the channel levels last sent
    std::array<std::optional<PendingLight>, TargetCount> m_pending;
    std::array<std::optional<Animation>, TargetCount> m_animations;
    QTimer m_animationTimer;
    quint64 m_serial = 0;
    bool m_retainedLogged = false;
    // Whether a light's state is known: set by a command of this run or taken from the state
    // an earlier run left retained. Unknown states are not published, so a restart does not
    // overwrite the last real state with made-up defaults.
    std::array<bool, TargetCount> m_known{};
    int m_stateSubscription = -1;   // message id of the subscription to our retained states
    std::deque<Entry> m_order;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_toggle = false;          // the direct frames' toggle, inverted after each command
    int m_senderPublished = -1;     // the last "sender" value published: -1 none, 0 offline, 1 online
    QString m_lastRefusal;          // the status text of the last refused report of a command
    QElapsedTimer m_busySince;      // since when another program holds the transmitter
    bool m_busyLogged = false;      // that wait has been logged
    int m_openError = 0;            // errno of the failed open check of the present transmitter
    ErrorKind unusableKind() const; // why no frame can be sent now
    QString unusableText() const;   // the same in words
    // The state to publish after `sent` went out: with emulated modules, what they show.
    LightState observed(int target, const LightState& sent) const;
    // With emulated modules: every light's state taken from them (they start dark, whatever
    // an earlier run left retained).
    void takeEmulatedStates();
};

} // namespace bridge
