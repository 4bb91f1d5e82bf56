// Undo and redo as a property: a few hundred random edits of every kind in the whole window,
// then everything undone step by step back to the start and redone to the end. After every
// undo and redo the bytes a save would write, every header field, the check's caption and the
// accepted table must be those the test saw between the edits.
//
// The test keeps its own list of the states between steps: each edit that changed the
// sequence is one step, except that consecutive changes of the same header field (Speed,
// Repeat) form one step, which disappears when the field is back where it started.
#include "app/EditTracking.h"
#include "app/SequenceFileCommands.h"
#include "app/VariantProfiles.h"
#include "sequence/RgbFile.h"
#include "editor/SequenceHistory.h"
#include "tests/sequence/GridWindow.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QRandomGenerator>

using namespace gridtest;

namespace {
constexpr int BlueCol = SequenceGridModel::ColBlue;

// Everything a step has to bring back, as the user and a saved file see it.
struct State {
    QByteArray saved;   // what "RGB-Sequenz speichern unter ..." writes into a new file
    int modul, count, speed, tsEnd, repeat;
    QString caption;
    QList<int> table;   // time and levels of all 37 steps of the accepted table
    bool operator==(const State&) const = default;
};

// Which parts of two states differ, and the header fields of the first.
QString difference(const State& s, const State& expected)
{
    QStringList parts;
    if (s.saved != expected.saved)
        parts << QStringLiteral("saved bytes");
    if (s.table != expected.table)
        parts << QStringLiteral("table");
    if (s.caption != expected.caption)
        parts << QStringLiteral("caption");
    return parts.join(QStringLiteral(", "));
}

QString describe(const State& s)
{
    return QStringLiteral("Modul %1 Count %2 Speed %3 TS_End %4 Repeat %5 \"%6\"")
        .arg(s.modul)
        .arg(s.count)
        .arg(s.speed)
        .arg(s.tsEnd)
        .arg(s.repeat)
        .arg(s.caption);
}

enum Kind { Cell, TimeDialog, Rotation, Speed, Repeat, Variant, Paste, Cut, Insert, Delete, Colour, Check, KindCount };
const char* const KindNames[KindCount] = {"cell",  "time dialog", "rotation", "Speed",  "Repeat", "variant",
                                          "paste", "cut",         "insert",   "delete", "colour", "check"};

struct Run : Window {
    QRandomGenerator random;
    SequenceFileCommands* files;
    explicit Run(quint32 seed) : random(seed), files(find<SequenceFileCommands>("SequenceFileCommands")) {}

    int below(int n) { return int(random.bounded(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    int row() { return between(1, grid().visibleSteps()); }

    State observe()
    {
        const RgbFileData data = files->collect();
        State s{writeRgbFile(QByteArray(), data), data.modul, data.count, data.speed, data.tsEnd, data.repeat,
                find<QAbstractButton>("BB_SequenzPruefen")->text(), {}};
        for (int i = 0; i < StorageSteps; ++i) {
            const SequenceStep step = FormRig::state->document.table().step(i);
            s.table << step.time << step.red << step.green << step.blue;
        }
        return s;
    }

    // A value as a user would type or paste it: mostly in range, sometimes beyond.
    QString tickText() { return QString::number(below(4) == 0 ? between(0, 70000) : between(0, 3000)); }
    QString levelText() { return QString::number(below(8) == 0 ? between(256, 400) : between(0, 255)); }

    void edit(Kind kind)
    {
        static constexpr int Columns[] = {Ticks, RedCol, GreenCol, BlueCol};
        static const char* const rotations[] = {"BT_Red_Up",   "BT_Red_Down", "BT_Green_Up",
                                                "BT_Green_Down", "BT_Blue_Up", "BT_Blue_Down"};
        switch (kind) {
        case Cell: {
            const int col = Columns[below(4)];
            const int r = row();
            setCurrent(col, r);
            // Typed digit by digit, each keystroke stored and checked, as the cell editor does.
            const QString text = col == Ticks ? tickText() : levelText();
            for (int n = 1; n <= text.size(); ++n)
                model().setData(grid().index(r, col), text.left(n));
            break;
        }
        case TimeDialog:
            prompts.timeResults << (below(5) == 0 ? 2 : 1);
            prompts.timeAnswers << ClockTime{below(3), below(60), below(1000)};
            if (below(4) == 0)
                (below(2) ? find<QRadioButton>("RB_Relativ") : find<QRadioButton>("RB_Absolut"))->click();
            // The dialog opens when the clock cell is selected; the table waits for the next check.
            setCurrent(Clock, row());
            emit view->cellSelected(Clock, view->currentIndex().row());
            break;
        case Rotation:
            find<QAbstractButton>(rotations[below(6)])->click();
            break;
        case Speed:
            find<TCSpinEdit>("Speed_CSpinEdit")->setValue(between(2, 510));
            break;
        case Repeat:
            find<TCSpinEdit>("CSE_PlayMode")->setValue(between(0, 255));
            break;
        case Variant:
            find<QRadioButton>(below(3) == 0 ? "RB_ATtiny85" : below(2) ? "RB_ATtiny45" : "RB_ATtiny45_S")->click();
            break;
        case Paste: {
            const int lines = between(1, 4), values = between(1, 4);
            QString text;
            for (int l = 0; l < lines; ++l) {
                QStringList line;
                for (int v = 0; v < values; ++v)
                    line << (v == 0 && values == 4 ? tickText() : levelText());
                text += line.join(QLatin1Char("\t;,"[below(3)])) + QStringLiteral("\n");
            }
            QGuiApplication::clipboard()->setText(text);
            setCurrent(Columns[below(4)], row());
            find<QAction>("Einfuegen1")->trigger();
            break;
        }
        case Cut: {
            const int first = row();
            const int last = std::min(grid().visibleSteps(), first + below(3));
            setCurrent(Ticks, first);
            view->selectionModel()->select(QItemSelection(grid().index(first, Ticks), grid().index(last, BlueCol)),
                                           QItemSelectionModel::ClearAndSelect);
            find<QAction>("Ausschneiden1")->trigger();
            break;
        }
        case Insert:
            setCurrent(Ticks, row());
            find<QAction>("SchrittEinfuegen1")->trigger();
            break;
        case Delete:
            setCurrent(RedCol, row());
            find<QAction>("SchrittLoeschen1")->trigger();
            break;
        case Colour:
            setCurrent(GreenCol, row());
            if (below(5) != 0)
                prompts.colourAnswers << RgbLevels{below(256), below(256), below(256)};
            find<QAction>("FarbeWaehlen1")->trigger();
            prompts.colourAnswers.clear();
            break;
        case Check:
            find<QAbstractButton>("BB_SequenzPruefen")->click();
            break;
        case KindCount:
            break;
        }
        // Another cell becomes current: an edit in a cell ends here.
        setCurrent(Ticks, 1);
    }
};
} // namespace

class TestUndoHistory : public QObject {
    Q_OBJECT
private slots:
    void undoAllAndRedoAll_data();
    void undoAllAndRedoAll();
    void recordedWhateverTheConnectionOrder();
};

void TestUndoHistory::undoAllAndRedoAll_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("edits");
    for (quint32 seed : {1u, 2u, 3u, 20261213u})
        QTest::addRow("seed %u", seed) << seed << 300;
}

void TestUndoHistory::undoAllAndRedoAll()
{
    QFETCH(quint32, seed);
    QFETCH(int, edits);
    Run run(seed);
    QAction* undo = run.find<QAction>("Rueckgaengig1");
    QAction* redo = run.find<QAction>("Wiederherstellen1");

    QList<State> points{run.observe()};   // the states between the steps, oldest first
    QList<int> kinds{-1};               // the kind of edit that led to each point
    int perKind[KindCount] = {};
    for (int i = 0; i < edits; ++i) {
        const Kind kind = Kind(run.below(KindCount));
        const State before = run.observe();
        run.edit(kind);
        const State after = run.observe();
        if (after == before)
            continue;
        ++perKind[kind];
        const bool merges = (kind == Speed || kind == Repeat) && kinds.last() == kind;
        if (!merges) {
            points << after;
            kinds << kind;
        } else if (after == points[points.size() - 2]) {
            points.removeLast();   // back where the field started: no step left
            kinds.removeLast();
        } else {
            points.last() = after;
        }
    }
    for (int k = 0; k < KindCount; ++k)
        QVERIFY2(perKind[k] > 0, KindNames[k]);   // every kind of edit changed the sequence at least once
    qInfo("seed %u: %d edits, %lld steps; changed by kind: cell %d, time dialog %d, rotation %d, Speed %d, "
          "Repeat %d, variant %d, paste %d, cut %d, insert %d, delete %d, colour %d, check %d",
          seed, edits, qlonglong(points.size() - 1), perKind[Cell], perKind[TimeDialog], perKind[Rotation],
          perKind[Speed], perKind[Repeat], perKind[Variant], perKind[Paste], perKind[Cut], perKind[Insert],
          perKind[Delete], perKind[Colour], perKind[Check]);
    const State end = run.observe();
    QCOMPARE(end, points.last());
    for (int i = int(points.size()) - 2; i >= 0; --i) {
        QVERIFY(undo->isEnabled());
        undo->trigger();
        const State now = run.observe();
        QVERIFY2(now == points[i],
                 qPrintable(QStringLiteral("undo to point %1 (after a %2 edit): %3, expected %4; differing: %5")
                                .arg(i)
                                .arg(QString::fromLatin1(i > 0 ? KindNames[kinds[i]] : "no"))
                                .arg(describe(now), describe(points[i]), difference(now, points[i]))));
    }
    QVERIFY(!undo->isEnabled());
    QVERIFY(!run.form->isWindowModified());
    QCOMPARE(run.find<SequenceHistory>("SequenceHistory")->steps(), int(points.size() - 1));
    for (int i = 1; i < points.size(); ++i) {
        QVERIFY(redo->isEnabled());
        redo->trigger();
        QVERIFY2(run.observe() == points[i], qPrintable(QStringLiteral("redo to point %1").arg(i)));
    }
    QVERIFY(!redo->isEnabled());
    QCOMPARE(run.observe(), end);
}

// A handler connected to the document before the history exists still changes the sequence
// inside the edit that caused it: the edit and the handler's change are one step, and undo
// takes both back.
void TestUndoHistory::recordedWhateverTheConnectionOrder()
{
    SequenceDocument document;
    // It answers the user's Speed 40, not the one undo puts back.
    QObject::connect(&document, &SequenceDocument::speedChanged, &document, [&document](int speed) {
        if (speed != 40)
            return;
        document.setRepeat(speed / 2);
        document.edit({}, [](SequenceDocument::Edit& e) { e.grid().setCell(RedCol, 2, QStringLiteral("17")); });
    });
    SequenceHistory history([&document] { return document.state(); },
                            [&document](const SequenceDocument::State& s) { document.restoreState(s); });
    document.setRecorder(&history);

    document.setSpeed(40);
    QCOMPARE(history.steps(), 1);
    QCOMPARE(history.undoText(), QStringLiteral("Intervall"));
    QCOMPARE(document.repeat(), 20);
    QCOMPARE(document.grid().cell(RedCol, 2), QStringLiteral("17"));

    history.undo();
    QCOMPARE(document.speed(), 10);
    QCOMPARE(document.repeat(), 0);
    QCOMPARE(document.grid().cell(RedCol, 2), QStringLiteral("0"));
    history.redo();
    QCOMPARE(document.speed(), 40);
    QCOMPARE(document.repeat(), 20);
    QCOMPARE(document.grid().cell(RedCol, 2), QStringLiteral("17"));
    document.setRecorder(nullptr);
}

TINTARO_REGISTER_TEST(TestUndoHistory);
#include "test_undo_history.moc"
