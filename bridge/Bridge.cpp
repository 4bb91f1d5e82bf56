#include "Bridge.h"

#include "BridgeLog.h"
#include "protocol/ModeCommands.h"
#include "document/DocumentUploadSource.h"
#include "document/UploadSession.h"
#include "link/DevicePath.h"
#include "link/Frames.h"
#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "link/LinkSteps.h"
#include "link/TransmitterDiscovery.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bridge {

namespace {

const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
constexpr qsizetype MaxPayload = 64 * 1024;

} // namespace

LinkOptions Bridge::linkOptions(const BridgeConfig& config, const BridgeSetup& setup, HidBackend& hid,
                                DeviceWatcher* watcher, Transmitter::PauseFunction pause)
{
    LinkOptions options;
    options.backend = &hid;
    options.watcher = watcher;
    // --device: onDeviceChange takes the transmitter at that path instead.
    options.discovery = setup.devicePath.isEmpty();
    options.repeatCount = config.repeat;
    options.repeatDelayMs = config.delayMs;
    // The pause between paced frames serves the broker connection instead of sleeping.
    options.pause = std::move(pause);
    return options;
}

Bridge::Bridge(const BridgeConfig& config, const BridgeSetup& setup, HidBackend& hid, DeviceWatcher* watcher,
               QObject* parent)
    : QObject(parent),
      m_config(config),
      m_setup(setup),
      m_topics(config.topicPrefix, config.node, config.discoveryPrefix),
      m_link(linkOptions(config, setup, hid, watcher, [this](int ms) { m_client.serve(ms); }))
{
    // Connected after the link's discovery, so onDeviceChange sees its choice.
    connect(m_link.controller.get(), &THidDeviceController::deviceChange, this, &Bridge::onDeviceChange);

    connect(&m_client, &MqttClient::connected, this, &Bridge::onConnected);
    connect(&m_client, &MqttClient::message, this, &Bridge::onMessage);
    m_animationTimer.setInterval(FadeStepMs);
    connect(&m_animationTimer, &QTimer::timeout, this, &Bridge::stepAnimations);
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
    m_senderPublished = transmitterUsable() ? 1 : 0;
    m_client.publish(m_topics.sender(), transmitterUsable() ? Online : Offline, true);
    publishDiscovery();
    publishKnownStates();
    if (transmitterPresent() && !transmitterUsable())
        reportError(m_topics.sender(), unusableKind(), unusableText());
}

void Bridge::publishKnownStates()
{
    if (m_setup.emulator)
        takeEmulatedStates();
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

void Bridge::reportError(const QString& topic, ErrorKind kind, const QString& error)
{
    qCWarning(bridgeLog).noquote() << topic << ":" << error;
    m_client.publish(m_topics.error(), errorPayload(topic, kind, error), false);
}

void Bridge::onDeviceChange()
{
    if (!m_setup.devicePath.isEmpty()) {
        m_transmitter.setDevice(deviceAtPath(*m_link.controller, m_setup.devicePath, &TransmitterDiscovery::isTransmitter));
    }
    const int wasError = m_openError;
    m_openError = 0;
    if (transmitterPresent() && m_setup.openCheck)
        if (const auto opened = m_setup.openCheck(m_transmitter.device()->path()); !opened)
            m_openError = opened.error() ? opened.error() : EIO;
    const int present = transmitterUsable() ? 1 : 0;
    if (present == m_senderPublished && m_openError == wasError)
        return;
    if (present)
        qCInfo(bridgeLog).noquote() << "Sender angeschlossen:" << m_transmitter.device()->path();
    else if (transmitterPresent())
        reportError(m_topics.sender(), unusableKind(), unusableText());
    else
        qCWarning(bridgeLog) << "kein Sender angeschlossen";
    if (m_client.isConnected()) {
        m_senderPublished = present;
        m_client.publish(m_topics.sender(), present ? Online : Offline, true);
    }
}

ErrorKind Bridge::unusableKind() const
{
    if (!transmitterPresent())
        return ErrorKind::NoTransmitter;
    return m_openError == EACCES || m_openError == EPERM ? ErrorKind::NoPermission : ErrorKind::CannotOpen;
}

QString Bridge::unusableText() const
{
    if (!transmitterPresent())
        return QStringLiteral("kein Sender angeschlossen: nichts gesendet");
    const QString path = m_transmitter.device()->path();
    if (m_openError == EACCES || m_openError == EPERM)
        return QStringLiteral("der Sender %1 ist vorhanden, kann aber nicht geöffnet werden (keine Berechtigung): "
                              "die udev-Regel 71-tintaro-bridge.rules gibt ihn der Gruppe „tintaro“; sie gehört nach "
                              "/usr/lib/udev/rules.d oder /etc/udev/rules.d, dann „udevadm control --reload“ und den "
                              "Sender neu einstecken, und die Bridge muss in der Gruppe „tintaro“ laufen "
                              "(SupplementaryGroups=tintaro im Dienst)")
            .arg(path);
    return QStringLiteral("der Sender %1 ist vorhanden, kann aber nicht geöffnet werden: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(m_openError)));
}

void Bridge::onMessage(const QString& topic, const QByteArray& payload, bool retained)
{
    if (topic == m_topics.birth()) {
        // A retained birth only repeats what was true when we connected, and we announced then.
        if (retained)
            return;
        // Home Assistant started again: it has lost what it did not keep retained.
        if (payload == Online) {
            qCInfo(bridgeLog) << "Home Assistant ist online: Lampen neu angemeldet";
            publishDiscovery();
            publishKnownStates();
        }
        return;
    }
    const auto command = m_topics.command(topic);
    if (!command)
        return;
    const int target = targetFromText(command->target);
    if (retained && command->kind != QLatin1String("state")) {
        // A command someone left retained would run again at every start: only fresh ones act.
        if (!m_retainedLogged)
            qCWarning(bridgeLog).noquote() << "behaltene Befehle werden nicht ausgeführt, zuerst auf" << topic
                                           << "(„mosquitto_pub -r -n -t TOPIC“ löscht einen)";
        m_retainedLogged = true;
        return;
    }
    if (payload.size() > MaxPayload) {
        const QString error = QStringLiteral("Nachricht zu groß: %1 Bytes (höchstens 64 KiB)").arg(payload.size());
        if (command->kind == QLatin1String("upload") && target >= 0)
            refuseUpload(target, ErrorKind::TooLarge, error);
        else
            reportError(topic, ErrorKind::TooLarge, error);
        return;
    }
    if (command->kind == QLatin1String("state")) {
        // Our own states come back; before a light's state is known, the retained one of an
        // earlier run is taken, so that "brightness" alone scales the colour the light has.
        if (target >= 0 && !m_known[std::size_t(target)])
            if (const auto s = parseStatePayload(payload, effects(target))) {
                m_states[std::size_t(target)] = *s;
                m_desired[std::size_t(target)] = *s;
                m_shown[std::size_t(target)] = channelLevels(*s);
                m_known[std::size_t(target)] = true;
            }
        return;
    }
    if (target < 0 || !m_config.modules[std::size_t(target)].announced) {
        const QString error = QStringLiteral("unbekanntes Modul „%1“").arg(command->target);
        // Every refused upload is answered on its result topic, also one to a module not announced.
        if (command->kind == QLatin1String("upload") && target >= 0)
            refuseUpload(target, ErrorKind::UnknownModule, error);
        else
            reportError(topic, ErrorKind::UnknownModule, error);
        return;
    }
    qCDebug(bridgeLog).noquote() << topic << payload;
    if (command->kind == QLatin1String("set")) {
        auto light = parseLightCommand(payload, effects(target));
        if (!light) {
            reportError(topic, ErrorKind::InvalidCommand, light.error());
            return;
        }
        takeLightCommand(target, *light);
    } else if (command->kind == QLatin1String("upload")) {
        auto upload = parseUploadRequest(payload, m_config, target);
        if (!upload) {
            refuseUpload(target, ErrorKind::InvalidUpload, upload.error());
            return;
        }
        m_order.push_back(Entry{target, std::move(*upload)});
        scheduleNext();
    }
}

void Bridge::refuseUpload(int target, ErrorKind kind, const QString& error)
{
    reportError(m_topics.upload(target), kind, error);
    m_client.publish(m_topics.uploadResult(target),
                     QJsonDocument(QJsonObject{{QStringLiteral("result"), QStringLiteral("error")},
                                               {QStringLiteral("code"), errorCode(kind)},
                                               {QStringLiteral("error"), error}})
                         .toJson(QJsonDocument::Compact),
                     false);
}

void Bridge::scheduleNext()
{
    if (m_scheduled || m_running || m_order.empty())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &Bridge::runNext);
}

void Bridge::runNext()
{
    m_scheduled = false;
    if (m_running)
        return;
    // Everything the broker has for us first, so a colour that waits is already the newest.
    m_client.drain();
    if (m_order.empty())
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
    const Entry entry = std::move(m_order.front());
    m_order.pop_front();
    if (entry.upload)
        runUpload(entry.target, *entry.upload);
    else
        runLight(entry.target);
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

void Bridge::runUpload(int t, const UploadRequest& r)
{
    const auto publishResult = [&](QJsonObject o) {
        if (!r.notes.isEmpty())
            o.insert(QStringLiteral("notes"), QJsonArray::fromStringList(r.notes));
        m_client.publish(m_topics.uploadResult(t), QJsonDocument(o).toJson(QJsonDocument::Compact), false);
    };
    if (!transmitterUsable()) {
        const QString error = unusableText();
        reportError(m_topics.upload(t), unusableKind(), error);
        publishResult({{QStringLiteral("result"), QStringLiteral("error")},
                       {QStringLiteral("code"), errorCode(unusableKind())},
                       {QStringLiteral("error"), error}});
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
    const DocumentUploadSource source(*r.sequence);
    const UploadResult uploaded =
        UploadSession(m_transmitter, source, RefusedFrames::CountAndGoOn, std::move(hooks)).run(t, r.sequence->maxSteps());
    const StepOutcome committed = sendCommitStep(m_transmitter, t, r.then);
    if (committed.refusal)
        m_lastRefusal = frames::featureErrorText(committed.refusal->error);
    const int frames = uploaded.frames + committed.frames;
    const int notSent = uploaded.notSent + committed.notSent;
    const unsigned checksum = uploaded.checksum;
    QJsonObject o{{QStringLiteral("result"), notSent == 0 ? QStringLiteral("ok") : QStringLiteral("incomplete")},
                  {QStringLiteral("checksum"), QString::asprintf("0x%02X", checksum)},
                  {QStringLiteral("frames"), frames},
                  {QStringLiteral("not_sent"), notSent}};
    if (notSent > 0) {
        const QString error = QString::fromStdString(protocol::incompleteUploadText(notSent, frames)) +
                              (m_lastRefusal.isEmpty() ? QString() : QStringLiteral(" (") + m_lastRefusal + u')');
        o.insert(QStringLiteral("code"), errorCode(ErrorKind::Incomplete));
        o.insert(QStringLiteral("error"), error);
        reportError(m_topics.upload(t), ErrorKind::Incomplete, error);
    }
    qCInfo(bridgeLog).noquote() << "Sequenz an Modul" << targetText(t) << "übertragen,"
                                << QString::asprintf("CRC=0x%02X", checksum);
    publishResult(o);
}

} // namespace bridge
