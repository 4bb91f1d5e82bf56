#include "Bridge.h"

#include "BridgeLog.h"
#include "protocol/ModeCommands.h"
#include "document/UploadSession.h"
#include "link/DeviceWatcher.h"
#include "link/Frames.h"
#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "link/TransmitterDiscovery.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace bridge {

namespace {

const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
constexpr qsizetype MaxPayload = 64 * 1024;

bool samePath(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool touches(int queuedTarget, int target)
{
    return queuedTarget == target || queuedTarget == AllModules || target == AllModules;
}

} // namespace

Bridge::Bridge(const BridgeConfig& config, const BridgeSetup& setup, HidBackend& hid, DeviceWatcher* watcher,
               QObject* parent)
    : QObject(parent),
      m_config(config),
      m_setup(setup),
      m_topics(config.topicPrefix, config.node, config.discoveryPrefix),
      m_controller(std::make_unique<THidDeviceController>(hid))
{
    // The discovery connects to the controller first, so onDeviceChange sees its choice.
    if (setup.devicePath.isEmpty())
        m_discovery = std::make_unique<TransmitterDiscovery>(*m_controller, m_transmitter);
    connect(m_controller.get(), &THidDeviceController::deviceChange, this, &Bridge::onDeviceChange);
    if (watcher)
        connect(watcher, &DeviceWatcher::devicesChanged, m_controller.get(),
                &THidDeviceController::DeviceChangeNotification);

    m_transmitter.setRepeatCount(config.repeat);
    m_transmitter.setRepeatDelayMs(config.delayMs);
    // The pause between paced frames serves the broker connection instead of sleeping.
    m_transmitter.setPause([this](int ms) { m_client.serve(ms); });

    connect(&m_client, &MqttClient::connected, this, &Bridge::onConnected);
    connect(&m_client, &MqttClient::message, this, &Bridge::onMessage);
    connect(&m_client, &MqttClient::subscribed, this, [this](int mid) {
        if (mid == m_stateSubscription && mid >= 0) {
            m_stateSubscription = -1;
            m_client.unsubscribe(m_topics.stateFilter());
        }
    });
}

Bridge::~Bridge() = default;

Result<void, QString> Bridge::start()
{
    MqttSettings s;
    s.host = m_config.host;
    s.port = m_config.effectivePort();
    s.clientId = QStringLiteral("tintaro-bridge-") + m_config.node;
    s.username = m_config.username;
    s.password = m_setup.password;
    s.tlsCa = m_config.tlsCa;
    s.tlsCert = m_config.tlsCert;
    s.tlsKey = m_config.tlsKey;
    s.keepaliveSeconds = m_setup.keepaliveSeconds;
    s.willTopic = m_topics.status();
    s.willPayload = Offline;
    s.reconnectFirstMs = m_setup.reconnectFirstMs;
    s.reconnectMaxMs = m_setup.reconnectMaxMs;
    if (const auto r = m_client.configure(s); !r)
        return r;
    qCInfo(bridgeLog).noquote() << QStringLiteral("Knoten %1 verbindet sich mit %2:%3%4")
                                       .arg(m_config.node, s.host)
                                       .arg(s.port)
                                       .arg(s.tlsCa.isEmpty() ? QString() : QStringLiteral(" (TLS)"));
    m_client.start();
    return {};
}

void Bridge::stop()
{
    m_client.stop(m_topics.status(), Offline);
}

void Bridge::onConnected()
{
    m_client.subscribe(m_topics.setFilter());
    m_client.subscribe(m_topics.uploadFilter());
    // Only for the states an earlier run left retained, which the broker sends right after its
    // confirmation: listening on longer would bring every state we publish back to us, and
    // with the broker's Nagle algorithm each such echo holds back the next command by up to a
    // delayed ACK.
    m_stateSubscription = m_client.subscribe(m_topics.stateFilter(), 0);
    m_client.subscribe(m_topics.birth());
    publishAll();
}

void Bridge::publishAll()
{
    m_client.publish(m_topics.status(), Online, true);
    m_senderPublished = transmitterPresent() ? 1 : 0;
    m_client.publish(m_topics.sender(), transmitterPresent() ? Online : Offline, true);
    publishDiscovery();
    publishKnownStates();
}

void Bridge::publishKnownStates()
{
    for (int t = 0; t < TargetCount; ++t)
        if (m_config.modules[std::size_t(t)].announced && m_known[std::size_t(t)])
            publishState(t);
}

void Bridge::publishDiscovery()
{
    for (int t = 0; t < TargetCount; ++t) {
        // A module left out of the configuration loses an entity announced by an earlier run.
        const QByteArray payload = m_config.modules[std::size_t(t)].announced
                                       ? discoveryPayload(m_config, m_topics, t, m_setup.version)
                                       : QByteArray();
        m_client.publish(m_topics.config(t), payload, true);
    }
}

void Bridge::publishState(int target)
{
    // QoS 0: the broker answers QoS 1 with a PUBACK, and with Nagle's algorithm on its side (the
    // default) that small unacknowledged packet holds back the next command to us by up to a
    // delayed ACK (40 ms). A lost state is sent again with the next command or connection.
    m_client.publish(m_topics.state(target), statePayload(m_states[std::size_t(target)], effects(target)), true, 0);
}

QStringList Bridge::effects(int target) const
{
    return effectList(slotCount(m_config, target));
}

void Bridge::reportError(const QString& topic, const QString& error)
{
    qCWarning(bridgeLog).noquote() << topic << ":" << error;
    m_client.publish(m_topics.error(), errorPayload(topic, error), false);
}

void Bridge::onDeviceChange()
{
    if (!m_setup.devicePath.isEmpty()) {
        THidDevice* chosen = nullptr;
        for (const auto& d : m_controller->devices())
            if (d->pluggedIn() && samePath(d->path(), m_setup.devicePath) &&
                d->vendorId() == TransmitterDiscovery::VendorId && d->productId() == TransmitterDiscovery::ProductId &&
                TransmitterDiscovery::deviceName(*d) == TransmitterDiscovery::ProductName)
                chosen = d.get();
        m_transmitter.setDevice(chosen);
    }
    const int present = transmitterPresent() ? 1 : 0;
    if (present == m_senderPublished)
        return;
    if (present)
        qCInfo(bridgeLog).noquote() << "Sender angeschlossen:" << m_transmitter.device()->path();
    else
        qCWarning(bridgeLog) << "kein Sender angeschlossen";
    if (m_client.isConnected()) {
        m_senderPublished = present;
        m_client.publish(m_topics.sender(), present ? Online : Offline, true);
    }
}

void Bridge::onMessage(const QString& topic, const QByteArray& payload)
{
    if (topic == m_topics.birth()) {
        // Home Assistant started again: it has lost what it did not keep retained.
        if (payload == Online) {
            qCInfo(bridgeLog) << "Home Assistant ist online: Lampen neu angemeldet";
            publishDiscovery();
            publishKnownStates();
        }
        return;
    }
    if (payload.size() > MaxPayload) {
        reportError(topic, QStringLiteral("Nachricht zu groß: %1 Bytes (höchstens 64 KiB)").arg(payload.size()));
        return;
    }
    const auto command = m_topics.command(topic);
    if (!command)
        return;
    const int target = targetFromText(command->target);
    if (command->kind == QLatin1String("state")) {
        // Our own states come back; before a light's state is known, the retained one of an
        // earlier run is taken, so that "brightness" alone scales the colour the light has.
        if (target >= 0 && !m_known[std::size_t(target)])
            if (const auto s = parseStatePayload(payload, effects(target))) {
                m_states[std::size_t(target)] = *s;
                m_known[std::size_t(target)] = true;
            }
        return;
    }
    if (target < 0 || !m_config.modules[std::size_t(target)].announced) {
        reportError(topic, QStringLiteral("unbekanntes Modul „%1“").arg(command->target));
        return;
    }
    qCDebug(bridgeLog).noquote() << topic << payload;
    if (command->kind == QLatin1String("set")) {
        auto light = parseLightCommand(payload, effects(target));
        if (!light) {
            reportError(topic, light.error());
            return;
        }
        enqueue(LightJob{target, *light});
    } else {
        auto upload = parseUploadRequest(payload, m_config, target);
        if (!upload) {
            reportError(topic, upload.error());
            m_client.publish(m_topics.uploadResult(target),
                             QJsonDocument(QJsonObject{{QStringLiteral("result"), QStringLiteral("error")},
                                                       {QStringLiteral("error"), upload.error()}})
                                 .toJson(QJsonDocument::Compact),
                             false);
            return;
        }
        enqueue(UploadJob{target, std::move(*upload)});
    }
}

void Bridge::enqueue(Job job)
{
    // A colour wheel sends a stream of colours: a waiting colour for the same light is replaced
    // by the newest, unless something for that light (or for all) waits behind it.
    if (auto* light = std::get_if<LightJob>(&job); light && !light->command.effect) {
        for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it) {
            const int queuedTarget = std::visit([](const auto& j) { return j.target; }, *it);
            if (!touches(queuedTarget, light->target))
                continue;
            auto* queued = std::get_if<LightJob>(&*it);
            if (queued && queued->target == light->target && !queued->command.effect) {
                queued->command = mergeCommands(queued->command, light->command);
                return;
            }
            break;
        }
    }
    m_queue.push_back(std::move(job));
    scheduleNext();
}

void Bridge::scheduleNext()
{
    if (m_scheduled || m_running || m_queue.empty())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &Bridge::runNext);
}

void Bridge::runNext()
{
    m_scheduled = false;
    if (m_queue.empty() || m_running)
        return;
    // The job holds the transmitter for all its frames. While another program holds it, the
    // command stays queued (a newer colour for the light still replaces it) and is tried again.
    TransmitterJob held(m_transmitter);
    if (!held) {
        waitForTransmitter();
        return;
    }
    if (m_busyLogged)
        qCInfo(bridgeLog) << "Sender wieder frei";
    m_busySince.invalidate();
    m_busyLogged = false;
    m_running = true;
    const Job job = std::move(m_queue.front());
    m_queue.pop_front();
    if (const auto* light = std::get_if<LightJob>(&job))
        runLight(*light);
    else
        runUpload(std::get<UploadJob>(job));
    m_running = false;
    emit commandDone();
    scheduleNext();
}

void Bridge::waitForTransmitter()
{
    constexpr int RetryMs = 50;
    constexpr qint64 LogAfterMs = 5000;
    if (!m_busySince.isValid())
        m_busySince.start();
    if (!m_busyLogged && m_busySince.elapsed() >= LogAfterMs) {
        m_busyLogged = true;
        const auto holder = m_transmitter.lockHolder();
        qCWarning(bridgeLog).noquote() << QStringLiteral("Sender belegt: ein anderes Programm überträgt gerade%1; "
                                                         "die Befehle warten")
                                              .arg(holder ? QStringLiteral(" (%1, PID %2)").arg(holder->program).arg(holder->pid)
                                                          : QString());
    }
    m_scheduled = true;
    QTimer::singleShot(RetryMs, this, &Bridge::runNext);
}

void Bridge::sendOnce(int target, const ChannelFrame& f)
{
    const SendOutcome outcome = m_transmitter.sendOnce(target, f);
    if (outcome.refused())
        m_lastRefusal = statusText(outcome);
}

PacedOutcome Bridge::sendPaced(int target, const ChannelFrame& f)
{
    const PacedOutcome outcome = m_transmitter.sendPaced(target, f);
    if (outcome.refused > 0)
        m_lastRefusal = frames::featureErrorText(outcome.error);
    return outcome;
}

void Bridge::runLight(const LightJob& job)
{
    const int t = job.target;
    const QString topic = m_topics.set(t);
    if (!transmitterPresent()) {
        reportError(topic, QStringLiteral("kein Sender angeschlossen: nichts gesendet"));
        return;
    }
    m_lastRefusal.clear();
    const LightCommand& c = job.command;
    const LightState next = applyCommand(m_states[std::size_t(t)], c);
    // Each action carries one toggle and inverts it afterwards, as the window's buttons do; the
    // bit is the transmitter's, shared with the other programs that send to it.
    const std::optional<SharedToggles> shared = m_transmitter.sharedToggles();
    if (shared)
        m_toggle = shared->extended;
    if (c.effect && c.on != false) {
        sendOnce(t, protocol::setModeFrame(*c.effect, m_toggle));
        m_toggle = !m_toggle;
    }
    if (sendsChannels(c)) {
        const auto levels = channelLevels(next);
        for (int channel = ChannelRed; channel <= ChannelBlue; ++channel)
            sendOnce(t, {m_toggle, channel, levels[std::size_t(channel)]});
        m_toggle = !m_toggle;
    }
    m_transmitter.setSharedToggles({shared ? shared->standard : false, m_toggle});
    if (!m_lastRefusal.isEmpty()) {
        reportError(topic, QStringLiteral("der Sender nimmt den Befehl nicht an: ") + m_lastRefusal);
        return;
    }
    m_states[std::size_t(t)] = next;
    m_known[std::size_t(t)] = true;
    if (t == AllModules)
        for (int m = 0; m < ModuleCount; ++m)
            if (m_config.modules[std::size_t(m)].announced) {
                m_states[std::size_t(m)] = next;
                m_known[std::size_t(m)] = true;
                publishState(m);
            }
    publishState(t);
}

void Bridge::runUpload(const UploadJob& job)
{
    const int t = job.target;
    const UploadRequest& r = job.request;
    const auto publishResult = [&](QJsonObject o) {
        if (!r.notes.isEmpty())
            o.insert(QStringLiteral("notes"), QJsonArray::fromStringList(r.notes));
        m_client.publish(m_topics.uploadResult(t), QJsonDocument(o).toJson(QJsonDocument::Compact), false);
    };
    if (!transmitterPresent()) {
        const QString error = QStringLiteral("kein Sender angeschlossen: nichts gesendet");
        reportError(m_topics.upload(t), error);
        publishResult({{QStringLiteral("result"), QStringLiteral("error")}, {QStringLiteral("error"), error}});
        return;
    }
    m_lastRefusal.clear();
    // Like the window, a refused frame does not stop the upload; the result counts it.
    UploadSession::Hooks hooks;
    hooks.frameSent = [this](const PacedOutcome& outcome, bool) {
        if (outcome.refused > 0)
            m_lastRefusal = frames::featureErrorText(outcome.error);
    };
    // Full percentages, the window's start values.
    const LoadedSequenceSource source(r.sequence, r.slotIndex, r.followIndex);
    const UploadResult uploaded =
        UploadSession(m_transmitter, source, RefusedFrames::CountAndGoOn, std::move(hooks)).run(t, r.sequence.maxSteps);
    int frames = uploaded.frames;
    int notSent = uploaded.notSent;
    const auto commit = [&](const auto& commitFrames) {
        for (const ChannelFrame& f : commitFrames) {
            ++frames;
            if (!sendPaced(t, f).reached())
                ++notSent;
        }
    };
    switch (r.then) {
    case Commit::Store:
        commit(protocol::storeFrames());
        break;
    case Commit::Play:
        commit(protocol::playFrames());
        break;
    case Commit::Abandon:
        commit(protocol::abandonFrames());
        break;
    case Commit::None:
        break;
    }
    const unsigned checksum = uploaded.checksum;
    QJsonObject o{{QStringLiteral("result"), notSent == 0 ? QStringLiteral("ok") : QStringLiteral("incomplete")},
                  {QStringLiteral("checksum"), QString::asprintf("0x%02X", checksum)},
                  {QStringLiteral("frames"), frames},
                  {QStringLiteral("not_sent"), notSent}};
    if (notSent > 0) {
        const QString error = QString::fromStdString(protocol::incompleteUploadText(notSent, frames)) +
                              (m_lastRefusal.isEmpty() ? QString() : QStringLiteral(" (") + m_lastRefusal + u')');
        o.insert(QStringLiteral("error"), error);
        reportError(m_topics.upload(t), error);
    }
    qCInfo(bridgeLog).noquote() << "Sequenz an Modul" << targetText(t) << "übertragen,"
                                << QString::asprintf("CRC=0x%02X", checksum);
    publishResult(o);
}

} // namespace bridge
