#pragma once

#include "base/Result.h"
#include "sequence/Ini.h"

#include <QByteArray>
#include <QString>

#include <array>

// The ".rgb" sequence file: section "Header" with Modul, Count, Speed, TS_End and Repeat, section
// "Sequenz" with TS<i>, R<i>, G<i>, B<i> for the steps 0 to 36. Values are decimal integers;
// reading also takes the hexadecimal forms of iniToInt, and anything missing reads as 0.

constexpr int RgbFileSteps = 37;  // a file always holds this many steps, whatever the variant

struct RgbFileStep {
    qint64 ts = 0;
    qint64 r = 0;
    qint64 g = 0;
    qint64 b = 0;
    bool operator==(const RgbFileStep&) const = default;
};

struct RgbFileData {
    int modul = 0;
    int count = 0;
    int speed = 0;
    int tsEnd = 0;
    int repeat = 0;
    std::array<RgbFileStep, RgbFileSteps> steps{};
    bool operator==(const RgbFileData&) const = default;
};

// The module variant as the file keeps it in "Modul".
enum class ModuleVariant { ATtiny85 = 0, ATtiny45 = 1, ATtiny45MS = 2 };
// 0 (also a missing key) is ATtiny85, 1 is ATtiny45, every other value ATtiny45 (MS).
ModuleVariant moduleVariantFromFile(int modul);
int moduleVariantFileValue(ModuleVariant variant);
// "ATtiny85", "ATtiny45", "ATtiny45 (MS)": how messages and the bridge's configuration name a variant.
QString variantName(ModuleVariant variant);

RgbFileData readRgbFile(const IniDocument& ini);

// The file's new content: every key written in place into existingContent (which may be empty),
// keeping all other sections, keys, comments and blank lines; missing sections are appended.
QByteArray writeRgbFile(const QByteArray& existingContent, const RgbFileData& data);

// A sequence file is about a kilobyte; a larger file is refused before it is read, so that a
// wrong or hostile file cannot cost the memory and time of parsing it.
constexpr qint64 RgbFileSizeLimit = qint64(1024) * 1024;

struct RgbFileError {
    enum class Kind {
        Unreadable,   // "Datei %s kann nicht gelesen werden": missing, no permission, not a regular file
        TooLarge,     // larger than RgbFileSizeLimit
        NotSequence,  // neither a "Header" nor a "Sequenz" section
    };
    Kind kind = Kind::Unreadable;
    QString text;  // the message, with the file's name
};

// Reads the file at path (a name from fileNameFromBytes may hold bytes that are not UTF-8).
// A file with a "Header" or a "Sequenz" section loads whatever else it holds (what is missing or
// unreadable reads as 0); any other file is refused with one message.
Result<RgbFileData, RgbFileError> loadRgbFile(const QString& path);

// Writes the whole new content at once (QSaveFile), so a failed save leaves the old file as it
// was. Fails with "nach %s kann nicht geschrieben werden", path for %s. An
// existing file that cannot be read, is write-protected (no write bit) or is larger than
// RgbFileSizeLimit is not replaced.
Result<void, QString> saveRgbFile(const QString& path, const RgbFileData& data);
