#include "tests/bridge/MqttRig.h"

#include <QFile>
#include <QTest>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// Debian puts the broker in /usr/sbin, which a plain user's PATH lacks.
#ifndef TINTARO_MOSQUITTO
#define TINTARO_MOSQUITTO "/usr/sbin/mosquitto"
#endif

namespace {

bool portAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

bool run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(u' ') << "failed:" << p.readAll();
        return false;
    }
    return true;
}

struct LibInit {
    LibInit() { mosquitto_lib_init(); }
};

} // namespace

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

Broker::Broker() = default;

Broker::~Broker()
{
    stop();
}

bool Broker::makeCertificates()
{
    const QString d = m_dir.path();
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    const auto sign = [&](const QString& name, const QString& cn, bool server) {
        QStringList csr = {QStringLiteral("req")};
        csr << ec << QStringLiteral("-keyout") << name + QStringLiteral(".key") << QStringLiteral("-out")
            << name + QStringLiteral(".csr") << QStringLiteral("-subj") << QStringLiteral("/CN=") + cn;
        QStringList x509 = {QStringLiteral("x509"),   QStringLiteral("-req"),    QStringLiteral("-in"),
                            name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                            QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                            QStringLiteral("-out"),   name + QStringLiteral(".crt"), QStringLiteral("-days"),
                            QStringLiteral("2")};
        if (server)
            x509 << QStringLiteral("-extfile") << QStringLiteral("server.ext");
        return run(QStringLiteral("openssl"), csr, d) && run(QStringLiteral("openssl"), x509, d);
    };
    QStringList ca = {QStringLiteral("req"), QStringLiteral("-x509")};
    ca << ec << QStringLiteral("-keyout") << QStringLiteral("ca.key") << QStringLiteral("-out")
       << QStringLiteral("ca.crt") << QStringLiteral("-days") << QStringLiteral("2") << QStringLiteral("-subj")
       << QStringLiteral("/CN=Tintaro Test CA");
    return run(QStringLiteral("openssl"), ca, d) && sign(QStringLiteral("server"), QStringLiteral("127.0.0.1"), true) &&
           sign(QStringLiteral("client"), QStringLiteral("bridge"), false);
}

bool Broker::start(const Secure* secure)
{
    if (m_port == 0) {
        m_port = freePort();
        // The broker drops root for the user named here; keep the one that owns the folder.
        const passwd* pw = ::getpwuid(::getuid());
        QString conf = QStringLiteral("user %1\nper_listener_settings true\npersistence false\n"
                                      "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\n"
                                      "listener %2 127.0.0.1\nallow_anonymous true\n")
                           .arg(pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root"))
                           .arg(m_port);
        if (secure) {
            m_tlsPort = freePort();
            if (!makeCertificates())
                return false;
            const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
            if (!run(QStringLiteral("mosquitto_passwd"),
                     {QStringLiteral("-c"), QStringLiteral("-b"), passwords, secure->user, secure->password}, m_dir.path()))
                return false;
            // Later brokers refuse a password file that others can read.
            QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            conf += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n"
                                   "cafile %3\ncertfile %4\nkeyfile %5\nrequire_certificate %6\n")
                        .arg(m_tlsPort)
                        .arg(passwords, caFile(), m_dir.filePath(QStringLiteral("server.crt")),
                             m_dir.filePath(QStringLiteral("server.key")),
                             secure->requireCertificate ? QStringLiteral("true") : QStringLiteral("false"));
        }
        m_config = m_dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile f(m_config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(conf.toUtf8());
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("broker.log")), QIODevice::Append);
    m_process->start(QStringLiteral(TINTARO_MOSQUITTO), {QStringLiteral("-c"), m_config});
    if (!m_process->waitForStarted(5000))
        return false;
    return QTest::qWaitFor([&] { return portAccepts(m_port) && (m_tlsPort == 0 || portAccepts(m_tlsPort)); }, 5000);
}

void Broker::stop()
{
    if (!m_process)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(5000))
        m_process->kill();
    m_process->waitForFinished(1000);
    m_process.reset();
}

QString Broker::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("broker.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TestClient::TestClient(const QString& id)
{
    static LibInit init;
    const QByteArray i = id.toUtf8();
    m_mosq = mosquitto_new(i.isEmpty() ? nullptr : i.constData(), true, this);
    mosquitto_message_callback_set(m_mosq, &TestClient::onMessage);
    mosquitto_connect_callback_set(m_mosq, &TestClient::onConnect);
    mosquitto_subscribe_callback_set(m_mosq, &TestClient::onSubscribe);
}

TestClient::~TestClient()
{
    disconnect();
    mosquitto_destroy(m_mosq);
}

bool TestClient::connectTo(int port)
{
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    mosquitto_loop_start(m_mosq);
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(m_mutex);
            return m_connected;
        },
        5000);
}

void TestClient::disconnect()
{
    if (!m_connected)
        return;
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    m_connected = false;
}

bool TestClient::subscribe(const QString& pattern)
{
    int before = 0;
    {
        std::lock_guard lock(m_mutex);
        before = m_subacks;
    }
    const QByteArray p = pattern.toUtf8();
    if (mosquitto_subscribe(m_mosq, nullptr, p.constData(), 1) != MOSQ_ERR_SUCCESS)
        return false;
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(m_mutex);
            return m_subacks > before;
        },
        5000);
}

void TestClient::publish(const QString& topic, const QByteArray& payload, bool retain, int qos)
{
    const QByteArray t = topic.toUtf8();
    mosquitto_publish(m_mosq, nullptr, t.constData(), int(payload.size()), payload.constData(), qos, retain);
}

QList<TestClient::Message> TestClient::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QList<TestClient::Message> TestClient::messagesOn(const QString& topic) const
{
    QList<Message> on;
    for (const Message& m : messages())
        if (m.topic == topic)
            on << m;
    return on;
}

void TestClient::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

QByteArray TestClient::waitFor(const QString& topic, const std::function<bool(const QByteArray&)>& accept, int timeoutMs)
{
    QByteArray found;
    (void)QTest::qWaitFor(
        [&] {
            std::lock_guard lock(m_mutex);
            for (const Message& m : m_messages)
                if (m.topic == topic && (!accept || accept(m.payload))) {
                    found = m.payload.isNull() ? QByteArray("") : m.payload;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

QByteArray TestClient::last(const QString& topic) const
{
    const QList<Message> on = messagesOn(topic);
    return on.isEmpty() ? QByteArray() : (on.last().payload.isNull() ? QByteArray("") : on.last().payload);
}

void TestClient::onMessage(mosquitto*, void* self, const mosquitto_message* m)
{
    auto* c = static_cast<TestClient*>(self);
    std::lock_guard lock(c->m_mutex);
    c->m_messages.append({QString::fromUtf8(m->topic),
                          QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
}

void TestClient::onConnect(mosquitto*, void* self, int rc)
{
    auto* c = static_cast<TestClient*>(self);
    std::lock_guard lock(c->m_mutex);
    c->m_connected = rc == 0;
}

void TestClient::onSubscribe(mosquitto*, void* self, int, int, const int*)
{
    auto* c = static_cast<TestClient*>(self);
    std::lock_guard lock(c->m_mutex);
    ++c->m_subacks;
}
