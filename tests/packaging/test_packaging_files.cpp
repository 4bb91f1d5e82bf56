// The files that make Tintaro a desktop program: the udev rule, the desktop entry and the
// AppStream data, checked as text.
#include "app/AppIdentity.h"
#include "Arguments.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {
QString packagingFile(const QString& name)
{
    return QStringLiteral(TINTARO_PACKAGING_DIR "/") + name;
}

QString readText(const QString& name)
{
    QFile f(packagingFile(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

// The lines that are neither blank nor comments.
QStringList contentLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
            lines << line.trimmed();
    return lines;
}
} // namespace

class TestPackagingFiles : public QObject {
    Q_OBJECT
private slots:
    void udevRuleGrantsOnlyTheTransmitter();
    void desktopEntry();
    void appStreamData();
    void sequenceFilesOpenWithTintaro();
    void oneApplicationIdInTheBuild();
    void sendHelpAndManPageAgree();
};

void TestPackagingFiles::udevRuleGrantsOnlyTheTransmitter()
{
    const QString name = QStringLiteral("70-tintaro-transmitter.rules");
    // uaccess becomes an ACL in 73-seat-late.rules, so the tag must be set before.
    QVERIFY(name.left(2).toInt() < 73);
    const QStringList lines = contentLines(readText(name));
    QCOMPARE(lines.size(), 1);

    // Every key of the rule, as "KEY OP VALUE"; nothing else may stand on the line.
    static const QRegularExpression Key(QStringLiteral("^([A-Z_]+(?:\\{[^}]*\\})?)(==|!=|\\+=|-=|:=|=)\"([^\"]*)\"(?:,\\s*|$)"));
    QSet<QString> keys;
    QString rest = lines.first();
    while (!rest.isEmpty()) {
        const QRegularExpressionMatch m = Key.match(rest);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("cannot read the rule at: ") + rest));
        keys << m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
        rest = rest.mid(m.capturedLength());
    }
    // The ids alone would match every hobby device that shares 16c0:05df; the product string
    // picks the transmitter. No MODE, GROUP or OWNER: only the user at the seat gets access.
    const QSet<QString> expected = {
        QStringLiteral("SUBSYSTEM == hidraw"),
        QStringLiteral("ATTRS{idVendor} == 16c0"),
        QStringLiteral("ATTRS{idProduct} == 05df"),
        QStringLiteral("ATTRS{product} == RU5-Dadezuviriz"),
        QStringLiteral("TAG += uaccess"),
    };
    QCOMPARE(keys, expected);
}

void TestPackagingFiles::desktopEntry()
{
    const QStringList lines = contentLines(readText(ApplicationId + QStringLiteral(".desktop")));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    for (const char* line : {"Type=Application", "Name=Tintaro", "Exec=tintaro %f", "Terminal=false"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    QVERIFY(lines.contains(QStringLiteral("Icon=") + ApplicationId));
}

void TestPackagingFiles::appStreamData()
{
    QXmlStreamReader xml(readText(ApplicationId + QStringLiteral(".metainfo.xml")));
    QString id, launchable, license, modalias, rating, screenshot;
    QStringList summaries, descriptionLanguages;
    bool inDescription = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("description"))
            inDescription = false;
        if (!xml.isStartElement())
            continue;
        const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
        const auto tag = xml.name();
        if (tag == QLatin1String("description"))
            inDescription = true;
        else if (inDescription && tag == QLatin1String("p"))
            descriptionLanguages << (lang.isEmpty() ? QStringLiteral("C") : lang);
        else if (tag == QLatin1String("id"))
            id = xml.readElementText();
        else if (tag == QLatin1String("launchable"))
            launchable = xml.readElementText();
        else if (tag == QLatin1String("metadata_license"))
            license = xml.readElementText();
        else if (tag == QLatin1String("modalias"))
            modalias = xml.readElementText();
        else if (tag == QLatin1String("content_rating"))
            rating = xml.attributes().value(QStringLiteral("type")).toString();
        else if (tag == QLatin1String("image"))
            screenshot = xml.readElementText();
        else if (tag == QLatin1String("summary"))
            summaries << (lang.isEmpty() ? QStringLiteral("C") : lang);
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, ApplicationId);
    QCOMPARE(launchable, ApplicationId + QStringLiteral(".desktop"));
    QCOMPARE(license, QStringLiteral("CC0-1.0"));
    // Software centres offer Tintaro when the transmitter's USB id appears.
    QCOMPARE(modalias, QStringLiteral("usb:v16C0p05DF*"));
    QCOMPARE(rating, QStringLiteral("oars-1.1"));
    QVERIFY(screenshot.startsWith(QStringLiteral("https://")));
    QCOMPARE(summaries, (QStringList{QStringLiteral("C"), QStringLiteral("de")}));
    QVERIFY(descriptionLanguages.contains(QStringLiteral("C")));
    QVERIFY(descriptionLanguages.contains(QStringLiteral("de")));
}

// ".rgb" is also the SGI image glob: the type is told by the file's first line, and the
// desktop entry names the type, so that "Open with" offers Tintaro for sequence files.
void TestPackagingFiles::sequenceFilesOpenWithTintaro()
{
    QXmlStreamReader xml(readText(ApplicationId + QStringLiteral(".xml")));
    QString type, glob, magic;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("mime-type"))
            type = a.value(QStringLiteral("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            glob = a.value(QStringLiteral("pattern")).toString();
        else if (xml.name() == QLatin1String("match"))
            magic = a.value(QStringLiteral("value")).toString() + QLatin1Char('@') + a.value(QStringLiteral("offset")).toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(type, QStringLiteral("application/x-tintaro-sequence"));
    QCOMPARE(glob, QStringLiteral("*.rgb"));
    QCOMPARE(magic, QStringLiteral("[Header]@0"));
    const QStringList lines = contentLines(readText(ApplicationId + QStringLiteral(".desktop")));
    QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-tintaro-sequence;")));
    QVERIFY(readText(ApplicationId + QStringLiteral(".metainfo.xml")).contains(QStringLiteral("<mediatype>application/x-tintaro-sequence</mediatype>")));
}

void TestPackagingFiles::oneApplicationIdInTheBuild()
{
    QVERIFY(readText(QStringLiteral("CMakeLists.txt")).contains(QStringLiteral("set(TINTARO_APP_ID ") + ApplicationId + QLatin1Char(')')));
}

namespace {
// A text for comparing: blanks collapsed, without its final full stop, first letter small.
QString normalised(QString text)
{
    text = text.simplified();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}
} // namespace

// tintaro-send --help and its man page say the same about the exit codes and about which
// commands --repeat applies to.
void TestPackagingFiles::sendHelpAndManPageAgree()
{
    const QString man = readText(QStringLiteral("tintaro-send.1"));
    const QString help = cli::helpText();

    // The man page: ".TP", ".B <code>", then the text up to the next request.
    const qsizetype section = man.indexOf(QStringLiteral(".SH RÜCKGABEWERT"));
    QVERIFY(section >= 0);
    const QString exitPart = man.mid(section, man.indexOf(QStringLiteral("\n.SH "), section + 1) - section) + u'\n';
    QMap<int, QString> fromMan;
    const QRegularExpression manEntry(QStringLiteral("\\.B ([0-9])\\n((?:[^.][^\\n]*\\n)+)"));
    for (auto it = manEntry.globalMatch(exitPart); it.hasNext();) {
        const auto m = it.next();
        fromMan[m.captured(1).toInt()] = normalised(m.captured(2));
    }
    // The help: "  <code>  text", continued on lines indented by five blanks.
    const qsizetype helpSection = help.indexOf(QStringLiteral("Rückgabewerte:\n"));
    QVERIFY(helpSection >= 0);
    QMap<int, QString> fromHelp;
    int code = -1;
    for (const QString& line : help.mid(helpSection).split(u'\n').mid(1)) {
        if (line.size() > 3 && line.startsWith(QLatin1String("  ")) && line[2].isDigit() && line[3] == u' ') {
            code = line[2].digitValue();
            fromHelp[code] = line.mid(3);
        } else if (code >= 0 && line.startsWith(QLatin1String("     "))) {
            fromHelp[code] += u' ' + line;
        }
    }
    for (auto it = fromHelp.begin(); it != fromHelp.end(); ++it)
        it.value() = normalised(it.value());
    QCOMPARE(fromHelp.keys(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(fromHelp, fromMan);

    // --repeat: the paced frames of reset, upload and its --then, nothing else.
    const QRegularExpression manRepeat(QStringLiteral("\\.BI \\\\-\\\\-repeat[^\\n]*\\n([^\\n]*)\\n"));
    const QString manText = manRepeat.match(man).captured(1).remove(QStringLiteral("\\fB")).remove(QStringLiteral("\\fR"))
                                .replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const qsizetype at = help.indexOf(QStringLiteral("  --repeat N"));
    QVERIFY(at >= 0);
    const QString helpText = help.mid(at, help.indexOf(QStringLiteral("  --delay"), at) - at);
    QVERIFY2(!manText.isEmpty(), qPrintable(man.left(200)));
    for (const QString& text : {manText, helpText}) {
        for (const char* named : {"reset", "upload", "--then"})
            QVERIFY2(text.contains(QLatin1String(named)), qPrintable(text));
        for (const char* other : {"rc5", "frame", "rgb", "mode"})
            QVERIFY2(!text.contains(QLatin1String(other)), qPrintable(text));
    }
}

TINTARO_REGISTER_TEST(TestPackagingFiles);
#include "test_packaging_files.moc"
