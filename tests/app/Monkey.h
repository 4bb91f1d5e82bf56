/*
 * Drives the main window through a seeded random walk of user-like actions (clicks, typed keys,
 * cell edits, selections, tab and variant switches, file loads and saves, uploads, device changes,
 * timer ticks), so that brokenInvariant can be checked after each step. step() scripts the time
 * dialog, runs one action picked through m_rng, then delivers posted events and deferred
 * deletions. Every action notes itself in a rolling log for the failure message. The keyboard
 * helpers watch m_target, a QPointer, and stop as soon as the widget they type into has been
 * destroyed.
 */
#pragma once
// Monkey: seeded random actions on the whole main window (clicks, typing, grid edits, file
// loads and saves, uploads, devices coming and going, timer ticks) and the window's invariants,
// checked after every step.
#include "app/SequenceFileCommands.h"
#include "app/SideColumn.h"
#include "app/TForm1.h"
#include "panels/KeypadPanel.h"
#include "preview/PlaybackSimulation.h"
#include "preview/PreviewArea.h"
#include "editor/SequenceEditor.h"
#include "editor/SequenceGridView.h"
#include "editor/SequenceUploader.h"
#include "tests/support/FormRig.h"
#include "widgets/FlatButton.h"
#include "widgets/RgbLedBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/WaveScreen.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <exception>
#include <random>

namespace monkeytest {


// The tab buttons in their order on the window, and the six tab panels.
inline const char* const TabButtons[] = {"BB_Tab_Normal",  "BB_Tab_Sequenz", "BB_Tab_OSC",
                                         "BB_Tab_Adresse", "BB_Tab_MF_Pin",  "BB_Tab_Helligkeit"};
// brokenInvariant uses these only to count visible panels, so their order does not matter.
inline const char* const TabPanels[] = {"PA_Normal", "PA_Sequenz", "PA_OSC", "PA_Adresse", "PA_Helligkeit", "PA_MF_Pin"};

// Texts that stress the parsers: huge and negative numbers, hex, blanks, unicode.
inline const char* const NastyTexts[] = {
    "", " ", "0", "-1", "-0", "65535", "65536", "99999999999999999999", "-2147483649", "2147483647",
    "4294967296", "0x1F", "$FF", "1e9", "3.5", "1,5", "  42  ", "\t7\n", "9999:59.999", "0:00.000",
    "59:59.999", "-1:00.000", "1:60.000", "::", ".", "255", "256", "-255", "ÄÖÜß", "€", "\xF0\x9F\x98\x80",
    "1\n2\n3", "abc", "+5", "00000000000000000007",
};

class Monkey {
public:
    // m_rng is a std::mt19937 seeded here, so a given seed draws the same sequence of numbers.
    Monkey(FormRig& rig, quint32 seed, const QString& dir) : w(rig), m_rng(seed), m_dir(dir) {}

    FormRig& w;
    // Keeps only the 30 most recent entries; note() drops the oldest when the log grows past that.
    QStringList log;   // the last actions, for the failure message
    // Indents logged actions by two spaces per level, so nested actions read as nested in the log.
    int depth = 0;

    quint32 next() { return m_rng(); }
    // Returns a value in 0..n-1 by taking the random number modulo n. Any n of 0 or less gives 0,
    // so an empty list yields index 0 and callers must check for emptiness first.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    // Inclusive at both ends: between(-1, 9) can return -1 and 9.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True when a draw in 0..99 falls below percent, so chance(30) holds for 30 of the 100 values.
    bool chance(int percent) { return below(100) < percent; }

    QString nastyText()
    {
        // 60% of texts come from the fixed list; the rest are 0 to 11 characters drawn from
        // Alphabet.
        if (chance(60))
            return QString::fromUtf8(NastyTexts[below(int(std::size(NastyTexts)))]);
        static const char Alphabet[] = "0123456789-:. abcxyz+";
        QString s;
        for (int i = below(12); i > 0; --i)
            s += QChar::fromLatin1(Alphabet[below(int(sizeof Alphabet) - 1)]);
        return s;
    }

    void note(const QString& action)
    {
        log << QStringLiteral("%1%2").arg(QString(depth * 2, QLatin1Char(' ')), action);
        if (log.size() > 30)
            log.removeFirst();
    }

    // Keeps the time dialog's script topped up with random answers.
    void scriptTimeDialog()
    {
        // Tops each script up to four entries and pairs every result (1 or 2) with a time, so the
        // two lists grow together. The times range over extremes such as {9999, 59, 999} and {0,
        // 0, 0}, plus random values.
        while (w.prompts.timeResults.size() < 4) {
            w.prompts.timeResults << (chance(60) ? 1 : 2);
            ClockTime t;
            switch (below(4)) {
            case 0: t = {9999, 59, 999}; break;
            case 1: t = {0, 0, 0}; break;
            case 2: t = {between(0, 20), between(0, 59), between(0, 999)}; break;
            default: t = {between(0, 9999), between(0, 59), between(0, 999)}; break;
            }
            w.prompts.timeAnswers << t;
        }
        // Messages pile up otherwise; they are not checked here.
        w.prompts.clear();
    }

    void step()
    {
        scriptTimeDialog();
        using Action = void (Monkey::*)();
        // clickButton appears three times and typeIntoCell twice, making them three and two times
        // as likely as any single other action.
        static constexpr Action Actions[] = {
            &Monkey::clickButton, &Monkey::clickButton, &Monkey::clickButton, &Monkey::setSpinValue,
            &Monkey::typeIntoSpin, &Monkey::typeIntoCell, &Monkey::typeIntoCell, &Monkey::selectCells,
            &Monkey::rotate, &Monkey::switchTab, &Monkey::switchVariant, &Monkey::moveSlider,
            &Monkey::dragOnWaveScreen, &Monkey::simulationTicks, &Monkey::upload, &Monkey::loadFile,
            &Monkey::saveFile, &Monkey::devices, &Monkey::pickComboItem,
        };
        (this->*Actions[below(int(std::size(Actions)))])();
        // Delivers events that the action posted. DeferredDelete events are only processed when
        // asked for by type, so objects given to deleteLater are gone before the next step and
        // before the invariant check.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T>
    QList<T*> operable()
    {
        QList<T*> found;
        // Only enabled widgets visible within the form count, so hidden tabs and disabled controls
        // are never chosen.
        for (T* child : w.form->findChildren<T*>())
            if (child->isEnabled() && child->isVisibleTo(w.form.get()))
                found << child;
        return found;
    }

    void clickButton()
    {
        const auto buttons = operable<QAbstractButton>();
        if (buttons.isEmpty())
            return;
        QAbstractButton* b = buttons[below(int(buttons.size()))];
        note(QStringLiteral("click %1").arg(b->objectName()));
        b->click();
    }

    void setSpinValue()
    {
        const auto spins = operable<QSpinBox>();
        if (spins.isEmpty())
            return;
        QSpinBox* s = spins[below(int(spins.size()))];
        int v;
        switch (below(4)) {
        // Three of the four cases aim outside the range: below the minimum, above the maximum, or
        // at INT_MIN or INT_MAX. QSpinBox::setValue clamps these to the box's range.
        case 0: v = s->minimum() - between(1, 100000); break;
        case 1: v = s->maximum() + between(1, 100000); break;
        case 2: v = chance(50) ? INT_MIN : INT_MAX; break;
        default: v = between(s->minimum(), s->maximum()); break;
        }
        note(QStringLiteral("spin %1 := %2").arg(s->objectName()).arg(v));
        s->setValue(v);
    }

    // Key presses that carry any character, unicode and control characters included.
    void typeText(QWidget* target, const QString& text)
    {
        for (QChar c : text) {
            // ASCII letters and digits get their Qt key code (the upper-case character); every
            // other character is sent with key 0 and only its text.
            const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            // Sending the event may destroy the target; the QPointer in m_target becomes null
            // then, and typing stops before the widget is used again.
            if (!m_target)
                return;
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
            if (!m_target)
                return;
        }
    }

    void typeKeys(QWidget* target)
    {
        // Counting down from below(8) to 0 inclusive sends one to eight keystrokes.
        for (int i = below(8); i >= 0; --i) {
            switch (below(12)) {
            case 0: QTest::keyClick(target, Qt::Key_Backspace); break;
            case 1: QTest::keyClick(target, Qt::Key_Return); break;
            case 2: QTest::keyClick(target, Qt::Key_Escape); break;
            case 3: QTest::keyClick(target, Qt::Key_Tab); break;
            case 4: QTest::keyClick(target, chance(50) ? Qt::Key_Up : Qt::Key_Down); break;
            case 5: QTest::keyClick(target, chance(50) ? Qt::Key_Left : Qt::Key_Right); break;
            // Puts a random text on the clipboard and pastes it with Ctrl+V, so paste handling
            // gets the same nasty input as typing.
            case 6:
                QGuiApplication::clipboard()->setText(nastyText());
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
                break;
            case 7: QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier); break;
            default: typeText(target, nastyText()); break;
            }
            // The event loop turns between keystrokes (Return commits the cell editor queued).
            QCoreApplication::sendPostedEvents();
            // A key may have closed the editor or hidden the target.
            if (!m_target)
                return;
        }
    }

    void typeIntoSpin()
    {
        const auto spins = operable<QSpinBox>();
        if (spins.isEmpty())
            return;
        QSpinBox* s = spins[below(int(spins.size()))];
        note(QStringLiteral("type into %1").arg(s->objectName()));
        // The spin box becomes the watched target before it gets focus, so typeKeys can tell when
        // it goes away.
        m_target = s;
        s->setFocus();
        typeKeys(s);
        if (m_target)
            s->clearFocus();
    }

    SequenceGridView* grid() const { return w.find<SequenceGridView>("Sequenz_StringGrid"); }

    void typeIntoCell()
    {
        // Column 0 and row 0 are left out, so the editor opens only on a step row and a column
        // other than the first.
        const int col = between(1, SequenceGridModel::Columns - 1);
        const int row = between(1, w.state->document.maxSteps());
        note(QStringLiteral("type into cell %1,%2").arg(col).arg(row));
        if (chance(40)) {
            grid()->closeCellEditor();
            grid()->openCellEditor(col, row);
        } else {
            // As a user opens it: a double click, or a key typed on the current cell.
            QWidget* port = grid()->viewport();
            QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, cellCentre(col, row));
            if (chance(50))
                QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, cellCentre(col, row));
            else
                QTest::keyClick(grid(), Qt::Key_1);
        }
        // None of the opening paths is sure to leave an editor open, for example when the cell is
        // outside the visible steps, so typing only happens when one exists.
        QLineEdit* editor = grid()->cellEditor();
        if (!editor)
            return;
        m_target = editor;
        typeKeys(editor);
        // Half the time the editor is left open, so a later action meets an edit still in
        // progress.
        if (chance(50))
            grid()->closeCellEditor();
    }

    QPoint cellCentre(int col, int row) const { return grid()->cellRectInView(col, row).center(); }

    void selectCells()
    {
        QWidget* port = grid()->viewport();
        // Unlike typeIntoCell, column 0 and row 0 can be picked here, so clicks and drags also
        // reach the header row and first column.
        const int col = between(0, SequenceGridModel::Columns - 1);
        const int row = between(0, w.state->document.maxSteps());
        const Qt::KeyboardModifiers mods = chance(30) ? Qt::ShiftModifier : Qt::NoModifier;
        note(QStringLiteral("select %1,%2 mods %3").arg(col).arg(row).arg(int(mods)));
        if (chance(60)) {
            QTest::mouseClick(port, Qt::LeftButton, mods, cellCentre(col, row));
        } else {
            // A dragged range.
            QTest::mousePress(port, Qt::LeftButton, mods, cellCentre(col, row));
            const int col2 = between(0, SequenceGridModel::Columns - 1);
            const int row2 = between(0, w.state->document.maxSteps());
            // A drag is a press, one move with the left button held, then a release at the move's
            // point, with the same modifiers throughout.
            QMouseEvent move(QEvent::MouseMove, cellCentre(col2, row2), port->mapToGlobal(cellCentre(col2, row2)),
                             Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(port, &move);
            QTest::mouseRelease(port, Qt::LeftButton, mods, cellCentre(col2, row2));
        }
        if (chance(30)) {
            // An optional key move, sometimes with Shift, changes or extends the selection from
            // the keyboard.
            static constexpr Qt::Key Moves[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                                Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            QTest::keyClick(grid(), Moves[below(int(std::size(Moves)))], chance(30) ? Qt::ShiftModifier
                                                                                     : Qt::NoModifier);
        }
    }

    void rotate()
    {
        static const char* const names[] = {"BT_Red_Up",     "BT_Red_Down", "BT_Green_Up",
                                            "BT_Green_Down", "BT_Blue_Up",  "BT_Blue_Down"};
        // below(6) indexes all six buttons of names.
        auto* b = w.find<TFlatButton>(names[below(6)]);
        note(QStringLiteral("rotate %1").arg(b->objectName()));
        b->click();
    }

    void switchTab()
    {
        auto* b = w.find<TFlatSpeedButton>(TabButtons[below(6)]);
        // A tab button that is hidden within the form is skipped, so only reachable tabs are
        // clicked.
        if (!b->isVisibleTo(w.form.get()))
            return;
        note(QStringLiteral("tab %1").arg(b->objectName()));
        b->click();
    }

    // The variant buttons by ModuleVariant.
    static constexpr const char* variantButtons[] = {"RB_ATtiny85", "RB_ATtiny45", "RB_ATtiny45_S"};

    void switchVariant()
    {
        const auto variant = ModuleVariant(below(3));
        note(QStringLiteral("variant %1").arg(int(variant)));
        // Half the switches go straight to the document and half through the radio button,
        // covering both the model-side path and the widget-side path.
        if (chance(50))
            w.state->document.setVariant(variant);
        else
            w.find<QRadioButton>(variantButtons[int(variant)])->click();
    }

    void moveSlider()
    {
        const auto sliders = operable<QAbstractSlider>();
        if (sliders.isEmpty())
            return;
        QAbstractSlider* s = sliders[below(int(sliders.size()))];
        // One value in five lies anywhere in -100000..100000 rather than the slider's range;
        // setValue clamps it.
        const int v = chance(20) ? between(-100000, 100000) : between(s->minimum(), s->maximum());
        note(QStringLiteral("slider %1 := %2").arg(s->objectName()).arg(v));
        if (chance(70))
            s->setValue(v);
        else
            s->triggerAction(QAbstractSlider::SliderAction(between(1, 7)));
    }

    void dragOnWaveScreen()
    {
        TWaveScreen* screen = w.find<TWaveScreen>("WaveScreen1");
        static constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                      Qt::NoButton};
        static constexpr Qt::KeyboardModifier Mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                        Qt::AltModifier};
        const Qt::MouseButton button = Buttons[below(4)];
        // Shift can be added on top of any modifier, Shift itself included.
        const Qt::KeyboardModifiers mods = Mods[below(4)] | (chance(20) ? Qt::ShiftModifier : Qt::NoModifier);
        auto randomPoint = [&] {
            // Points reach up to 50 pixels beyond each edge, so drags start, pass and end outside
            // the screen too.
            return QPoint(between(-50, screen->width() + 50), between(-50, screen->height() + 50));
        };
        note(QStringLiteral("wave drag button %1 mods %2").arg(int(button)).arg(int(mods)));
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(type, at, screen->mapToGlobal(at), b, held, mods);
            QApplication::sendEvent(screen, &e);
        };
        const QPoint start = randomPoint();
        if (button != Qt::NoButton)
            send(chance(15) ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, start, button, button);
        for (int i = below(6); i >= 0; --i)
            send(QEvent::MouseMove, randomPoint(), Qt::NoButton, button);
        if (button != Qt::NoButton)
            send(QEvent::MouseButtonRelease, randomPoint(), button, Qt::NoButton);
        if (chance(20))
            screen->MouseMove(Qt::MouseButtons(below(8)), mods, between(-100000, 100000), between(-1000, 1000));
    }

    void simulationTicks()
    {
        note(QStringLiteral("timer ticks"));
        if (chance(30))
            w.find<QCheckBox>("CB_Simulation")->click();
        // Counting down to 0 inclusive runs the simulation timer 1 to 20 times.
        for (int i = below(20); i >= 0; --i)
            w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        if (chance(30))
            w.find<KeypadPanel>("KeypadArea")->Timer1Timer();
    }

    void upload()
    {
        auto* send = w.find<QAbstractButton>("BB_SequenzSenden");
        // A disabled send button is not clicked, so an upload is only started the way a user could
        // start one.
        if (!send->isEnabled())
            return;
        note(QStringLiteral("upload"));
        send->click();
    }

    // A random ".rgb" file: garbage, an INI with random keys and values, or empty.
    QString randomFile()
    {
        // m_files numbers the files, so each call writes a new file in m_dir.
        const QString path = QStringLiteral("%1/f%2.rgb").arg(m_dir).arg(m_files++);
        QFile f(path);
        // If the file cannot be opened, its path is still returned, and the load then meets a
        // missing file.
        if (!f.open(QIODevice::WriteOnly))
            return path;
        // Case 0 leaves the file empty, case 1 writes up to 399 random bytes, and the two
        // remaining cases write INI-like lines.
        switch (below(4)) {
        case 0: break;   // empty
        case 1: {
            QByteArray junk;
            for (int i = below(400); i > 0; --i)
                junk += char(below(256));
            f.write(junk);
            break;
        }
        default: {
            static const char* const Sections[] = {"[Header]", "[Sequenz]", "[header]", "[]", "[x"};
            static const char* const Keys[] = {"Modul", "Count", "Speed", "TS_End", "Repeat", "TS",
                                                "R",     "G",     "B",     "ts",     " Count ", "X"};
            QByteArray text;
            for (int i = below(60); i > 0; --i) {
                if (chance(10)) {
                    // One line in ten is a section header, malformed ones included; the rest are
                    // keys with an optional number and an optional "=" before the value.
                    text += Sections[below(int(std::size(Sections)))];
                } else {
                    text += Keys[below(int(std::size(Keys)))];
                    if (chance(70))
                        text += QByteArray::number(between(-1, 40));
                    text += chance(90) ? "=" : "";
                    text += chance(20) ? QByteArray::number(next(), 16) : nastyText().toUtf8();
                }
                // Line ends mix LF and CRLF.
                text += chance(90) ? "\n" : "\r\n";
            }
            f.write(text);
            break;
        }
        }
        return path;
    }

    void loadFile()
    {
        QString path;
        switch (below(5)) {
        // An empty path stands for a cancelled open dialog: the answers are cleared, so the prompt
        // has nothing to return.
        case 0: path = QString(); break;                           // cancelled
        case 1: path = m_dir + QStringLiteral("/missing.rgb"); break;
        // Reloads the last saved path when there is one. That path is remembered even when its
        // save failed, so this may also hit a missing file.
        case 2: path = m_lastSaved.isEmpty() ? randomFile() : m_lastSaved; break;
        default: path = randomFile(); break;
        }
        note(QStringLiteral("load %1").arg(path));
        w.prompts.openAnswers = {path};
        if (path.isEmpty())
            w.prompts.openAnswers.clear();
        w.find<QAction>("RGBSequenzladen1")->trigger();
        w.prompts.openAnswers.clear();
    }

    void saveFile()
    {
        // One save in ten targets a path in a directory that does not exist. The others cycle over
        // three names, so later saves overwrite earlier ones.
        const QString path = chance(10) ? m_dir + QStringLiteral("/no/such/dir/x.rgb")
                                        : QStringLiteral("%1/saved%2.rgb").arg(m_dir).arg(below(3));
        note(QStringLiteral("save %1").arg(path));
        w.prompts.saveAnswers = {path};
        w.find<QAction>("RGBSequenzspeichernunter1")->trigger();
        w.prompts.saveAnswers.clear();
        // The path is recorded before loadFile might reuse it, whatever the save's outcome.
        m_lastSaved = path;
    }

    void devices()
    {
        static constexpr int Errnos[] = {0, EIO, EPIPE, ENODEV, ETIMEDOUT, EAGAIN, EINVAL};
        switch (below(4)) {
        case 0: {
            if (chance(50)) {
                // The transmitter is plugged half the time with an empty string and otherwise with
                // one of five names; the other half plugs a device with random ids, product text,
                // feature length and readability.
                m_plugged << w.hid.plugTransmitter(chance(50) ? QString() : QStringLiteral("S%1").arg(below(5)));
            } else {
                FakeHidBackend::Device d;
                d.info.vendorId = std::uint16_t(next());
                d.info.productId = std::uint16_t(next());
                d.product = nastyText();
                d.featureLength = between(-1, 9);
                d.stringsReadable = chance(70);
                m_plugged << w.hid.plug(d);
            }
            note(QStringLiteral("plug %1").arg(m_plugged.last()));
            break;
        }
        case 1:
            if (!m_plugged.isEmpty()) {
                // Unplugs a random device that this monkey plugged, and removes it from m_plugged
                // so it is not unplugged twice.
                const QString id = m_plugged.takeAt(below(int(m_plugged.size())));
                note(QStringLiteral("unplug %1").arg(id));
                w.hid.unplug(id);
            }
            break;
        case 2: {
            // The rig's own transmitter comes first in the fake's enumeration.
            const auto present = w.hid.enumerate();
            if (present.empty())
                break;
            const QString id = present[std::size_t(below(int(present.size())))].identity;
            // An errno of 0 is among the choices, alongside the real error codes.
            const int error = Errnos[below(int(std::size(Errnos)))];
            note(QStringLiteral("fail %1 errno %2").arg(id).arg(error));
            w.hid.setFailErrno(id, error);
            break;
        }
        default: break;
        }
        note(QStringLiteral("device change"));
        // Every branch, including the one that changes nothing, ends with a device-change
        // notification, so the window rescans after each call.
        w.watcher.plugEvent();
    }

    void pickComboItem()
    {
        const auto lists = operable<QComboBox>();
        if (lists.isEmpty())
            return;
        QComboBox* c = lists[below(int(lists.size()))];
        // The index spans -1 to count, one step past the valid indices at each end.
        const int index = between(-1, c->count());
        note(QStringLiteral("combo %1 := %2").arg(c->objectName()).arg(index));
        c->setCurrentIndex(index);
    }

    // Empty when the window is sound.
    QString brokenInvariant() const
    {
        TForm1& f = *w.form;
        int shown = 0;
        for (const char* name : TabPanels)
            shown += w.find<QWidget>(name)->isVisibleTo(&f) ? 1 : 0;
        // Exactly one of the six tab panels must be visible within the form.
        if (shown != 1)
            return QStringLiteral("%1 tab panels visible").arg(shown);
        const SequenceDocument& doc = w.state->document;
        const int count = w.find<TCSpinEdit>("Count_CSpinEdit")->value();
        // The Count spin box must lie in 1..maxSteps and agree with the document's count.
        if (count < 1 || count > doc.maxSteps())
            return QStringLiteral("Count %1 outside 1..%2").arg(count).arg(doc.maxSteps());
        if (count != doc.count())
            return QStringLiteral("Count_CSpinEdit shows %1, the sequence holds %2").arg(count).arg(doc.count());
        // The grid has one row more than maxSteps, which is row 0 plus the step rows.
        if (doc.grid().rowCount() != doc.maxSteps() + 1)
            return QStringLiteral("%1 grid rows for %2 steps").arg(doc.grid().rowCount()).arg(doc.maxSteps());
        const int end = w.find<TCSpinEdit>("TSEnd_CSpinEdit")->value();
        // TSEnd must stay within 0..65535.
        if (end < 0 || end > 65535)
            return QStringLiteral("TSEnd %1").arg(end);
        const TRGB_LED_Balken* bar = w.find<TRGB_LED_Balken>("RGB_LED_Balken1");
        if (bar->View() > bar->Size())
            return QStringLiteral("LED bar View %1 > Size %2").arg(bar->View()).arg(bar->Size());
        return {};
    }

    // Set by the typing actions before they send keys. As a QPointer it turns null when the widget
    // is destroyed mid-typing, which ends the key loops.
    QPointer<QWidget> m_target;

private:
    std::mt19937 m_rng;
    QString m_dir;
    int m_files = 0;
    QString m_lastSaved;
    // Holds the identities this monkey plugged, so the unplug branch only removes devices it
    // added.
    QStringList m_plugged;
};

} // namespace monkeytest
