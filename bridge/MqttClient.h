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

    void readReady();
    void writeReady();
    void housekeeping();
    void syncSocket();  // follows the library's socket and its wish to write
    void scheduleReconnect();
    void reconnect();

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
};

} // namespace bridge
