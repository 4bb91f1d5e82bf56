#include "ToggleState.h"

#include "sequence/FileName.h"

#include <QByteArrayList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
QString folderProblem(const struct stat& st, bool exactMode)
{
    if (!S_ISDIR(st.st_mode))
        return systemReason(ENOTDIR);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("der Ordner gehört nicht dem Benutzer %1").arg(::geteuid());
    const mode_t mode = st.st_mode & 07777;
    if (exactMode ? mode != 0700 : (mode & 022) != 0)
        return QStringLiteral("der Ordner ist auch für andere zugänglich (Rechte %1)").arg(mode, 4, 8, QLatin1Char('0'));
    return {};
}

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

constexpr int LinkLimit = 40;  // as the kernel's own limit on links followed in one lookup
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// Why nobody but root and the effective user can change what a name looked up in this folder
// leads to, empty when that holds: the folder is theirs, and others may write into it only when
// the sticky bit keeps them from renaming entries that are not theirs (/tmp).
QString passageProblem(const struct stat& st, const QByteArray& shown)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("der Ordner %1 gehört weder root noch dem Benutzer %2")
            .arg(shownFileName(fileNameFromBytes(shown)))
            .arg(::geteuid());
    if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)
        return QStringLiteral("der Ordner %1 ist auch für andere beschreibbar (Rechte %2)")
            .arg(shownFileName(fileNameFromBytes(shown)))
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

void prependComponents(QByteArrayList& pending, const QByteArray& path)
{
    QByteArrayList parts = path.split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    pending = parts + pending;
}

// Opens `folder` by walking it one name at a time from "/" (or the working folder), each folder
// held by its descriptor and checked on that descriptor, so that nothing can be swapped between
// the check and the use. A symbolic link is followed only out of a folder where nobody else
// could have placed it. create: a missing last folder is made, for the user alone.
Result<int, QString> openFolder(const QByteArray& folder, bool create)
{
    Descriptor current(::open(folder.startsWith('/') ? "/" : ".", DirectoryFlags));
    if (current.get() < 0)
        return Failure{systemReason(errno)};
    QByteArray shown = folder.startsWith('/') ? QByteArray("/") : QByteArray(".");
    QByteArrayList pending;
    prependComponents(pending, folder);
    int links = 0;
    bool made = false;
    while (!pending.isEmpty()) {
        struct stat here {};
        if (::fstat(current.get(), &here) != 0)
            return Failure{systemReason(errno)};
        if (const QString problem = passageProblem(here, shown); !problem.isEmpty())
            return Failure{problem};
        const QByteArray name = pending.takeFirst();
        const int next = ::openat(current.get(), name.constData(), DirectoryFlags);
        if (next >= 0) {
            current.reset(next);
            shown = shown.endsWith('/') ? shown + name : shown + '/' + name;
            continue;
        }
        const int error = errno;
        struct stat entry {};
        if ((error == ELOOP || error == ENOTDIR) && ::fstatat(current.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(entry.st_mode)) {
            // In a folder others may write to (sticky, as /tmp), anyone may have placed the link:
            // only root's and the user's own are followed, as the kernel's protected_symlinks does.
            if ((here.st_mode & 022) != 0 && entry.st_uid != 0 && entry.st_uid != ::geteuid())
                return Failure{QStringLiteral("der Verweis %1 gehört einem anderen Benutzer (%2)")
                                   .arg(shownFileName(fileNameFromBytes(shown.endsWith('/') ? shown + name : shown + '/' + name)))
                                   .arg(entry.st_uid)};
            if (++links > LinkLimit)
                return Failure{systemReason(ELOOP)};
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(current.get(), name.constData(), target.data(), std::size_t(target.size()));
            if (length <= 0 || length >= target.size())
                return Failure{systemReason(length < 0 ? errno : ENAMETOOLONG)};
            target.truncate(length);
            prependComponents(pending, target);
            if (target.startsWith('/')) {
                current.reset(::open("/", DirectoryFlags));
                shown = "/";
                if (current.get() < 0)
                    return Failure{systemReason(errno)};
            }
            continue;
        }
        // A missing folder (the cache folder of a new account) is made for the user alone.
        if (error == ENOENT && create && !made && pending.isEmpty()) {
            made = true;
            if (::mkdirat(current.get(), name.constData(), 0700) != 0 && errno != EEXIST)
                return Failure{systemReason(errno)};
            pending.prepend(name);
            continue;
        }
        return Failure{systemReason(error)};
    }
    return current.release();
}

// Opens the file `name` in the folder held by `folder`, without following a link; the reason
// when it fails or the file must not be used.
Result<int, QString> openInFolder(int folder, const QByteArray& name, int flags)
{
    // O_NONBLOCK: a planted FIFO or device must not block the open; it fails the check below.
    Descriptor fd(::openat(folder, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (fd.get() < 0)
        return Failure{errno == ELOOP ? QStringLiteral("ein symbolischer Verweis") : systemReason(errno ? errno : EIO)};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Failure{systemReason(errno)};
    if (!S_ISREG(st.st_mode))
        return Failure{QStringLiteral("keine reguläre Datei")};
    if (st.st_uid != ::geteuid())
        return Failure{QStringLiteral("die Datei gehört nicht dem Benutzer %1").arg(::geteuid())};
    if ((st.st_mode & 077) != 0)
        return Failure{QStringLiteral("die Datei ist auch für andere zugänglich (Rechte %1)")
                           .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    // Another name of the file would be written through this one (a hard link to a file
    // the user keeps elsewhere).
    if (st.st_nlink != 1)
        return Failure{QStringLiteral("die Datei hat weitere harte Verknüpfungen (%1 Namen)").arg(st.st_nlink)};
    return fd.release();
}

// The toggle file `path` opened with `flags` after every check; create: its folder is made
// when missing.
Result<int, QString> openToggle(const QString& path, int flags, bool create)
{
    const QByteArray bytes = fileNameToBytes(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.left(slash);
    const QByteArray name = bytes.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return Failure{systemReason(EISDIR)};
    const auto opened = openFolder(folderPath, create);
    if (!opened)
        return Failure{opened.error()};
    Descriptor folder(*opened);
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0)
        return Failure{systemReason(errno)};
    if (const QString problem = folderProblem(st, false); !problem.isEmpty())
        return Failure{problem};
    return openInFolder(folder.get(), name, flags);
}

// Whether `folder`, reached by descriptors, is the effective user's own; exactMode as for
// folderProblem.
bool ownFolder(const QByteArray& folder, bool exactMode)
{
    const auto opened = openFolder(folder, false);
    if (!opened)
        return false;
    Descriptor fd(*opened);
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && folderProblem(st, exactMode).isEmpty();
}

// The effective user's home: $HOME when it is theirs, else the one of the user database (root
// started with a user's environment gets root's home).
QByteArray effectiveHome()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        if (const auto opened = openFolder(home, false)) {
            Descriptor fd(*opened);
            struct stat st {};
            if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
                return home;
        }
    }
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
    if (!runtime.isEmpty() && ownFolder(runtime, true))
        return bytesToName(runtime) + u'/' + FileName;
    return bytesToName(effectiveHome()) + QStringLiteral("/.cache/") + FileName;
}

ToggleFile::ToggleFile(const QString& path, const std::function<void()>& busy, const std::function<void(int)>& wait)
    : m_path(path)
{
    const auto opened = openToggle(path, O_RDWR | O_CREAT, true);
    if (!opened) {
        m_problem = opened.error();
        return;
    }
    m_fd = *opened;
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
    const auto opened = openToggle(path, O_RDONLY, false);
    if (!opened)
        return ToggleState();
    const Descriptor fd(*opened);
    QByteArray content(ReadLimit, '\0');
    const ssize_t n = ::pread(fd.get(), content.data(), std::size_t(content.size()), 0);
    content.truncate(n > 0 ? qsizetype(n) : 0);
    return parse(content);
}

Result<void, QString> saveToggleState(const QString& path, const ToggleState& state)
{
    return ToggleFile(path).save(state);
}

} // namespace cli
