#pragma once
// File names as the system hands them over: bytes, usually UTF-8, but not always (an old
// archive's "lat\xe9.rgb"). Qt 6 decodes names as UTF-8 and turns every invalid byte into
// U+FFFD, so such a file could never be opened again. These two functions convert losslessly:
// a byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte, and back.
// For a valid UTF-8 name they give exactly what QString::fromUtf8 and toUtf8 give.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

QString fileNameFromBytes(QByteArrayView bytes);
QByteArray fileNameToBytes(const QString& name);

// The name for a message or a caption: the bytes kept in surrogates show as U+FFFD.
QString shownFileName(const QString& name);
