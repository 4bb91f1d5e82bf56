/*
 * Checks the sequence file layer: writeRgbFile turns RgbFileData into INI text merged into
 * existing bytes, and readRgbFile takes the header values and the steps 0 to 36 from an
 * IniDocument. loadRgbFile and saveRgbFile do the same on disk, returning a result with ok(), the
 * data and an error. File system rows use temporary folders and POSIX calls to set up size limits,
 * read-only files, links and names that are not UTF-8, and the fileName functions map such name
 * bytes to QString and back. The helpers in the anonymous namespace build inputs and read files
 * back for comparison.
 */
#include "sequence/RgbFile.h"
#include "sequence/FileName.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

// The ".rgb" sequence file: its keys, its text, loading any content and saving atomically.
class TestRgbFile : public QObject {
    Q_OBJECT

private slots:
    void startUpSequenceText();
    void roundTrip();
    void read_data();
    void read();
    void moduleVariant_data();
    void moduleVariant();
    void writeKeepsOtherSections();
    void saveOverExistingFile();
    void saveFails_data();
    void saveFails();
    void loadAnyContent_data();
    void loadAnyContent();
    void loadMissingFile();
    void notASequenceFile_data();
    void notASequenceFile();
    void sizeLimit_data();
    void sizeLimit();
    void hugeFiles();
    void fileNameBytes_data();
    void fileNameBytes();
    void loadNameThatIsNotUtf8();
    void saveThroughALinkWithANameThatIsNotUtf8();
};

namespace {

// Seven colour steps plus an eighth at ts 65536 with zero colour; the remaining steps keep their
// defaults, which the expected text shows as 0.
RgbFileData startUpSequence()
{
    RgbFileData d;
    d.modul = 0;
    d.count = 7;
    d.speed = 10;
    d.tsEnd = 1530;
    d.repeat = 0;
    const RgbFileStep steps[] = {{0, 255, 255, 0},     {255, 0, 255, 0},  {510, 0, 255, 255},
                                 {765, 0, 0, 255},     {1020, 255, 0, 255}, {1275, 255, 0, 0},
                                 {1530, 255, 255, 0},  {65536, 0, 0, 0}};
    std::copy(std::begin(steps), std::end(steps), d.steps.begin());
    return d;
}

// Expected output for startUpSequence on empty input: the header keys in a fixed order, then four
// keys per step for all 37 steps, with CRLF.
QByteArray startUpSequenceText()
{
    QByteArray text =
        "[Header]\r\nModul=0\r\nCount=7\r\nSpeed=10\r\nTS_End=1530\r\nRepeat=0\r\n"
        "[Sequenz]\r\n"
        "TS0=0\r\nR0=255\r\nG0=255\r\nB0=0\r\n"
        "TS1=255\r\nR1=0\r\nG1=255\r\nB1=0\r\n"
        "TS2=510\r\nR2=0\r\nG2=255\r\nB2=255\r\n"
        "TS3=765\r\nR3=0\r\nG3=0\r\nB3=255\r\n"
        "TS4=1020\r\nR4=255\r\nG4=0\r\nB4=255\r\n"
        "TS5=1275\r\nR5=255\r\nG5=0\r\nB5=0\r\n"
        "TS6=1530\r\nR6=255\r\nG6=255\r\nB6=0\r\n"
        "TS7=65536\r\nR7=0\r\nG7=0\r\nB7=0\r\n";
    // Steps 8 to 36 are written too, as zeros, so the text lists 37 steps.
    for (int i = 8; i < 37; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "TS" + n + "=0\r\nR" + n + "=0\r\nG" + n + "=0\r\nB" + n + "=0\r\n";
    }
    return text;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns a marker instead of empty bytes when the file cannot be opened, so a comparison with
    // empty expected content cannot pass by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // True only if the whole content was written.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

}  // namespace

void TestRgbFile::startUpSequenceText()
{
    const QByteArray text = writeRgbFile(QByteArray(), startUpSequence());
    QCOMPARE(text, ::startUpSequenceText());
    // 7 lines (two section headers and five header keys) plus 37 steps of 4 keys each gives 155
    // line breaks.
    QCOMPARE(text.count('\n'), 7 + 37 * 4);
}

void TestRgbFile::roundTrip()
{
    const RgbFileData d = startUpSequence();
    // Writing to empty bytes and parsing the result back gives equal data.
    QCOMPARE(readRgbFile(IniDocument(writeRgbFile(QByteArray(), d))), d);

    RgbFileData odd = d;  // values the grid may hold are written and read as they are
    odd.modul = 2;
    odd.speed = 11;
    odd.steps[3].r = 300;
    odd.steps[36] = {-5, 2147483647, -2147483648LL, 1};
    // odd is written over the text written from d, so each key is replaced in place rather than
    // added; values outside 0..255 and at the 32-bit limits still read back unchanged.
    QCOMPARE(readRgbFile(IniDocument(writeRgbFile(writeRgbFile(QByteArray(), d), odd))), odd);
}

void TestRgbFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("field");  // header key, or step key such as "TS3"
    QTest::addColumn<qint64>("expected");

    // One base file with hex in three prefix forms, and "junk", which reads 0.
    const QByteArray base = "[Header]\r\nModul=1\r\nCount=5\r\n[Sequenz]\r\nTS3=0x20\r\nR3=$ff\r\nG3=0X10\r\nB3=junk\r\n";
    QTest::newRow("Modul") << base << "Modul" << qint64(1);
    QTest::newRow("Count") << base << "Count" << qint64(5);
    QTest::newRow("missing Speed") << base << "Speed" << qint64(0);
    QTest::newRow("TS3=0x20") << base << "TS3" << qint64(32);
    QTest::newRow("R3=$ff") << base << "R3" << qint64(255);
    QTest::newRow("G3=0X10") << base << "G3" << qint64(16);
    QTest::newRow("B3=junk") << base << "B3" << qint64(0);
    QTest::newRow("missing step") << base << "TS4" << qint64(0);
    // Section and key names match case-blind.
    QTest::newRow("lower-case names") << QByteArray("[sequenz]\nts36=99\n") << "TS36" << qint64(99);
    // Step indices run from 0 to 36; TS37 is not read into any step.
    QTest::newRow("step beyond 36 ignored") << QByteArray("[Sequenz]\nTS37=5\n") << "TS36" << qint64(0);
    // 4294967296 lies beyond the 32-bit int range, so it reads as 0.
    QTest::newRow("out of range") << QByteArray("[Header]\nTS_End=4294967296\n") << "TS_End" << qint64(0);
    // Keys above any section belong to neither section.
    QTest::newRow("no sections") << QByteArray("TS0=5\nModul=2\n") << "Modul" << qint64(0);
}

void TestRgbFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, field);
    QFETCH(qint64, expected);
    const RgbFileData d = readRgbFile(IniDocument(content));
    // Header fields are looked up by name first; anything else is taken as a step key.
    const QHash<QString, qint64> header{{"Modul", d.modul}, {"Count", d.count}, {"Speed", d.speed},
                                        {"TS_End", d.tsEnd}, {"Repeat", d.repeat}};
    if (header.contains(field)) {
        QCOMPARE(header.value(field), expected);
        return;
    }
    // Splits a step key such as "TS3" at its first digit: the prefix "TS" picks the field and "3"
    // the step index.
    const qsizetype digits = field.indexOf(QRegularExpression("[0-9]"));
    const RgbFileStep& s = d.steps[field.mid(digits).toInt()];
    const QHash<QString, qint64> step{{"TS", s.ts}, {"R", s.r}, {"G", s.g}, {"B", s.b}};
    QVERIFY(step.contains(field.left(digits)));
    QCOMPARE(step.value(field.left(digits)), expected);
}

void TestRgbFile::moduleVariant_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << QByteArray("[Header]\nModul=0\n") << int(ModuleVariant::ATtiny85) << "ATtiny85";
    QTest::newRow("missing") << QByteArray("[Header]\n") << int(ModuleVariant::ATtiny85) << "ATtiny85";
    QTest::newRow("1") << QByteArray("[Header]\nModul=1\n") << int(ModuleVariant::ATtiny45) << "ATtiny45";
    QTest::newRow("2") << QByteArray("[Header]\nModul=2\n") << int(ModuleVariant::ATtiny45MS) << "ATtiny45 (MS)";
    // A file value of 0 or a missing key gives the first variant, 1 the second, and any other
    // number, negative ones too, the third; "x" reads as 0.
    QTest::newRow("7") << QByteArray("[Header]\nModul=7\n") << int(ModuleVariant::ATtiny45MS) << "ATtiny45 (MS)";
    QTest::newRow("-1") << QByteArray("[Header]\nModul=-1\n") << int(ModuleVariant::ATtiny45MS) << "ATtiny45 (MS)";
    QTest::newRow("garbage reads as 0") << QByteArray("[Header]\nModul=x\n") << int(ModuleVariant::ATtiny85)
                                        << "ATtiny85";
}

void TestRgbFile::moduleVariant()
{
    QFETCH(QByteArray, content);
    QFETCH(int, variant);
    QFETCH(QString, name);
    const ModuleVariant read = moduleVariantFromFile(readRgbFile(IniDocument(content)).modul);
    QCOMPARE(int(read), variant);
    QCOMPARE(variantName(read), name);
    // Writing maps each variant back to 0, 1 or 2.
    QCOMPARE(moduleVariantFileValue(ModuleVariant::ATtiny85), 0);
    QCOMPARE(moduleVariantFileValue(ModuleVariant::ATtiny45), 1);
    QCOMPARE(moduleVariantFileValue(ModuleVariant::ATtiny45MS), 2);
}

void TestRgbFile::writeKeepsOtherSections()
{
    // A comment line, an [Info] section and an extra Header key, all of which must survive the
    // write.
    const QByteArray existing = "; my notes\r\n[Info]\r\nAuthor = me \r\n\r\n[Header]\r\nModul=1\r\nExtra=x\r\n";
    const QByteArray out = writeRgbFile(existing, startUpSequence());
    // Modul is replaced in place, the other header keys go after Extra=x, and the Sequenz section
    // is appended as on an empty file.
    const QByteArray expectedHeader =
        "; my notes\r\n[Info]\r\nAuthor = me \r\n\r\n"
        "[Header]\r\nModul=0\r\nExtra=x\r\nCount=7\r\nSpeed=10\r\nTS_End=1530\r\nRepeat=0\r\n";
    QVERIFY(out.startsWith(expectedHeader));
    const QByteArray fresh = ::startUpSequenceText();
    // Everything after the header equals the fresh text from "[Sequenz]" on.
    QCOMPARE(out.mid(expectedHeader.size()), fresh.mid(fresh.indexOf("[Sequenz]")));
}

void TestRgbFile::saveOverExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("seq.rgb");
    // The existing file uses LF and has another section plus a Sequenz section with a foreign key
    // X.
    QVERIFY(writeFile(path, "[Other]\nkeep=1\n[Sequenz]\nTS0=9\nX=1\n"));
    QVERIFY(saveRgbFile(path, startUpSequence()).ok());
    const QByteArray saved = readAll(path);
    // LF is kept; TS0 is replaced in place, X stays, and the missing step keys follow X; the
    // Header section is new, so it comes last.
    QVERIFY(saved.startsWith("[Other]\nkeep=1\n[Sequenz]\nTS0=0\nX=1\nR0=255\nG0=255\nB0=0\nTS1=255\n"));
    QVERIFY(saved.endsWith("B36=0\n[Header]\nModul=0\nCount=7\nSpeed=10\nTS_End=1530\nRepeat=0\n"));

    const auto loaded = loadRgbFile(path);
    QVERIFY(loaded.ok());
    QCOMPARE(*loaded, startUpSequence());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.rgb"});  // no temporary left
}

// Each row makes the save fail in its own way; the old file (if any) must stay as it was.
void TestRgbFile::saveFails_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("parent is a regular file") << "parent-file";
    QTest::newRow("disk write fails") << "file-size-limit";
    QTest::newRow("immutable folder") << "immutable";
    QTest::newRow("write-protected file") << "read-only";
}

void TestRgbFile::saveFails()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "[Other]\r\nkeep=1\r\n";
    QString path = dir.filePath("seq.rgb");
    QVERIFY(writeFile(path, old));

    // Zero-initialised; filled by getrlimit only in the size-limit row and written back by the
    // guard.
    struct rlimit savedLimit {};
    // Runs on every exit, failed checks and QSKIP included, to undo the limit and the immutable
    // flag and to make seq.rgb writable again.
    auto restore = qScopeGuard([&] {
        if (how == "file-size-limit")
            setrlimit(RLIMIT_FSIZE, &savedLimit);
        if (how == "immutable")
            QProcess::execute("chattr", {"-i", dir.path()});
        QFile::setPermissions(dir.filePath("seq.rgb"), QFile::ReadOwner | QFile::WriteOwner);
    });

    if (how == "parent-file") {
        // The new path lies below the regular file seq.rgb, so nothing can be created there.
        path = dir.filePath("seq.rgb/inner.rgb");
    } else if (how == "file-size-limit") {
        // The new content is larger than the limit, so writing it fails even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored above so that a write past the limit returns an error instead of
        // ending the process; the old limit is kept for the guard.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
        struct rlimit small = savedLimit;
        // The old file of 17 bytes fits under 200 bytes, but the full sequence text does not.
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else if (how == "immutable") {
        // Setting the flag needs the tool and enough privilege, so the row is skipped when either
        // is missing.
        if (QStandardPaths::findExecutable("chattr").isEmpty()
            || QProcess::execute("chattr", {"+i", dir.path()}) != 0)
            QSKIP("chattr +i is not available here");
    } else if (how == "read-only") {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    const auto saved = saveRgbFile(path, startUpSequence());
    QVERIFY(!saved.ok());
    // The message names the path that was asked for, which in the parent-file row is the inner
    // path.
    QCOMPARE(saved.error(), QString("nach %1 kann nicht geschrieben werden").arg(path));
    // The old bytes are unchanged, and no other file is left in the folder.
    QCOMPARE(readAll(dir.filePath("seq.rgb")), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.rgb"});
}

void TestRgbFile::loadAnyContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ts3");

    QByteArray garbage;
    for (int i = 0; i < 100000; ++i)
        garbage.append(char((i * 2654435761u) >> 13));
    // Garbage lies before and after; the newline puts [Sequenz] at the start of a line.
    QTest::newRow("garbage around the keys") << garbage + "\n[Sequenz]\nTS3=7\n" + garbage << 7;
    // A million 9s overflow, so TS3 reads 0 while the file still loads.
    QTest::newRow("very long line") << QByteArray("[Sequenz]\nTS3=") + QByteArray(1000 * 1000, '9') + "\n" << 0;
    // One of the two sections is enough to load; notASequenceFile refuses files that have neither.
    QTest::newRow("only a header section") << QByteArray("[Header]\n") << 0;
    QTest::newRow("sections in other case") << QByteArray("[header]\n[SEQUENZ]\nts3=5\n") << 5;
    QByteArray many;
    for (int i = 0; i < 10000; ++i)
        many += "[S" + QByteArray::number(i) + "]\nTS3=1\n";
    // The right section is found after 10000 others, each with its own TS3.
    QTest::newRow("10000 sections") << many + "[Sequenz]\nTS3=0x20\n" << 32;
}

void TestRgbFile::loadAnyContent()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ts3);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("any.rgb");
    QVERIFY(writeFile(path, content));
    const auto d = loadRgbFile(path);
    QVERIFY(d.ok());
    QCOMPARE(d->steps[3].ts, qint64(ts3));
    // No row sets Count, so it reads 0 in every row.
    QCOMPARE(d->count, 0);
}

void TestRgbFile::loadMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("none.rgb");
    const auto missing = loadRgbFile(path);
    QVERIFY(!missing.ok());
    // The error carries a text and a kind; a missing file and a folder both give Unreadable.
    QCOMPARE(missing.error().text, QString("Datei %1 kann nicht gelesen werden").arg(path));
    QCOMPARE(missing.error().kind, RgbFileError::Kind::Unreadable);
    const auto folder = loadRgbFile(dir.path());  // a folder is no sequence file
    QVERIFY(!folder.ok());
    QCOMPARE(folder.error().text, QString("Datei %1 kann nicht gelesen werden").arg(dir.path()));
    QCOMPARE(folder.error().kind, RgbFileError::Kind::Unreadable);
}

// Without a "Header" and a "Sequenz" section a file is something else: refused with one message
// instead of loading as a sequence of zeros.
void TestRgbFile::notASequenceFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray garbage;
    for (int i = 0; i < 100000; ++i)
        garbage.append(char((i * 2654435761u) >> 13));
    QTest::newRow("passwd") << QByteArray("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n");
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other sections") << QByteArray("[Desktop Entry]\nName=x\n[Sequenzen]\nTS3=7\n");
    // Header and Sequenz used as key names, and ";[Header]" as a comment, do not count as
    // sections; "[Sequenzen]" above is a different name.
    QTest::newRow("names as keys") << QByteArray("Header=1\nSequenz=2\n;[Header]\n");
}

void TestRgbFile::notASequenceFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("other.rgb");
    QVERIFY(writeFile(path, content));
    const auto d = loadRgbFile(path);
    QVERIFY(!d.ok());
    QCOMPARE(d.error().kind, RgbFileError::Kind::NotSequence);
    // The same message for every row.
    QCOMPARE(d.error().text, QStringLiteral("Datei %1 ist keine Sequenzdatei").arg(path));
}

// Up to the limit a file loads; one byte more and it is refused before it is read.
void TestRgbFile::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("loads");
    QTest::newRow("at the limit") << qint64(1048576) << true;
    QTest::newRow("one byte more") << qint64(1048577) << false;
}

void TestRgbFile::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.rgb");
    // The content ends in an open comment line, so the 'x' filler adds size but no keys, and the
    // file ends up exactly size bytes long.
    QByteArray content("[Sequenz]\nTS3=7\n;");
    content += QByteArray(size - content.size(), 'x');
    QVERIFY(writeFile(path, content));
    const auto d = loadRgbFile(path);
    QCOMPARE(d.ok(), loads);
    if (loads) {
        QCOMPARE(d->steps[3].ts, qint64(7));
        return;
    }
    QCOMPARE(d.error().kind, RgbFileError::Kind::TooLarge);
    // The message gives the actual and the allowed size; 1048576 bytes is 1 MiB.
    QCOMPARE(d.error().text,
             QStringLiteral("Datei %1 ist zu groß für eine Sequenzdatei (1048577 Bytes, höchstens 1048576)").arg(path));
}

// A huge file is refused without being read, and it is never replaced by a save.
void TestRgbFile::hugeFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("huge.rgb");
    // 128 MiB, which is 134217728 bytes.
    constexpr qint64 Huge = qint64(128) * 1024 * 1024;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[Sequenz]\r\nTS3=7\r\n") > 0);
        QVERIFY(f.resize(Huge));  // sparse: no real data written
    }
    const auto d = loadRgbFile(path);
    QVERIFY(!d.ok());
    QCOMPARE(d.error().kind, RgbFileError::Kind::TooLarge);
    QCOMPARE(d.error().text,
             QStringLiteral("Datei %1 ist zu groß für eine Sequenzdatei (134217728 Bytes, höchstens 1048576)").arg(path));

    // The save is refused as well, and the file keeps its full size, so its content is not
    // replaced.
    const auto saved = saveRgbFile(path, startUpSequence());
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), QString("nach %1 kann nicht geschrieben werden").arg(path));
    QCOMPARE(QFileInfo(path).size(), Huge);
}

// File names as the system gives them: valid UTF-8 decodes as usual, every other byte is kept
// in a lone surrogate, and each name converts back to its bytes.
// UTF-16 code units written out, lone surrogates included.
QString units(std::initializer_list<char16_t> list)
{
    // Builds the string unit by unit, so unpaired surrogates are kept as given.
    QString text;
    for (char16_t c : list)
        text += QChar(c);
    return text;
}

void TestRgbFile::fileNameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QChar replacement = QChar::ReplacementCharacter;
    QTest::newRow("ascii") << QByteArray("farben.rgb") << QStringLiteral("farben.rgb") << QStringLiteral("farben.rgb");
    QTest::newRow("utf-8") << QByteArray("gr\xc3\xbcn.rgb") << QStringLiteral("gr\u00fcn.rgb") << QStringLiteral("gr\u00fcn.rgb");
    // Each byte that is not part of valid UTF-8 becomes 0xDC00 plus the byte, so \xe9 gives
    // 0xDCE9; shownFileName puts U+FFFD for each such unit.
    QTest::newRow("latin-1") << QByteArray("lat\xe9.rgb") << QStringLiteral("lat") + units({0xDCE9}) + QStringLiteral(".rgb")
                             << QStringLiteral("lat") + replacement + QStringLiteral(".rgb");
    // An incomplete sequence maps byte by byte, its two bytes giving two units.
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << QStringLiteral("a") + units({0xDCE2, 0xDC82})
                                  << QStringLiteral("a") + replacement + replacement;
    // Overlong forms, encoded surrogates and code points beyond U+10FFFF are refused as UTF-8 and
    // kept byte by byte as well.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF})
                                    << QString(2, replacement);
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << units({0xDCED, 0xDCB3, 0xDCA9})
                                       << QString(3, replacement);
    QTest::newRow("outside unicode") << QByteArray("\xf4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})
                                     << QString(4, replacement);
    // A valid four-byte sequence decodes to one character, which is a surrogate pair in UTF-16.
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x8e\xa8.rgb") << QStringLiteral("\U0001F3A8.rgb")
                                << QStringLiteral("\U0001F3A8.rgb");
}

void TestRgbFile::fileNameBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // Each row checks three mappings: bytes to name, name back to bytes, and name to its shown
    // form.
    QCOMPARE(fileNameFromBytes(bytes), name);
    QCOMPARE(fileNameToBytes(name), bytes);
    QCOMPARE(shownFileName(name), shown);
}

// A file whose name is not UTF-8 loads; its message shows the name readably.
void TestRgbFile::loadNameThatIsNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name is built and the file created as raw bytes through POSIX calls, so the byte 0xE9
    // reaches the file system as it is.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/lat\xe9.rgb";
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    const QByteArray content("[Sequenz]\nTS3=33\n");
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);

    // The bytes are turned into a QString the way fileNameBytes expects, then used to load.
    const QString name = fileNameFromBytes(bytes);
    const auto d = loadRgbFile(name);
    QVERIFY(d.ok());
    QCOMPARE(d->steps[3].ts, qint64(33));

    QVERIFY(::unlink(bytes.constData()) == 0);
    const auto gone = loadRgbFile(name);
    QVERIFY(!gone.ok());
    // After the unlink the load fails, and its message shows the folder with U+FFFD in place of
    // the byte.
    QCOMPARE(gone.error().text, QStringLiteral("Datei %1/lat\ufffd.rgb kann nicht gelesen werden").arg(dir.path()));
}

// Saved under a name that is not UTF-8 which is a link: the content goes to the link's target,
// the link stays a link, and a set-id bit of the old file is not carried over.
void TestRgbFile::saveThroughALinkWithANameThatIsNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The target has a plain name; only the link's name holds a byte that is not UTF-8.
    const QByteArray target = QFile::encodeName(dir.path()) + "/ziel.rgb";
    const QByteArray link = QFile::encodeName(dir.path()) + "/verweis\xe9.rgb";
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    const QByteArray content("[Sequenz]\nTS3=33\n");
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    // 04640 is the set-user-id bit plus rw-r-----.
    QVERIFY(::chmod(target.constData(), 04640) == 0);
    // A relative target, resolved in the link's own folder.
    QVERIFY(::symlink("ziel.rgb", link.constData()) == 0);

    RgbFileData data;
    data.steps[3].ts = 44;
    // The data is default except TS3=44.
    QVERIFY(saveRgbFile(fileNameFromBytes(link), data).ok());
    struct stat st {};
    // lstat examines the link itself, which must still be a link.
    QVERIFY(::lstat(link.constData(), &st) == 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QVERIFY(::stat(target.constData(), &st) == 0);
    // The permissions 0640 survive, but the set-user-id bit does not.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // Loading the target shows that the content went there.
    const auto back = loadRgbFile(QFile::decodeName(target));
    QVERIFY(back.ok());
    QCOMPARE(back->steps[3].ts, qint64(44));
}

TINTARO_REGISTER_TEST(TestRgbFile);
#include "test_rgbfile.moc"
