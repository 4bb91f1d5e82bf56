#include "ToggleState.h"

#include "sequence/FileName.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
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

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString bytesToName(const QByteArray& bytes)
{
    return fileNameFromBytes(bytes);
}

// Why a folder must not hold the toggle file, empty when it may: it must be a folder of the
// effective user that nobody else can write into (nobody else can plant a symlink there).
// exactMode: also nobody else may enter it (0700), as XDG_RUNTIME_DIR must be.
QString folderProblem(const QByteArray& folder, bool exactMode)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return systemReason(errno);
    if (!S_ISDIR(st.st_mode))
        return systemReason(ENOTDIR);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("der Ordner gehört nicht dem Benutzer %1").arg(::geteuid());
    const mode_t mode = st.st_mode & 07777;
    if (exactMode ? mode != 0700 : (mode & 022) != 0)
        return QStringLiteral("der Ordner ist auch für andere zugänglich (Rechte %1)").arg(mode, 4, 8, QLatin1Char('0'));
    return {};
}

// Why an open file must not be used, empty when it may.
QString fileProblem(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return systemReason(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("keine reguläre Datei");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("die Datei gehört nicht dem Benutzer %1").arg(::geteuid());
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("die Datei ist auch für andere zugänglich (Rechte %1)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// The effective user's home: $HOME when it is theirs, else the one of the user database (root
// started with a user's environment gets root's home).
QByteArray effectiveHome()
{
    const QByteArray home = qgetenv("HOME");
    struct stat st {};
    if (!home.isEmpty() && ::stat(home.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return QByteArray(pw->pw_dir);
    return home;
}

void realSleep(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

constexpr int LockPollMs = 50;

} // namespace

QString defaultToggleFile()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && folderProblem(runtime, true).isEmpty())
        return bytesToName(runtime) + u'/' + FileName;
    return bytesToName(effectiveHome()) + QStringLiteral("/.cache/") + FileName;
}

ToggleFile::ToggleFile(const QString& path, const std::function<void()>& busy, const std::function<void(int)>& wait)
    : m_path(path)
{
    const QByteArray name = fileNameToBytes(path);
    const QByteArray folder = fileNameToBytes(QFileInfo(path).absolutePath());
    // A missing folder (the cache folder of a new account) is made for the user alone.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST && errno != ENOENT) {
        m_problem = systemReason(errno);
        return;
    }
    if (const QString problem = folderProblem(folder, false); !problem.isEmpty()) {
        m_problem = problem;
        return;
    }
    // O_NONBLOCK: a planted FIFO or device must not block the open; it fails the check below.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (m_fd < 0) {
        m_problem = errno == ELOOP ? QStringLiteral("ein symbolischer Verweis") : systemReason(errno ? errno : EIO);
        return;
    }
    if (const QString problem = fileProblem(m_fd); !problem.isEmpty()) {
        ::close(m_fd);
        m_fd = -1;
        m_problem = problem;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno != EWOULDBLOCK)
        return;  // no locks here (ENOLCK): the bits still alternate for runs one after another
    if (busy)
        busy();
    for (int waited = 0;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (waited >= ToggleLockWaitMs)
            break;
        (wait ? wait : realSleep)(LockPollMs);
        waited += LockPollMs;
    }
    ::close(m_fd);
    m_fd = -1;
    m_lockTimedOut = true;
    m_problem = QStringLiteral("von einem anderen Lauf gesperrt");
}

ToggleFile::~ToggleFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ToggleState ToggleFile::load() const
{
    if (m_fd < 0)
        return ToggleState();
    QByteArray content(ReadLimit, '\0');
    const ssize_t n = ::pread(m_fd, content.data(), std::size_t(content.size()), 0);
    content.truncate(n > 0 ? qsizetype(n) : 0);
    return parse(content);
}

Result<void, QString> ToggleFile::save(const ToggleState& state)
{
    if (m_fd < 0)
        return Failure{QStringLiteral("%1: %2").arg(shownFileName(m_path), m_problem)};
    // Written over the old content first, then cut: the content has one length, so a reader
    // without the lock never sees an empty file.
    const QByteArray content = serialize(state);
    errno = 0;
    if (::pwrite(m_fd, content.constData(), std::size_t(content.size()), 0) == content.size() &&
        ::ftruncate(m_fd, content.size()) == 0)
        return {};
    return Failure{QStringLiteral("%1: %2").arg(shownFileName(m_path), systemReason(errno ? errno : EIO))};
}

ToggleState loadToggleState(const QString& path)
{
    const int fd = ::open(fileNameToBytes(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return ToggleState();
    ToggleState state;
    if (fileProblem(fd).isEmpty()) {
        QByteArray content(ReadLimit, '\0');
        const ssize_t n = ::pread(fd, content.data(), std::size_t(content.size()), 0);
        content.truncate(n > 0 ? qsizetype(n) : 0);
        state = parse(content);
    }
    ::close(fd);
    return state;
}

Result<void, QString> saveToggleState(const QString& path, const ToggleState& state)
{
    return ToggleFile(path).save(state);
}

} // namespace cli
