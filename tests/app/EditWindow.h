#pragma once

// The main window with the helpers the tests of the menu "&Bearbeiten" and of unsaved changes
// share: its actions by name, the history, the clipboard, whole rows, the frame's caption.
#include "editor/SequenceHistory.h"
#include "tests/sequence/GridWindow.h"

#include <QAction>
#include <QTemporaryDir>
#include <QWindow>

namespace edittest {
using namespace gridtest;
constexpr int BlueCol = SequenceGridModel::ColBlue;

struct EditWindow : Window {
    QAction* action(const char* name) { return find<QAction>(name); }
    // The action's text as the menu shows it: without the mnemonic marks.
    QString shown(const char* name) { return action(name)->text().remove(QLatin1Char('&')); }
    SequenceHistory& history() { return *find<SequenceHistory>("SequenceHistory"); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }
    void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    // Rows as "ticks red green blue".
    QStringList rows(int first, int last)
    {
        QStringList texts;
        for (int r = first; r <= last; ++r)
            texts << QStringLiteral("%1 %2 %3 %4").arg(cell(Ticks, r), cell(RedCol, r), cell(GreenCol, r), cell(BlueCol, r));
        return texts;
    }
    void selectRows(int first, int last)
    {
        setCurrent(Ticks, first);
        view->selectionModel()->select(QItemSelection(grid().index(first, Ticks), grid().index(last, BlueCol)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    // The caption as the window frame shows it (Qt puts the modified mark in place of "[*]").
    QString frameCaption()
    {
        form->winId();
        return form->windowHandle()->title();
    }
    void activate()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
};

inline QString fileOf(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromLatin1(name));
}
} // namespace edittest
