// MqttClient: libmosquitto on the Qt event loop.
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;
struct mosquitto;
struct mosquitto_message;

namespace bridge {

struct MqttSettings {
    QString host = QStringLiteral("localhost");
    int port = 1883;
    QString clientId;
    QString username;
    QByteArray password;
    QString tlsCa;
    QString tlsCert;
    QString tlsKey;
    int keepaliveSeconds = 30;
    QString willTopic;
    QByteArray willPayload;
    int reconnectFirstMs = 1000;   // back-off after a lost connection, doubled up to reconnectMaxMs
    int reconnectMaxMs = 60000;
    // A connection that ends sooner than this counts as short-lived: the back-off goes on
    // growing instead of starting again (a broker handing our client id to another client).
    int stableMs = 10000;
    // An attempt that has not connected after this long is given up and retried.
    int attemptTimeoutMs = 10000;
};

// One connection to the broker. libmosquitto does the protocol, keepalive, last will and TLS;
// this class feeds it from the event loop (a notifier on its socket, a timer for its
// housekeeping) and, after a lost connection, asks it to reconnect with a growing delay.
// serve() lets a long blocking job (paced frames, an upload) keep the connection alive.
class MqttClient : public QObject {
    Q_OBJECT
public:
    explicit MqttClient(QObject* parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Sets identity, credentials, last will and TLS. Fails with the library's reason.
    Result<void, QString> configure(const MqttSettings& settings);
    // Starts connecting; failures are retried with back-off until stop().
    void start();
    // Publishes `payload` on `topic` (e.g. the offline status), then disconnects cleanly.
    void stop(const QString& topic = QString(), const QByteArray& payload = QByteArray());

    bool isConnected() const { return m_connected; }
    // Why the last attempt failed, in German; empty while connected (unless connections keep
    // being taken over).
    QString problem() const { return m_problem; }
    // Connection attempts since start(), for tests.
    int attempts() const { return m_attempts; }
    void publish(const QString& topic, const QByteArray& payload, bool retain, int qos = 1);
    // Returns the message id that subscribed() reports once the broker confirmed; -1 on failure.
    int subscribe(const QString& pattern, int qos = 1);
    void unsubscribe(const QString& pattern);

    // Serves the connection for `ms` milliseconds (0: what is ready now) without returning to the
    // event loop: reads, writes, keepalive, and the message callbacks.
    void serve(int ms);
    // Reads everything the broker has already sent (and writes what waits), without waiting:
    // a job about to run sees the newest commands instead of the oldest one per event.
    void drain();

signals:
    void connected();
    void disconnected();
    void subscribed(int messageId);
    // `retained`: the broker kept it from earlier, it was not published just now.
    void message(const QString& topic, const QByteArray& payload, bool retained);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onLog(mosquitto*, void* self, int level, const char* text);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);

    void socketReady();
    void housekeeping();
    void syncSocket();  // follows the library's socket and its wish to write
    void scheduleReconnect();
    void reconnect();
    // Retries when the library lost its socket without telling us (a failed TLS handshake).
    void watch();
    // Logs the reason of a failure once per change of reason.
    void failed(int rc);

    mosquitto* m_mosq = nullptr;
    MqttSettings m_settings;
    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_misc = nullptr;
    QTimer* m_retry = nullptr;
    int m_retryDelayMs = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_connected = false;
    int m_attempts = 0;
    int m_shortLived = 0;           // connections in a row that ended before stableMs
    qint64 m_connectedAtMs = 0;
    qint64 m_attemptAtMs = 0;
    QString m_problem;
    QString m_libraryError;         // the library's last error line (TLS details)
};

} // namespace bridge
