#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <mutex>

struct mosquitto;
struct mosquitto_message;

// Debian's mosquitto broker on 127.0.0.1 and a free port, in a folder of its own.
class Broker {
public:
    struct Secure {
        QString user;
        QString password;
        bool requireCertificate = false;
    };

    Broker();
    ~Broker();
    // Plain listener on port(); with `secure` a second, TLS listener on tlsPort() that takes only
    // the user (and, when asked, a client certificate signed by the test CA). Fails the test when
    // the broker does not come up.
    bool start(const Secure* secure = nullptr);
    // Ends the broker (SIGTERM) and waits; start() again uses the same ports.
    void stop();
    bool running() const { return m_process && m_process->state() == QProcess::Running; }

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    QString dir() const { return m_dir.path(); }
    // The files openssl made for the TLS listener.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
    QString clientCert() const { return m_dir.filePath(QStringLiteral("client.crt")); }
    QString clientKey() const { return m_dir.filePath(QStringLiteral("client.key")); }
    QString log() const;

private:
    bool makeCertificates();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    int m_tlsPort = 0;
    QString m_config;
};

// A free TCP port on 127.0.0.1 (bound once and released).
int freePort();

// A real MQTT client (libmosquitto with its own network thread) that records everything it
// receives on its subscriptions.
class TestClient {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    explicit TestClient(const QString& id = QString());
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connectTo(int port);  // waits for CONNACK while the event loop turns
    void disconnect();
    bool subscribe(const QString& pattern);  // waits for SUBACK
    void publish(const QString& topic, const QByteArray& payload, bool retain = false, int qos = 0);

    QList<Message> messages() const;
    QList<Message> messagesOn(const QString& topic) const;
    void clear();
    // Waits (turning the event loop) for a message on `topic` that `accept` takes; returns its
    // payload, or a null array on timeout.
    QByteArray waitFor(const QString& topic, const std::function<bool(const QByteArray&)>& accept = {},
                       int timeoutMs = 5000);
    // The payload of the latest message on topic, null when none came.
    QByteArray last(const QString& topic) const;

private:
    static void onMessage(mosquitto*, void* self, const mosquitto_message* m);
    static void onConnect(mosquitto*, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);

    mosquitto* m_mosq = nullptr;
    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    bool m_connected = false;
    int m_subacks = 0;
};
