#include "cli/ToggleState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cli {

namespace {

const QString FileName = QStringLiteral("tintaro-send.toggle");
constexpr qsizetype ReadLimit = 4096;

// "rc5=0" and "frame=1", one per line; anything else is ignored.
ToggleState parse(const QByteArray& content)
{
    ToggleState state;
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l == "rc5=1")
            state.standard = true;
        else if (l == "frame=1")
            state.extended = true;
    }
    return state;
}

QByteArray serialize(const ToggleState& state)
{
    return QByteArrayLiteral("rc5=") + (state.standard ? "1" : "0") + QByteArrayLiteral("\nframe=") +
           (state.extended ? "1" : "0") + '\n';
}

QString reason(const QString& path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString defaultToggleFile()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + u'/' + FileName;
    return QDir::homePath() + QStringLiteral("/.cache/") + FileName;
}

ToggleFile::ToggleFile(const QString& path, const std::function<void()>& busy) : m_path(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_openError = errno ? errno : EIO;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno != EWOULDBLOCK)
        return;  // no locks here (ENOLCK): the bits still alternate for runs one after another
    if (busy)
        busy();
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

ToggleFile::~ToggleFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ToggleState ToggleFile::load() const
{
    if (m_fd < 0)
        return loadToggleState(m_path);
    QByteArray content(ReadLimit, '\0');
    const ssize_t n = ::pread(m_fd, content.data(), std::size_t(content.size()), 0);
    content.truncate(n > 0 ? qsizetype(n) : 0);
    return parse(content);
}

Result<void, QString> ToggleFile::save(const ToggleState& state)
{
    if (m_fd < 0)
        return Failure{reason(m_path, m_openError)};
    // Written over the old content first, then cut: the content has one length, so a reader
    // without the lock never sees an empty file.
    const QByteArray content = serialize(state);
    errno = 0;
    if (::pwrite(m_fd, content.constData(), std::size_t(content.size()), 0) == content.size() &&
        ::ftruncate(m_fd, content.size()) == 0)
        return {};
    return Failure{reason(m_path, errno ? errno : EIO)};
}

ToggleState loadToggleState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ToggleState();
    return parse(file.read(ReadLimit));
}

Result<void, QString> saveToggleState(const QString& path, const ToggleState& state)
{
    return ToggleFile(path).save(state);
}

} // namespace cli
