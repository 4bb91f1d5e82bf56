#include "MqttClient.h"

#include "BridgeLog.h"

#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace bridge {

namespace {

// libmosquitto's global set-up, once per process.
struct LibraryInit {
    LibraryInit() { mosquitto_lib_init(); }
    ~LibraryInit() { mosquitto_lib_cleanup(); }
};

void ensureLibrary()
{
    static LibraryInit init;
}

QString mosqError(int rc)
{
    return QString::fromUtf8(mosquitto_strerror(rc));
}

QByteArray path(const QString& p)
{
    return QFile::encodeName(p);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The reason of a failed attempt in German, from the library's code, errno and its last error line.
QString reasonText(int rc, int error, const QString& libraryError, bool tls)
{
    if (libraryError.contains(QLatin1String("host name verification")))
        return QStringLiteral("der Rechnername passt nicht zum Zertifikat des Brokers");
    if (libraryError.contains(QLatin1String("certificate verify failed")))
        return QStringLiteral("dem Zertifikat des Brokers wird nicht vertraut (tls_ca prüfen)");
    if (libraryError.contains(QLatin1String("wrong version number")) ||
        libraryError.contains(QLatin1String("packet length too long")) ||
        libraryError.contains(QLatin1String("record layer failure")) || libraryError.contains(QLatin1String("unknown protocol")) ||
        // A plain MQTT listener closes on the first bytes of a handshake it cannot read.
        libraryError.contains(QLatin1String("unexpected eof while reading")))
        return QStringLiteral("kein TLS-Server an diesem Port");
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST) {
        if (error == ECONNREFUSED)
            return QStringLiteral("Verbindung abgelehnt (läuft der Broker, stimmt der Port?)");
        if (error == EHOSTUNREACH || error == ENETUNREACH || error == ETIMEDOUT || error == EHOSTDOWN)
            return QStringLiteral("Broker nicht erreichbar");
        // The connection ended during the TLS handshake without a TLS error: a plain MQTT
        // listener closes on the first bytes of a handshake it cannot read.
        if (tls && libraryError.isEmpty())
            return QStringLiteral("kein TLS-Server an diesem Port");
    }
    if (rc == MOSQ_ERR_KEEPALIVE)
        return QStringLiteral("keine Antwort des Brokers");
    if (rc == MOSQ_ERR_EAI)
        return QStringLiteral("Rechnername des Brokers nicht auflösbar");
    if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
        return QStringLiteral("TLS-Verbindung gescheitert") +
               (libraryError.isEmpty() ? QString() : QStringLiteral(" (") + libraryError + u')');
    if (rc == MOSQ_ERR_CONN_LOST)
        return QStringLiteral("der Broker hat die Verbindung beendet");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

MqttClient::MqttClient(QObject* parent) : QObject(parent)
{
    ensureLibrary();
    m_misc = new QTimer(this);
    m_misc->setInterval(1000);
    connect(m_misc, &QTimer::timeout, this, &MqttClient::housekeeping);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &MqttClient::reconnect);
}

MqttClient::~MqttClient()
{
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_mosq)
        mosquitto_destroy(m_mosq);
}

Result<void, QString> MqttClient::configure(const MqttSettings& settings)
{
    m_settings = settings;
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    const QByteArray id = settings.clientId.toUtf8();
    m_mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq)
        return Failure{QStringLiteral("MQTT-Client kann nicht angelegt werden")};
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Small packets (a PUBACK, then a state) must not wait for the broker's delayed ACK.
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttClient::onMessage);
    mosquitto_log_callback_set(m_mosq, &MqttClient::onLog);
    mosquitto_subscribe_callback_set(m_mosq, &MqttClient::onSubscribe);

    if (!settings.username.isEmpty()) {
        const QByteArray user = settings.username.toUtf8();
        const int rc = mosquitto_username_pw_set(m_mosq, user.constData(),
                                                 settings.password.isEmpty() ? nullptr : settings.password.constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return Failure{QStringLiteral("username: ") + mosqError(rc)};
    }
    if (!settings.willTopic.isEmpty()) {
        const QByteArray topic = settings.willTopic.toUtf8();
        const int rc = mosquitto_will_set(m_mosq, topic.constData(), int(settings.willPayload.size()),
                                          settings.willPayload.constData(), 1, true);
        if (rc != MOSQ_ERR_SUCCESS)
            return Failure{QStringLiteral("Last Will: ") + mosqError(rc)};
    }
    if (!settings.tlsCa.isEmpty()) {
        const QByteArray ca = path(settings.tlsCa);
        const QByteArray cert = path(settings.tlsCert);
        const QByteArray key = path(settings.tlsKey);
        const int rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                                         key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return Failure{QStringLiteral("TLS: ") + mosqError(rc)};
    }
    return {};
}

void MqttClient::start()
{
    if (!m_mosq || m_started)
        return;
    m_started = true;
    m_stopping = false;
    m_retryDelayMs = m_settings.reconnectFirstMs;
    m_misc->start();
    const QByteArray host = m_settings.host.toUtf8();
    ++m_attempts;
    m_attemptAtMs = nowMs();
    m_libraryError.clear();
    errno = 0;
    const int rc = mosquitto_connect_async(m_mosq, host.constData(), m_settings.port, m_settings.keepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        failed(rc);
        scheduleReconnect();
    }
    syncSocket();
}

void MqttClient::stop(const QString& topic, const QByteArray& payload)
{
    if (!m_mosq)
        return;
    m_stopping = true;
    m_retry->stop();
    if (m_connected) {
        if (!topic.isEmpty())
            publish(topic, payload, true);
        mosquitto_disconnect(m_mosq);
        // Let the last messages and the DISCONNECT out before the socket goes.
        for (int i = 0; i < 20 && mosquitto_socket(m_mosq) >= 0; ++i)
            mosquitto_loop(m_mosq, 50, 1);
    }
    m_misc->stop();
    m_connected = false;
    m_started = false;
    syncSocket();
}

void MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain, int qos)
{
    if (!m_mosq)
        return;
    const QByteArray t = topic.toUtf8();
    const int rc = mosquitto_publish(m_mosq, nullptr, t.constData(), int(payload.size()), payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
        qCWarning(bridgeLog).noquote() << "Senden auf" << topic << "fehlgeschlagen:" << mosqError(rc);
    syncSocket();
}

int MqttClient::subscribe(const QString& pattern, int qos)
{
    if (!m_mosq)
        return -1;
    const QByteArray p = pattern.toUtf8();
    int mid = -1;
    if (mosquitto_subscribe(m_mosq, &mid, p.constData(), qos) != MOSQ_ERR_SUCCESS)
        mid = -1;
    syncSocket();
    return mid;
}

void MqttClient::unsubscribe(const QString& pattern)
{
    if (!m_mosq)
        return;
    const QByteArray p = pattern.toUtf8();
    mosquitto_unsubscribe(m_mosq, nullptr, p.constData());
    syncSocket();
}

void MqttClient::serve(int ms)
{
    if (!m_mosq)
        return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int wait = int(std::max<long long>(left, 0));
        if (mosquitto_socket(m_mosq) >= 0) {
            // The library's own loop step: waits on the socket up to `wait`, then reads, writes
            // and keeps the connection alive.
            mosquitto_loop(m_mosq, wait, 1);
        } else if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 50)));
        }
    } while (Clock::now() < deadline);
    syncSocket();
}

void MqttClient::drain()
{
    if (!m_mosq)
        return;
    // Bounded, so a flood cannot keep the sender from ever running.
    for (int i = 0; i < 100000; ++i) {
        const int fd = mosquitto_socket(m_mosq);
        if (fd < 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        if (mosquitto_loop(m_mosq, 0, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    if (mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq))
        mosquitto_loop(m_mosq, 0, 1);
    syncSocket();
}

// The socket may be read or written: one turn of the client's loop does either.
void MqttClient::socketReady()
{
    errno = 0;
    const int rc = mosquitto_loop(m_mosq, 0, 1);
    if (rc != MOSQ_ERR_SUCCESS && !m_connected)
        failed(rc);
    syncSocket();
    watch();
}

void MqttClient::housekeeping()
{
    if (mosquitto_socket(m_mosq) >= 0) {
        mosquitto_loop_misc(m_mosq);
        // A TLS handshake may wait for a step no socket event announces.
        if (!m_connected)
            mosquitto_loop(m_mosq, 0, 1);
    }
    syncSocket();
    watch();
}

void MqttClient::watch()
{
    if (!m_started || m_stopping || m_connected || m_retry->isActive())
        return;
    const bool noSocket = mosquitto_socket(m_mosq) < 0;
    const bool tooLong = nowMs() - m_attemptAtMs > m_settings.attemptTimeoutMs;
    if (!noSocket && !tooLong)
        return;
    if (!noSocket)
        mosquitto_disconnect(m_mosq);  // closes the socket of the stuck attempt
    failed(noSocket ? MOSQ_ERR_NO_CONN : MOSQ_ERR_KEEPALIVE);
    syncSocket();
    scheduleReconnect();
}

void MqttClient::failed(int rc)
{
    const QString reason = reasonText(rc, errno, m_libraryError, !m_settings.tlsCa.isEmpty());
    // A client id taken over stays the reason while connections keep ending short.
    if (reason == m_problem || m_shortLived >= 3)
        return;
    m_problem = reason;
    qCWarning(bridgeLog).noquote() << "keine Verbindung zu" << QStringLiteral("%1:%2:").arg(m_settings.host).arg(m_settings.port)
                                   << reason;
}

void MqttClient::syncSocket()
{
    const int fd = m_mosq ? mosquitto_socket(m_mosq) : -1;
    if (fd != m_fd) {
        // The library closed or replaced its socket: the old notifiers must not see the number
        // again. They may be in their own signal right now, hence deleteLater.
        for (QSocketNotifier* n : {m_readNotifier, m_writeNotifier})
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        m_readNotifier = m_writeNotifier = nullptr;
        m_fd = fd;
        if (fd >= 0) {
            m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttClient::socketReady);
            m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttClient::socketReady);
        }
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_mosq));
}

void MqttClient::scheduleReconnect()
{
    if (m_stopping || !m_started || m_connected || m_retry->isActive())
        return;
    qCDebug(bridgeLog).noquote() << "neuer Verbindungsversuch in" << m_retryDelayMs << "ms";
    m_retry->start(m_retryDelayMs);
    m_retryDelayMs = std::min(m_retryDelayMs * 2, m_settings.reconnectMaxMs);
}

void MqttClient::reconnect()
{
    if (m_stopping || m_connected)
        return;
    ++m_attempts;
    m_attemptAtMs = nowMs();
    m_libraryError.clear();
    errno = 0;
    const int rc = mosquitto_reconnect_async(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        failed(rc);
        scheduleReconnect();
    }
    syncSocket();
}

void MqttClient::onConnect(mosquitto*, void* self, int rc)
{
    auto* c = static_cast<MqttClient*>(self);
    if (rc != 0) {
        // Refused by the broker (credentials, protocol); it closes the connection next.
        const QString reason = QStringLiteral("der Broker lehnt die Verbindung ab: ") +
                               QString::fromUtf8(mosquitto_connack_string(rc));
        if (reason != c->m_problem)
            qCWarning(bridgeLog).noquote() << reason;
        c->m_problem = reason;
        return;
    }
    c->m_connected = true;
    c->m_connectedAtMs = nowMs();
    // A client id taken over again and again stays the problem until a connection lasts.
    if (c->m_shortLived < 3)
        c->m_problem.clear();
    qCInfo(bridgeLog).noquote() << "verbunden mit" << c->m_settings.host << c->m_settings.port;
    emit c->connected();
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* c = static_cast<MqttClient*>(self);
    const bool was = c->m_connected;
    c->m_connected = false;
    if (c->m_stopping)
        return;
    if (was) {
        // A connection that lasted starts the back-off again; short ones in a row let it grow,
        // and three of them are most likely a second client with our id taking it over.
        if (nowMs() - c->m_connectedAtMs >= c->m_settings.stableMs) {
            c->m_shortLived = 0;
            c->m_problem.clear();
            c->m_retryDelayMs = c->m_settings.reconnectFirstMs;
        } else if (++c->m_shortLived >= 3) {
            const QString reason =
                QStringLiteral("der Broker trennt die Verbindung immer wieder kurz nach dem Aufbau: vermutlich verbindet "
                               "sich ein zweiter Client mit derselben Kennung %1 (jeder Knoten braucht einen eigenen "
                               "Namen, node bzw. --node)")
                    .arg(c->m_settings.clientId);
            if (reason != c->m_problem)
                qCWarning(bridgeLog).noquote() << reason;
            c->m_problem = reason;
        }
        if (c->m_problem.isEmpty() || c->m_shortLived < 3)
            qCWarning(bridgeLog).noquote() << "Verbindung zum Broker getrennt:" << mosqError(rc);
        emit c->disconnected();
    } else {
        // An attempt that never connected: whatever took the client id is not what fails now.
        c->m_shortLived = 0;
        c->failed(rc);
    }
    // Called from inside the library: the socket is handled after it returns.
    QTimer::singleShot(0, c, &MqttClient::scheduleReconnect);
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* c = static_cast<MqttClient*>(self);
    emit c->message(QString::fromUtf8(message->topic),
                    QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain);
}

void MqttClient::onSubscribe(mosquitto*, void* self, int mid, int, const int*)
{
    emit static_cast<MqttClient*>(self)->subscribed(mid);
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text)
{
    // The library's own lines name packets and ids, never the password. Its errors (the TLS
    // details) become part of the reason, logged once per change.
    if (level & MOSQ_LOG_ERR) {
        auto* c = static_cast<MqttClient*>(self);
        c->m_libraryError += QString::fromUtf8(text) + u' ';
        qCDebug(bridgeLog).noquote() << "libmosquitto:" << text;
    } else if (level & MOSQ_LOG_WARNING)
        qCWarning(bridgeLog).noquote() << "libmosquitto:" << text;
    else
        qCDebug(bridgeLog).noquote() << "libmosquitto:" << text;
}

} // namespace bridge
