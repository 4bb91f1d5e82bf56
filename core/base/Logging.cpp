/*
 * Defines the three core logging categories, each enabled from info level upward.
 */
#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcLink, "tintaro.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpload, "tintaro.upload", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSequence, "tintaro.sequence", QtInfoMsg)
