#pragma once

#include "core/Result.h"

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

// $XDG_RUNTIME_DIR/tintaro-send.toggle, or ~/.cache/tintaro-send.toggle without it.
QString defaultToggleFile();

// The toggle file held for one read-modify-write. An exclusive flock(2) covers the read, the
// send and the write, so that two runs at once (cron and a shell) cannot both read the same
// bits and send identical toggles. The file is rewritten in place, never replaced: a renamed
// new file would leave the lock behind on the old one while the next run locks the new one.
class ToggleFile {
public:
    // Creates the file (and its folder) when missing and waits for the lock; busy is called
    // once before waiting when another run holds it. On a file system without locks the file
    // is used unlocked.
    explicit ToggleFile(const QString& path, const std::function<void()>& busy = {});
    ~ToggleFile();  // releases the lock
    ToggleFile(const ToggleFile&) = delete;
    ToggleFile& operator=(const ToggleFile&) = delete;

    // A missing, unreadable or unopened file gives both bits clear.
    ToggleState load() const;
    // Fails with a German reason when the file could not be opened or written.
    Result<void, QString> save(const ToggleState& state);

private:
    QString m_path;
    int m_fd = -1;
    int m_openError = 0;
};

// Without holding the file: a missing or unreadable file gives both bits clear.
ToggleState loadToggleState(const QString& path);
// Writes the file under its lock; fails with a German reason when it cannot be written.
Result<void, QString> saveToggleState(const QString& path, const ToggleState& state);

} // namespace cli
