#pragma once

#include <QLoggingCategory>

// The HID and hot-plug layer's log: off by default, on with
// QT_LOGGING_RULES="tintaro.hid.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcHid)
