// Random interaction with the whole main window: thousands of seeded random steps (clicks,
// typing, grid edits, file loads, uploads, devices coming and going, timer ticks), with the
// window's invariants checked after every step. Each run takes two fixed seeds and a few fresh
// ones, and prints every seed; TINTARO_MONKEY_SEED repeats one, TINTARO_MONKEY_FRESH sets how
// many fresh seeds a run tries and TINTARO_MONKEY_STEPS lengthens the runs.
#include "Monkey.h"
#include "tests/support/TestRegistry.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace monkeytest;

namespace {

constexpr quint32 DefaultSeeds[] = {1, 2};
constexpr quint32 DefaultFreshSeeds = 3;
constexpr int DefaultSteps = 350;
constexpr int MaxNesting = 2;   // random actions inside the event pumps of an upload

quint32 envNumber(const char* name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// Warnings and criticals of the run: each is a finding (an editor that could not open, a
// commit for an editor the view no longer knows). Passed on to Qt Test's own handler.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

class TestMonkey : public QObject {
    Q_OBJECT
private slots:
    void randomInteraction_data();
    void randomInteraction();
};

void TestMonkey::randomInteraction_data()
{
    QTest::addColumn<quint32>("seed");
    if (qEnvironmentVariableIsSet("TINTARO_MONKEY_SEED")) {
        const quint32 seed = envNumber("TINTARO_MONKEY_SEED", 1);
        QTest::addRow("seed %u", seed) << seed;
        return;
    }
    for (quint32 seed : DefaultSeeds)
        QTest::addRow("seed %u", seed) << seed;
    // Fresh seeds find what the fixed ones miss; the row name carries the seed to replay it.
    const quint32 fresh = envNumber("TINTARO_MONKEY_FRESH", DefaultFreshSeeds);
    for (quint32 i = 0; i < fresh; ++i) {
        const quint32 seed = QRandomGenerator::system()->bounded(1u << 31);
        QTest::addRow("fresh seed %u", seed) << seed;
    }
}

void TestMonkey::randomInteraction()
{
    QFETCH(quint32, seed);
    qInfo("seed %u (TINTARO_MONKEY_SEED=%u repeats it)", seed, seed);
    const int steps = int(envNumber("TINTARO_MONKEY_STEPS", DefaultSteps));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FormRig w({.transmitter = true, .discovery = true, .show = true});
    QCoreApplication::sendPostedEvents();   // the first enumeration
    Monkey monkey(w, seed, dir.path());
    // Random actions inside the upload's event pumps, nested to a bounded depth.
    w.onPump = [&monkey](int) {
        if (monkey.depth >= MaxNesting || !monkey.chance(5))
            return;
        ++monkey.depth;
        monkey.step();
        --monkey.depth;
    };

    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(recordWarnings);
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
    for (int i = 0; i < steps; ++i) {
        QString broken;
        try {
            monkey.step();
            broken = monkey.brokenInvariant();
            if (broken.isEmpty() && !g_warnings.isEmpty())
                broken = QStringLiteral("warning: %1").arg(g_warnings.join(QStringLiteral("; ")));
        } catch (const std::exception& e) {
            broken = QStringLiteral("exception: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            broken = QStringLiteral("unknown exception");
        }
        if (!broken.isEmpty()) {
            qWarning().noquote() << "last actions:\n" + monkey.log.join(QLatin1Char('\n'));
            QFAIL(qPrintable(QStringLiteral("seed %1 (TINTARO_MONKEY_SEED=%1), step %2: %3")
                                 .arg(seed)
                                 .arg(i)
                                 .arg(broken)));
        }
    }
}

TINTARO_REGISTER_TEST(TestMonkey);
#include "test_monkey.moc"
