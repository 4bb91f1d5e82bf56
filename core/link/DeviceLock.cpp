/*
 * Implements DeviceLock: an exclusive flock on a descriptor of the device node, plus per-user
 * state files in a shared folder. tryAcquire opens the node once, keeps the descriptor for the
 * object's life and counts nested acquires in m_depth; release drops the flock only at depth zero.
 * newestState scans the folder for this node's files, keeps only those passing the ownership
 * checks, parses their "key value" lines and returns the one with the highest sequence number.
 * writeState rewrites the caller's own file with a sequence one above the newest, so it becomes
 * the newest. openStateFolder's checks guard both the reading and the writing path.
 */
#include "link/DeviceLock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MaxStateBytes = 512;  // a state file is a few short lines; more is not ours

// Printable ASCII only, at most 64 characters: a name from someone else's file is shown.
QString cleanProgram(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (out.size() >= 64)
            break;
        // Space, control characters and everything outside ASCII are dropped, so "my prog" becomes
        // "myprog".
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            out += c;
    }
    return out;
}

// The folder may hold the state files: not a link, root's or ours, and when others may
// write into it, sticky (nobody removes or replaces another user's file).
int openStateFolder(const QString& folder)
{
    // Without a folder, newestState and writeState both get -1 and keep no state at all.
    if (folder.isEmpty())
        return -1;
    const QByteArray name = QFile::encodeName(folder);
    // O_NOFOLLOW refuses a link as the last component; the checked descriptor is then used with
    // openat, so files are looked up in the very folder that was checked.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // A folder with mode 1777 passes through the sticky bit; one with mode 0775 and no sticky bit
    // fails, since group members could replace files.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_uid == 0 || st.st_uid == ::geteuid()) &&
                    ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<gid_t> groupsOf(uid_t uid)
{
    // An unknown uid or a failed lookup gives an empty group list, so only an owner match or a
    // named ACL user entry can then grant write access.
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // getgrouplist fails when the user has more than count groups and sets count to the number
    // needed, so the second call gets a buffer of that size; should it fail again, only the
    // primary group is used.
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count));
        if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0)
            return {pw.pw_gid};
    }
    groups.resize(std::size_t(count));
    return groups;
}

bool inGroups(const std::vector<gid_t>& groups, gid_t gid)
{
    for (const gid_t g : groups)
        if (g == gid)
            return true;
    return false;
}

// Whether the node lets `uid` write it: as its owner, through its group, or through an ACL
// entry (the seat user's access comes as one), masked as the kernel masks it.
bool mayWriteNode(int nodeFd, uid_t uid)
{
    struct stat st {};
    if (nodeFd < 0 || ::fstat(nodeFd, &st) != 0)
        return false;
    // For the owner only the owner's write bit decides, whatever the ACL says.
    if (st.st_uid == uid)
        return (st.st_mode & S_IWUSR) != 0;
    const std::vector<gid_t> groups = groupsOf(uid);
    std::uint8_t acl[1024];
    // Fewer than 4 bytes means no ACL (or a read error, n = -1); then the plain group bits decide.
    const ssize_t n = ::fgetxattr(nodeFd, "system.posix_acl_access", acl, sizeof acl);
    if (n < 4)
        return inGroups(groups, st.st_gid) && (st.st_mode & S_IWGRP) != 0;
    // Version 2: a 4-byte header, then entries of tag (16 bits), permissions (16), id (32).
    constexpr std::uint16_t AclUser = 0x02, AclGroupObj = 0x04, AclGroup = 0x08, AclMask = 0x10;
    bool userMay = false, groupMay = false;
    bool hasMask = false, maskWrite = false;
    // Entries start at offsets 4, 12, 20 and so on; a partial entry at the end is ignored.
    for (ssize_t at = 4; at + 8 <= n; at += 8) {
        std::uint16_t tag, perm;
        std::uint32_t id;
        std::memcpy(&tag, acl + at, 2);
        std::memcpy(&perm, acl + at + 2, 2);
        std::memcpy(&id, acl + at + 4, 4);
        // Permission bits follow rwx, so 2 is write.
        const bool write = (perm & 2) != 0;
        if (tag == AclUser && id == uid)
            userMay = userMay || write;
        else if (tag == AclGroupObj && inGroups(groups, st.st_gid))
            groupMay = groupMay || write;
        else if (tag == AclGroup && inGroups(groups, gid_t(id)))
            groupMay = groupMay || write;
        else if (tag == AclMask) {
            hasMask = true;
            maskWrite = write;
        }
    }
    // The mask caps named users and groups: a user entry rw- with mask r-- gives false.
    return (userMay || groupMay) && (!hasMask || maskWrite);
}

} // namespace

QString DeviceLock::defaultStateFolder()
{
    return QStringLiteral("/run/lock");
}

DeviceLock::DeviceLock(QString lockPath, QString stateFolder, QString program)
    : m_lockPath(std::move(lockPath)), m_stateFolder(std::move(stateFolder)), m_program(cleanProgram(program))
{
    // A name that cleans to nothing becomes "?", so the program line in the state file is never
    // empty.
    if (m_program.isEmpty())
        m_program = QStringLiteral("?");
}

DeviceLock::~DeviceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // drops the flock with it
}

QString DeviceLock::fileStem() const
{
    QString node;
    // Only ASCII letters and digits of the node's file name are kept: "/dev/hidraw0" gives
    // "tintaro-hidraw0."; writeState appends the uid.
    for (const QChar c : QFileInfo(m_lockPath).fileName())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            node += c;
    return QStringLiteral("tintaro-") + node + u'.';
}

bool DeviceLock::tryAcquire()
{
    // A nested acquire only counts; the flock is already held.
    if (m_depth > 0) {
        ++m_depth;
        return true;
    }
    // No node to lock: the job is granted as an unlocked hold.
    if (m_lockPath.isEmpty()) {
        m_unlocked = true;
        m_depth = 1;
        return true;
    }
    // The descriptor is opened once and kept across release, so later acquires reuse it; only the
    // destructor closes it.
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_lockPath);
        // Read-only is enough for flock; O_NONBLOCK so that nothing but a device or a plain
        // file (the tests' stand-in) can keep the open waiting.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        // A failed open or a node that is neither a character device nor a plain file lets the job
        // run unlocked rather than refusing it.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISREG(st.st_mode))) {
            m_fd = fd;
        } else {
            if (fd >= 0)
                ::close(fd);
            m_unlocked = true;
            m_depth = 1;
            return true;
        }
    }
    // LOCK_NB makes the call return at once; EWOULDBLOCK means another open description of the
    // node holds the lock.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        // A file system without flock: nothing to coordinate with.
        m_unlocked = true;
        m_depth = 1;
        return true;
    }
    m_unlocked = false;
    m_depth = 1;
    // Write down who holds it, unless the newest file says so already.
    const LockHolder me{m_program, (long long)::getpid()};
    // The file is rewritten only when the newest state names someone else, so repeated acquires by
    // the same process do not raise the sequence; a failed write still leaves the lock held.
    std::optional<State> state = newestState();
    if (!state || state->holder != me) {
        State mine = state.value_or(State{});
        ++mine.sequence;
        mine.holder = me;
        writeState(mine);
    }
    return true;
}

void DeviceLock::release()
{
    // A release without a matching acquire does nothing.
    if (m_depth == 0)
        return;
    if (--m_depth > 0)
        return;
    // An unlocked hold has no flock to drop; the descriptor stays open either way.
    if (!m_unlocked && m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_unlocked = false;
}

std::optional<LockHolder> DeviceLock::holder() const
{
    const std::optional<State> state = newestState();
    // A pid of 0 or less means no usable holder was written.
    if (!state || state->holder.pid <= 0)
        return std::nullopt;
    // A holder that has gone left its file behind.
    if (::kill(pid_t(state->holder.pid), 0) != 0 && errno == ESRCH)
        return std::nullopt;
    return state->holder;
}

std::optional<SharedToggles> DeviceLock::toggles() const
{
    // An unlocked hold has no lock behind it, so the shared bits are not handed out.
    if (m_depth == 0 || m_unlocked)
        return std::nullopt;
    const std::optional<State> state = newestState();
    if (!state)
        return std::nullopt;
    return state->toggles;
}

bool DeviceLock::setToggles(const SharedToggles& toggles)
{
    if (m_depth == 0 || m_unlocked)
        return false;
    // The newest state's sequence is carried forward and raised by one; its holder is replaced
    // with this process.
    State mine = newestState().value_or(State{});
    ++mine.sequence;
    mine.holder = {m_program, (long long)::getpid()};
    mine.toggles = toggles;
    return writeState(mine);
}

std::optional<SharedToggles> DeviceLock::peekToggles()
{
    if (m_lockPath.isEmpty())
        return std::nullopt;
    // The node is opened (not locked) so newestState can judge other users' files through
    // mayWriteNode; the descriptor stays for a later tryAcquire.
    if (m_fd < 0) {
        const int fd = ::open(QFile::encodeName(m_lockPath).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISREG(st.st_mode))) {
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        }
        m_fd = fd;
    }
    const std::optional<State> state = newestState();
    if (!state)
        return std::nullopt;
    return state->toggles;
}

std::optional<DeviceLock::State> DeviceLock::newestState() const
{
    const int dirFd = openStateFolder(m_stateFolder);
    if (dirFd < 0)
        return std::nullopt;
    // fdopendir takes over listFd and closedir closes it, while dirFd stays open for the openat
    // calls below.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(dirFd);
        return std::nullopt;
    }
    const QByteArray stem = fileStem().toLatin1();
    std::optional<State> newest;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(stem))
            continue;
        const QByteArray uidText = name.mid(stem.size());
        bool ok = false;
        const uint uid = uidText.toUInt(&ok);
        // The round trip rejects anything but the plain decimal form: "0042" parses as 42 but does
        // not match "42", so it is skipped.
        if (!ok || uidText.isEmpty() || QByteArray::number(uid) != uidText)
            continue;
        // O_NONBLOCK keeps the open from waiting when a FIFO has that name; the fstat below then
        // rejects it.
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        char buffer[MaxStateBytes + 1];
        ssize_t n = -1;
        // A file is read only when it is a plain single-link file owned by the uid in its name, at
        // most MaxStateBytes long, and that uid is root, this user or a writer of the node; with
        // m_fd still closed, mayWriteNode fails and only the first two count.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == uid &&
            st.st_size <= MaxStateBytes &&
            (uid == 0 || uid == ::geteuid() || mayWriteNode(m_fd, uid)))
            n = ::pread(fd, buffer, MaxStateBytes, 0);
        ::close(fd);
        if (n <= 0)
            continue;
        State s;
        bool hasSequence = false;
        for (const QByteArray& line : QByteArray(buffer, int(n)).split('\n')) {
            const int blank = line.indexOf(' ');
            // Lines without a blank, such as the empty one after the last newline, are skipped.
            if (blank < 0)
                continue;
            const QByteArray key = line.left(blank);
            const QByteArray value = line.mid(blank + 1);
            // hasSequence comes only from a sequence value that parses; a file without one is
            // ignored.
            if (key == "sequence")
                s.sequence = value.toULongLong(&hasSequence);
            else if (key == "program")
                s.holder.program = cleanProgram(QString::fromLatin1(value));
            else if (key == "pid")
                s.holder.pid = value.toLongLong();
            else if (key == "toggles" && value.size() == 3 && value[1] == ' ') {
                s.toggles.standard = value[0] == '1';
                s.toggles.extended = value[2] == '1';
            }
        }
        // The highest sequence wins; on a tie the file read first stays.
        if (hasSequence && (!newest || s.sequence > newest->sequence))
            newest = s;
    }
    ::closedir(dir);
    ::close(dirFd);
    return newest;
}

bool DeviceLock::writeState(const State& state)
{
    const int dirFd = openStateFolder(m_stateFolder);
    if (dirFd < 0)
        return false;
    const QByteArray name = (fileStem() + QString::number(::geteuid())).toLatin1();
    // An existing file is opened without O_CREAT; only when it is missing is it created with
    // O_EXCL, which never opens a name that exists.
    int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT)
        fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    ::close(dirFd);
    if (fd < 0)
        return false;
    struct stat st {};
    // The file must be a plain, single-link file of this user before anything is written.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
    if (ok) {
        const QByteArray text = "sequence " + QByteArray::number(state.sequence) + "\nprogram " +
                                state.holder.program.toLatin1() + "\npid " + QByteArray::number(state.holder.pid) +
                                "\ntoggles " + (state.toggles.standard ? "1" : "0") + " " +
                                (state.toggles.extended ? "1" : "0") + "\n";
        // Readable by the other programs whatever the umask; written by this user only.
        ok = ::fchmod(fd, 0644) == 0 && ::pwrite(fd, text.constData(), std::size_t(text.size()), 0) == text.size() &&
             ::ftruncate(fd, text.size()) == 0;
    }
    ::close(fd);
    return ok;
}
