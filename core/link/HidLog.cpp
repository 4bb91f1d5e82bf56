/*
 * Defines lcHid; its debug messages stay off unless logging rules enable them.
 */
#include "link/HidLog.h"

Q_LOGGING_CATEGORY(lcHid, "tintaro.hid", QtInfoMsg)
