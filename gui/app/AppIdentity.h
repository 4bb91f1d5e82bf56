#pragma once

#include "base/Version.h"

#include <QString>

// The name the desktop knows the program by: the desktop entry's file name, the AppStream
// id and the Wayland app id (packaging/CMakeLists.txt installs the files under it).
inline const QString ApplicationId = QStringLiteral("org.tintaro.Tintaro");
inline const QString ApplicationVersion = QStringLiteral(TINTARO_VERSION);
