#pragma once

#include <QLoggingCategory>

// One logging category per layer of the core. The link logs what it sends and whom it waits
// for at info level; the upload and the sequence check log each step at debug level, shown with
// QT_LOGGING_RULES="tintaro.upload.debug=true;tintaro.sequence.debug=true".
// The hot-plug layer keeps its own category (tintaro.hid), the bridge its own (tintaro.bridge).
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcUpload)
Q_DECLARE_LOGGING_CATEGORY(lcSequence)
