// DeviceLock: one transmitter, several programs.
#pragma once

#include <QString>

#include <optional>

// Who holds a transmitter, as its holder wrote it down.
struct LockHolder {
    QString program;
    long long pid = 0;
    bool operator==(const LockHolder&) const = default;
};

// The toggle bits of a transmitter, shared by every program that sends to it: the next
// standard frame's (Toggle_CheckBox) and the next direct 16-bit frame's (E_Toggle_CheckBox).
struct SharedToggles {
    bool standard = false;
    bool extended = false;
    bool operator==(const SharedToggles&) const = default;
};

// The advisory lock that keeps the jobs of two programs on one transmitter apart: an
// flock(2) on a descriptor of the transmitter's device node. It works across users (the
// seat user's window and the service's bridge lock the same inode) and goes with the
// process that holds it, however that process ends. Within one process jobs nest: a job
// started while another one holds the lock is part of it.
//
// Beside the lock, in a folder shared by all users (/run/lock), each user keeps one small
// file per transmitter, "tintaro-<node>.<uid>", written only while the lock is held: the
// holder's program name and pid (for the others' messages), a sequence number and the
// toggle bits. The newest trusted file is the transmitter's state. Every user writes only
// their own file, so nobody writes a file another user could have prepared; a file counts
// only when it is a plain file of the user its name gives, and that user is root, the
// effective user or someone the device node lets write (owner, group or ACL entry).
class DeviceLock {
public:
    // The folder shared by all users for the holder and toggle files.
    static QString defaultStateFolder();

    // lockPath: the device node to lock; empty: nothing to lock (every job is granted).
    // stateFolder: where the holder and toggle files go; empty: none are kept.
    DeviceLock(QString lockPath, QString stateFolder, QString program);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    const QString& lockPath() const { return m_lockPath; }

    // Takes the lock without waiting (or nests into this process's hold). False while
    // another process holds it. A node that cannot be opened cannot be locked; the job
    // then runs unlocked and its sends report why the node fails.
    bool tryAcquire();
    // Ends one acquire; the last one unlocks.
    void release();
    bool held() const { return m_depth > 0; }

    // The holder as it wrote itself down; nullopt when nothing trustworthy is written.
    std::optional<LockHolder> holder() const;

    // The shared toggle bits (only while held): nullopt when no trusted file holds them.
    std::optional<SharedToggles> toggles() const;
    // Writes the bits into this user's file (only while held). False when it cannot.
    bool setToggles(const SharedToggles& toggles);

    // The shared bits as the newest trusted file has them now, without the lock: only for
    // showing them, since a holder may move them at any moment. Opens the node (to judge
    // other users' files) but never waits.
    std::optional<SharedToggles> peekToggles();
    // Where the holder and toggle files go, and how their names start ("tintaro-<node>.").
    const QString& stateFolder() const { return m_stateFolder; }
    QString stateFilePrefix() const { return fileStem(); }

private:
    struct State {
        unsigned long long sequence = 0;
        LockHolder holder;
        SharedToggles toggles;
    };
    std::optional<State> newestState() const;
    bool writeState(const State& state);
    QString fileStem() const;

    QString m_lockPath;
    QString m_stateFolder;
    QString m_program;
    int m_fd = -1;      // the node's descriptor that carries the flock
    int m_depth = 0;    // nested acquires of this process
    bool m_unlocked = false;  // the node did not open: the job runs without the lock
};
