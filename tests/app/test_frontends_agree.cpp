// The window and tintaro-send upload the same generated ".rgb" files with the same module,
// pacing, slot, follow-up and percentages: every report byte, every pause and the checksum
// must agree. Both load into a sequence document and check it the same way; each file is
// also loaded and checked without a window, and that document must hold what the window's
// holds. The files come from a fixed seed and hold random variants, values out of range,
// hexadecimal and missing keys, times out of order and early end marks.
#include "tests/cli/CliRig.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"

#include "document/SequenceChecker.h"
#include "document/SequenceDocument.h"
#include "sequence/RgbFile.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int Files = 300;
constexpr quint32 Seed = 20261213;

// One generated case: the file and the settings of the upload.
struct Case {
    QByteArray file;
    int variant = 0;    // 0 ATtiny85, 1 ATtiny45, 2 ATtiny45 (MS), as the file selects it
    int module = 7;     // 7 is "alle"
    int repeat = 2;     // RepeatCount
    int delayMs = 0;    // RepeatDelayMs
    int slot = 1;       // "Sequenz S"
    int follow = 0;     // 0 keine, 1 Feste Farbe, S + 1 for "Sequenz S"
    int percent[3] = {100, 100, 100};
};

class Generator {
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    Case next()
    {
        Case c;
        // A missing Modul reads as 0; 0 is ATtiny85, 1 ATtiny45, anything else ATtiny45 (MS).
        const int modul = chance(8) ? 0 : pick({0, 1, 2, 7, -1, 0, 0, 1});
        QByteArray text = "[Header]\n";
        if (modul != 0 || chance(2))
            text += "Modul=" + QByteArray::number(modul) + '\n';
        c.variant = modul == 0 ? 0 : modul == 1 ? 1 : 2;
        const int slotCount = c.variant == 0 ? 9 : 5;
        key(text, "Count", between(-3, 40));
        key(text, "Speed", chance(3) ? between(-5, 600) : 2 * between(1, 60) + between(0, 1));
        key(text, "TS_End", between(-10, 70000));
        key(text, "Repeat", between(-5, 300));
        // Half of the files hold only values the check takes as they are.
        m_messy = chance(2);
        if (!chance(30)) {
            text += "[Sequenz]\n";
            qint64 time = chance(5) ? between(1, 50) : 0;
            bool ended = false;
            for (int i = 0; i < 37; ++i) {
                if (!ended && i > 0 && chance(12))
                    ended = true;  // an early end mark
                qint64 t = time;
                if (ended)
                    t = chance(10) ? between(0, 3000) : 65536;  // after the end: mostly end marks
                else if (m_messy && chance(25))
                    t = std::max<qint64>(0, time - between(1, 500));  // out of order
                else if (m_messy && chance(60))
                    t = chance(2) ? 70000 : -between(1, 20);  // out of range
                key(text, "TS" + QByteArray::number(i), t);
                for (const char* c : {"R", "G", "B"})
                    key(text, c + QByteArray::number(i), level());
                time = t + between(0, 2500);
            }
        }
        c.file = text;
        c.module = between(0, 7);
        c.repeat = between(1, 3);
        c.delayMs = chance(4) ? between(1, 100) : 0;
        c.slot = between(1, slotCount);
        c.follow = between(0, slotCount + 1);
        for (int& p : c.percent)
            p = chance(3) ? between(0, 100) : 100;
        return c;
    }

private:
    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    bool chance(int oneIn) { return m_random.bounded(oneIn) == 0; }
    int pick(std::initializer_list<int> values) { return values.begin()[m_random.bounded(int(values.size()))]; }
    int level()
    {
        if (m_messy && chance(10))
            return between(256, 400);
        if (m_messy && chance(40))
            return -between(1, 5);
        return between(0, 255);
    }
    // A key in decimal, now and then in one of the hexadecimal forms, now and then left out.
    void key(QByteArray& text, const QByteArray& name, qint64 value)
    {
        if (chance(40))
            return;
        QByteArray written = QByteArray::number(value);
        if (value >= 0 && chance(20))
            written = (chance(2) ? "0x" : "$") + QByteArray::number(value, 16).toUpper();
        text += name + '=' + written + '\n';
    }

    QRandomGenerator m_random;
    bool m_messy = false;
};

// The findings of a check without a window, counted.
class CountingReporter : public CheckReporter {
public:
    int messages = 0;
    void message(const QString&) override { ++messages; }
    void conversionError(const QString&) override { ++messages; }
};

QString followArgument(int follow)
{
    if (follow == 0)
        return QStringLiteral("keine");
    if (follow == 1)
        return QStringLiteral("farbe");
    return QString::number(follow - 1);
}

} // namespace

class TestFrontendsAgree : public QObject {
    Q_OBJECT
private slots:
    void sameReportsForGeneratedFiles();
};

void TestFrontendsAgree::sameReportsForGeneratedFiles()
{
    FormRig w(FormRigOptions{.transmitter = true});
    CliRig cli;
    cli.fake.plugTransmitter();
    Generator generator(Seed);
    int variants[3] = {0, 0, 0};
    int withCorrections = 0;
    int scaled = 0;
    for (int n = 0; n < Files; ++n) {
        const Case c = generator.next();
        const QString path = cli.writeFile(QStringLiteral("case%1.rgb").arg(n), c.file);
        const QByteArray where = "file " + QByteArray::number(n) + ":\n" + c.file;

        // The window: load through the menu, set the upload's fields, press "Übertragen".
        w.prompts.clear();
        w.prompts.openAnswers = {path};
        w.find<QAction>("RGBSequenzladen1")->trigger();
        QVERIFY2(w.prompts.exceptions.isEmpty(), where.constData());
        w.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(c.module);
        w.find<TCSpinEdit>("CSE_Repeat")->setValue(c.repeat);
        w.find<TCSpinEdit>("CSE_Delay")->setValue(c.delayMs);
        const char* const percentFields[] = {"Red_Pro_CSpinEdit", "Green_Pro_CSpinEdit", "Blue_Pro_CSpinEdit"};
        for (int i = 0; i < 3; ++i)
            w.find<TCSpinEdit>(percentFields[i])->setValue(c.percent[i]);
        auto* slot = w.find<QComboBox>("CB_SequenzProgNummer");
        auto* follow = w.find<QComboBox>("CB_SequenzFolgeProgNummer");
        QVERIFY2(c.slot <= slot->count() && c.follow < follow->count(), where.constData());
        slot->setCurrentIndex(c.slot - 1);
        follow->setCurrentIndex(c.follow);
        w.forget();
        w.find<TFlatButton>("BB_SequenzSenden")->click();
        const QStringList windowReports = w.hid.sentHex();
        const QList<int> windowPauses = w.pauses;
        const QString caption = w.find<TFlatButton>("BB_SequenzSenden")->text();
        const qsizetype windowMessages = w.prompts.errors.size();
        w.find<TFlatButton>("BB_SequenzAbbruch")->click();

        // The headless load and check that tintaro-send and the bridge run leave the sequence
        // as the window holds it.
        SequenceDocument headless;
        const auto data = loadRgbFile(path);
        QVERIFY2(data.ok(), where.constData());
        headless.load(*data);
        CountingReporter findings;
        QVERIFY2(SequenceChecker(headless, findings).check().complete, where.constData());
        const SequenceDocument& window = w.state->document;
        QCOMPARE(headless.variant(), window.variant());
        // The rows an upload sends; those beyond MaxSteps keep what an earlier file left.
        for (int i = 0; i < window.maxSteps(); ++i) {
            const SequenceStep a = headless.table().step(i), b = window.table().step(i);
            QVERIFY2(a.time == b.time && a.red == b.red && a.green == b.green && a.blue == b.blue, where.constData());
        }
        QCOMPARE(headless.count(), window.count());
        QCOMPARE(headless.tsEnd(), window.tsEnd());
        QCOMPARE(headless.speed(), window.speed());
        QCOMPARE(headless.repeat(), window.repeat());
        QCOMPARE(qsizetype(findings.messages), windowMessages);

        // tintaro-send with the same settings.
        cli.fake.sent.clear();
        cli.pauses.clear();
        QStringList args{QStringLiteral("--module"),
                         c.module == 7 ? QStringLiteral("alle") : QString::number(c.module),
                         QStringLiteral("--repeat"), QString::number(c.repeat),
                         QStringLiteral("--delay"), QString::number(c.delayMs),
                         QStringLiteral("upload"), path,
                         QStringLiteral("--slot"), QString::number(c.slot),
                         QStringLiteral("--follow"), followArgument(c.follow),
                         QStringLiteral("--percent"),
                         QStringLiteral("%1,%2,%3").arg(c.percent[0]).arg(c.percent[1]).arg(c.percent[2])};
        const CliRun run = cli.run(args);
        if (run.code != 0)
            qWarning("%s\nexit code %d: %s", where.constData(), run.code, qPrintable(run.err));
        QCOMPARE(run.code, 0);

        // Every report byte, in order; the pauses; the checksum; as many check messages.
        QCOMPARE(windowReports.size(), qsizetype(c.repeat) * (c.variant == 0 ? 194 : 174));
        if (windowReports != cli.reports()) {
            const QStringList cliReports = cli.reports();
            qsizetype i = 0;
            while (i < windowReports.size() && i < cliReports.size() && windowReports[i] == cliReports[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("%1report %2: window %3, tintaro-send %4")
                                 .arg(QString::fromLatin1(where))
                                 .arg(i)
                                 .arg(windowReports.value(i), cliReports.value(i))));
        }
        QCOMPARE(windowPauses, QList<int>(cli.pauses.begin(), cli.pauses.end()));
        const QString crc = QRegularExpression(QStringLiteral("CRC=0x([0-9A-F]{2})")).match(run.out).captured(1);
        QCOMPARE(caption, QStringLiteral("Übertragen (CRC=0x%1)").arg(crc));
        QCOMPARE(run.err.count(QStringLiteral("Fehler: ")), windowMessages);

        ++variants[c.variant];
        withCorrections += windowMessages > 0 ? 1 : 0;
        scaled += c.percent[0] + c.percent[1] + c.percent[2] < 300 ? 1 : 0;
    }
    qInfo("%d files: %d ATtiny85, %d ATtiny45, %d ATtiny45 (MS); %d with check messages, %d scaled",
          Files, variants[0], variants[1], variants[2], withCorrections, scaled);
    // The generator reaches what it is meant to: every variant, corrected files, scaling.
    QVERIFY(variants[0] > 30 && variants[1] > 30 && variants[2] > 30);
    QVERIFY(withCorrections > Files / 4 && withCorrections < Files);
    QVERIFY(scaled > Files / 4);
}

TINTARO_REGISTER_TEST(TestFrontendsAgree);
#include "test_frontends_agree.moc"
