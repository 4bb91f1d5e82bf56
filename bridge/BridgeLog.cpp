/*
 * Defines the bridge's log category, which shows info messages and above by default.
 */
#include "BridgeLog.h"

Q_LOGGING_CATEGORY(bridgeLog, "tintaro.bridge", QtInfoMsg)
