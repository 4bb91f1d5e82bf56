// Bridge: the modules as lights on an MQTT broker, sending through the program's core.
#pragma once

#include "BridgeConfig.h"
#include "Messages.h"
#include "MqttClient.h"
#include "protocol/Protocol.h"
#include "link/Transmitter.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <deque>
#include <memory>
#include <variant>

class DeviceWatcher;
class HidBackend;
class THidDeviceController;
class TransmitterDiscovery;

namespace bridge {

// What the bridge needs besides its configuration.
struct BridgeSetup {
    QByteArray password;        // read from password_file by the caller
    QString devicePath;         // --device: only this transmitter; empty: found as the window finds it
    QString version;            // for the discovery's device block
    int keepaliveSeconds = 30;
    int reconnectFirstMs = 1000;
    int reconnectMaxMs = 60000;
};

// Listens for the light commands and uploads, queues them (the newest colour per light wins),
// sends their frames through the Transmitter and reports states, errors and results. The link
// to the transmitter follows hot-plug as in the window. Everything runs on the thread's event
// loop; paced frames and uploads keep serving the MQTT connection while they wait.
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
    const LightState& lightState(int target) const { return m_states[std::size_t(target)]; }
    // Commands waiting to be sent.
    int pending() const { return int(m_queue.size()); }

signals:
    // After a command's frames went out (or failed), for tests and the benchmark.
    void commandDone();

private:
    struct LightJob {
        int target;
        LightCommand command;
    };
    struct UploadJob {
        int target;
        UploadRequest request;
    };
    using Job = std::variant<LightJob, UploadJob>;

    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload);
    void onDeviceChange();
    void publishAll();
    void publishDiscovery();
    void publishState(int target);
    void publishKnownStates();
    void reportError(const QString& topic, const QString& error);
    void enqueue(Job job);
    void scheduleNext();
    void runNext();
    // Another program holds the transmitter: tries again shortly; a long wait is logged once.
    void waitForTransmitter();
    void runLight(const LightJob& job);
    void runUpload(const UploadJob& job);
    // One frame to the target's channel; a refusal's text goes to m_lastRefusal.
    void sendOnce(int target, const ChannelFrame& frame);
    PacedOutcome sendPaced(int target, const ChannelFrame& frame);
    QStringList effects(int target) const;

    BridgeConfig m_config;
    BridgeSetup m_setup;
    Topics m_topics;
    MqttClient m_client;
    std::unique_ptr<THidDeviceController> m_controller;
    Transmitter m_transmitter;
    std::unique_ptr<TransmitterDiscovery> m_discovery;
    std::array<LightState, TargetCount> m_states{};
    // Whether a light's state is known: set by a command of this run or taken from the state
    // an earlier run left retained. Unknown states are not published, so a restart does not
    // overwrite the last real state with made-up defaults.
    std::array<bool, TargetCount> m_known{};
    int m_stateSubscription = -1;   // message id of the subscription to our retained states
    std::deque<Job> m_queue;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_toggle = false;          // the direct frames' toggle, inverted after each command
    int m_senderPublished = -1;     // the last "sender" value published: -1 none, 0 offline, 1 online
    QString m_lastRefusal;          // the status text of the last refused report of a command
    QElapsedTimer m_busySince;      // since when another program holds the transmitter
    bool m_busyLogged = false;      // that wait has been logged
};

} // namespace bridge
