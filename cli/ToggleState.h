#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>

// The two toggle bits that the window keeps in its check boxes, kept between runs of
// tintaro-send in a small file, so that two identical commands in a row differ in their toggle.
namespace cli {

struct ToggleState {
    bool standard = false;  // Toggle_CheckBox: the next rc5 frame
    bool extended = false;  // E_Toggle_CheckBox: the next frame, rgb or mode
    bool operator==(const ToggleState&) const = default;
};

// $XDG_RUNTIME_DIR/tintaro-send.toggle when that folder is the effective user's own (owned by
// them, mode 0700), else tintaro-send.toggle in the effective user's cache folder: root run with
// a user's environment (sudo -E) does not write into that user's folders.
QString defaultToggleFile();

// How long a run waits for the lock that another run holds before it gives up.
constexpr int ToggleLockWaitMs = 5000;

// The toggle file held for one read-modify-write. An exclusive flock(2) covers the read, the
// send and the write, so that two runs at once (cron and a shell) cannot both read the same
// bits and send identical toggles. The file is rewritten in place, never replaced: a renamed
// new file would leave the lock behind on the old one while the next run locks the new one.
//
// Another user must not be able to make the program write elsewhere or read their file: the
// folder must be the effective user's and writable by nobody else, and the file is opened
// without following a symlink and used only when it is a regular file of the effective user
// that nobody else may read or write. A file that fails is not touched: both bits read clear
// and save() says why.
class ToggleFile {
public:
    // Creates the file (and its folder, mode 0700) when missing and waits for the lock: busy is
    // called once before waiting when another run holds it, then wait(ms) between tries (empty:
    // a real sleep) for at most ToggleLockWaitMs. On a file system without locks the file is
    // used unlocked.
    explicit ToggleFile(const QString& path, const std::function<void()>& busy = {},
                        const std::function<void(int)>& wait = {});
    ~ToggleFile();  // releases the lock
    ToggleFile(const ToggleFile&) = delete;
    ToggleFile& operator=(const ToggleFile&) = delete;

    // The lock stayed with another run for ToggleLockWaitMs: nothing may be sent.
    bool lockTimedOut() const { return m_lockTimedOut; }

    // A missing, unreadable, refused or unopened file gives both bits clear.
    ToggleState load() const;
    // Fails with a German reason when the file could not be opened or written.
    Result<void, QString> save(const ToggleState& state);

private:
    QString m_path;
    int m_fd = -1;
    QString m_problem;  // why the file is not used
    bool m_lockTimedOut = false;
};

// Without holding the lock, with the same checks: a missing, unreadable or refused file gives
// both bits clear.
ToggleState loadToggleState(const QString& path);
// Writes the file under its lock; fails with a German reason when it cannot be written.
Result<void, QString> saveToggleState(const QString& path, const ToggleState& state);

} // namespace cli
