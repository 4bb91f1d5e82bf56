#pragma once

#include <QLoggingCategory>

// tintaro-bridge's log: connection changes, the transmitter, refused messages. Debug lines
// (every command) only with --verbose.
Q_DECLARE_LOGGING_CATEGORY(bridgeLog)
