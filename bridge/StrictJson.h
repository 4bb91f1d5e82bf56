// StrictJson: whether a text is JSON as RFC 8259 defines it, before Qt's lenient parser reads it.
#pragma once

#include <QByteArray>
#include <QString>

namespace bridge {

// Empty when `text` is one RFC 8259 JSON value in UTF-8 (whitespace around it allowed); else
// the first fault and its byte offset, in German. Qt's parser also takes "1.", "\O", raw
// control characters in strings and bad UTF-8, which a sender must not be able to slip in.
QString strictJsonFault(const QByteArray& text);

} // namespace bridge
