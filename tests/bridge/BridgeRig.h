#pragma once

#include "Bridge.h"
#include "tests/bridge/MqttRig.h"
#include "tests/support/FakeHidBackend.h"
#include "link/DeviceWatcher.h"

#include <functional>
#include <memory>

// The fake transmitter, also calling a hook at every report (to act in the middle of a send).
class HookedFakeHid : public FakeHidBackend {
public:
    std::function<void(int count)> onSend;
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length) override
    {
        auto r = FakeHidBackend::sendFeatureReport(device, data, length);
        if (onSend)
            onSend(int(sent.size()));
        return r;
    }
};

// A broker, the bridge in-process over the fake transmitter, and a client that sees every
// message under the bridge's topics and the discovery prefix.
class BridgeRig {
public:
    BridgeRig();
    ~BridgeRig();

    Broker broker;
    HookedFakeHid hid;
    DeviceWatcher watcher;
    bridge::BridgeConfig config;
    bridge::BridgeSetup setup;
    std::unique_ptr<bridge::Bridge> bridge;
    std::unique_ptr<TestClient> client;
    QString transmitter;  // identity of the plugged-in fake

    // Starts broker (unless running), client and bridge; with a transmitter plugged in first.
    // True once the bridge's status and sender topics say what they should.
    bool start(bool withTransmitter = true);
    QString topic(const QString& rest) const { return QStringLiteral("tintaro/testnode/") + rest; }
    // Publishes and waits until the bridge has run a command (or the timeout).
    bool command(const QString& rest, const QByteArray& payload, int timeoutMs = 5000);
    // Waits until the bridge has run `count` more commands than it had when `mark()` was taken.
    void mark() { m_marked = m_done; }
    bool waitDone(int count, int timeoutMs = 5000);
    // The reports since the last clearReports(), as hex ("00 10 88 0a 00 00 00").
    QStringList reports() const;
    void clearReports() { hid.sent.clear(); }
    void plug();
    void unplug();

private:
    int m_done = 0;
    int m_marked = 0;
};

// The text of a sequence file: step 0 at tick 0 with the given colour, the rest end marks.
QByteArray oneStepSequence(int modul, int red, int green, int blue);
