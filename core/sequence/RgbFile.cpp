#include "sequence/RgbFile.h"

#include "sequence/FileName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString HeaderSection = QStringLiteral("Header");
const QString StepSection = QStringLiteral("Sequenz");

struct HeaderKey {
    const char* key;
    int RgbFileData::*field;
};
// In the order saving writes them.
constexpr HeaderKey HeaderKeys[] = {
    {"Modul", &RgbFileData::modul},
    {"Count", &RgbFileData::count},
    {"Speed", &RgbFileData::speed},
    {"TS_End", &RgbFileData::tsEnd},
    {"Repeat", &RgbFileData::repeat},
};

struct StepKey {
    const char* prefix;
    qint64 RgbFileStep::*field;
};
constexpr StepKey StepKeys[] = {
    {"TS", &RgbFileStep::ts},
    {"R", &RgbFileStep::r},
    {"G", &RgbFileStep::g},
    {"B", &RgbFileStep::b},
};

QString stepKey(const StepKey& k, int step)
{
    return QLatin1StringView(k.prefix) + QString::number(step);
}

QString writeError(const QString& path)
{
    return QStringLiteral("nach %1 kann nicht geschrieben werden").arg(shownFileName(path));
}

// Writes all of `bytes` to `fd`.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The save for a name that Qt cannot spell (bytes that are not UTF-8, kept losslessly in the
// QString): the same rules as the save through Qt's classes, on the bytes. The content goes to
// a new file of a plain name in the same folder, which then replaces the named one.
Result<void, QString> saveUnderRawName(const QString& path, const RgbFileData& data)
{
    const auto fail = [&]() -> Result<void, QString> { return Failure{writeError(path)}; };
    QByteArray bytes = fileNameToBytes(path);
    // A link is written through, as the save through Qt does: its target gets the content and
    // the link stays a link.
    struct stat link {};
    if (::lstat(bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(bytes.constData(), nullptr);
        if (!resolved)
            return fail();
        bytes = QByteArray(resolved);
        ::free(resolved);
    }
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.left(slash);
    const QByteArray name = bytes.mid(slash + 1);
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || name.isEmpty()) {
        if (folder >= 0)
            ::close(folder);
        return fail();
    }
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    QByteArray existing;
    std::optional<mode_t> mode;  // the replaced file's; a new file gets what the umask leaves
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, 0) == 0) {
        // As the save through Qt: a file we cannot read, a write-protected file or one too large
        // to be a sequence file stays as it is.
        if (!S_ISREG(st.st_mode) || ::faccessat(folder, name.constData(), W_OK, 0) != 0 || (st.st_mode & 0222) == 0 ||
            st.st_size > RgbFileSizeLimit)
            return fail();
        const int in = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (in < 0)
            return fail();
        QFile file;
        if (!file.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(in);
            return fail();
        }
        existing = file.read(RgbFileSizeLimit);
        if (file.error() != QFileDevice::NoError)
            return fail();
        mode = st.st_mode & 0777;  // never a set-id bit on what we write
    } else if (errno != ENOENT) {
        return fail();
    }
    const QByteArray content = writeRgbFile(existing, data);
    QByteArray temporary;
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        temporary = ".tintaro-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt) + ".tmp";
        out = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            return fail();
    }
    if (out < 0)
        return fail();
    bool written = writeAll(out, content) && (!mode || ::fchmod(out, *mode) == 0) && ::fsync(out) == 0;
    written = ::close(out) == 0 && written;
    if (!written || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return fail();
    }
    return {};
}

}  // namespace

ModuleVariant moduleVariantFromFile(int modul)
{
    switch (modul) {
    case 0: return ModuleVariant::ATtiny85;
    case 1: return ModuleVariant::ATtiny45;
    default: return ModuleVariant::ATtiny45MS;
    }
}

int moduleVariantFileValue(ModuleVariant variant)
{
    return static_cast<int>(variant);
}

QString variantName(ModuleVariant variant)
{
    switch (variant) {
    case ModuleVariant::ATtiny85:
        return QStringLiteral("ATtiny85");
    case ModuleVariant::ATtiny45:
        return QStringLiteral("ATtiny45");
    case ModuleVariant::ATtiny45MS:
        break;
    }
    return QStringLiteral("ATtiny45 (MS)");
}

RgbFileData readRgbFile(const IniDocument& ini)
{
    RgbFileData data;
    for (const HeaderKey& k : HeaderKeys)
        data.*k.field = ini.intValue(HeaderSection, QLatin1StringView(k.key), 0);
    for (int i = 0; i < RgbFileSteps; ++i) {
        for (const StepKey& k : StepKeys)
            data.steps[i].*k.field = ini.intValue(StepSection, stepKey(k, i), 0);
    }
    return data;
}

QByteArray writeRgbFile(const QByteArray& existingContent, const RgbFileData& data)
{
    IniDocument ini(existingContent);
    for (const HeaderKey& k : HeaderKeys)
        ini.setValue(HeaderSection, QLatin1StringView(k.key), QString::number(data.*k.field));
    for (int i = 0; i < RgbFileSteps; ++i) {
        for (const StepKey& k : StepKeys)
            ini.setValue(StepSection, stepKey(k, i), QString::number(data.steps[i].*k.field));
    }
    return ini.toBytes();
}

Result<RgbFileData, RgbFileError> loadRgbFile(const QString& path)
{
    const QString shown = shownFileName(path);
    const auto fail = [&](RgbFileError::Kind kind, const QString& text) -> Result<RgbFileData, RgbFileError> {
        return Failure{RgbFileError{kind, text}};
    };
    const auto unreadable = [&] {
        return fail(RgbFileError::Kind::Unreadable, QStringLiteral("Datei %1 kann nicht gelesen werden").arg(shown));
    };
    // Opened without blocking and checked on the open descriptor: only a regular file is read,
    // never a device or a pipe that could deliver endless data or block, and what is checked is
    // what is read.
    const int fd = ::open(fileNameToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return unreadable();
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return unreadable();
    if (st.st_size > RgbFileSizeLimit)
        return fail(RgbFileError::Kind::TooLarge,
                    QStringLiteral("Datei %1 ist zu groß für eine Sequenzdatei (%2 Bytes, höchstens %3)")
                        .arg(shown)
                        .arg(qint64(st.st_size))
                        .arg(RgbFileSizeLimit));
    // A file that grows while it is read is cut at the limit: one byte more tells that it did.
    const QByteArray content = file.read(RgbFileSizeLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    if (content.size() > RgbFileSizeLimit)
        return fail(RgbFileError::Kind::TooLarge,
                    QStringLiteral("Datei %1 ist zu groß für eine Sequenzdatei (mehr als %2 Bytes)")
                        .arg(shown)
                        .arg(RgbFileSizeLimit));
    const IniDocument ini(content);
    if (!ini.containsSection(HeaderSection) && !ini.containsSection(StepSection))
        return fail(RgbFileError::Kind::NotSequence, QStringLiteral("Datei %1 ist keine Sequenzdatei").arg(shown));
    return readRgbFile(ini);
}

Result<void, QString> saveRgbFile(const QString& path, const RgbFileData& data)
{
    if (fileNameToBytes(path) != QFile::encodeName(path))
        return saveUnderRawName(path, data);
    auto fail = [&]() -> Result<void, QString> { return Failure{writeError(path)}; };
    QByteArray existing;
    const QFileInfo info(path);
    if (info.exists()) {
        // Replacing a file we cannot read would lose its other sections. A write-protected file
        // (no write bit at all) stays as it is, also for root, who could replace it. A file too
        // large to be a sequence file is not read into memory to be rewritten.
        QFile file(path);
        const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits)
            || info.size() > RgbFileSizeLimit || !file.open(QIODevice::ReadOnly))
            return fail();
        existing = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return fail();
    }
    const QByteArray content = writeRgbFile(existing, data);
    // Unbuffered, so that a short write (disk full, file size limit) shows in write()'s result:
    // a buffered QSaveFile can commit a truncated file and report success. Without a commit the
    // temporary file is discarded.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(content) != content.size()
        || !out.commit())
        return fail();
    return {};
}
