#pragma once

#include "core/Result.h"

#include <QString>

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

// A missing or unreadable file gives both bits clear.
ToggleState loadToggleState(const QString& path);
// Replaces the file at once; fails with a German reason when it cannot be written.
Result<void, QString> saveToggleState(const QString& path, const ToggleState& state);

} // namespace cli
