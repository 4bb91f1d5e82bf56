// The window as a desktop user meets it: Qt's German standard dialogs, small screens, the
// status line's tooltip and focus, disabled arrow buttons, labels within the window.
#include "app/GermanQtTexts.h"
#include "app/QtPrompts.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "widgets/FlatButton.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {
// Searches every descendant label for text equal to the given text, not just containing it; if
// none is found `qFatal` ends the run, so callers never get a null pointer.
QLabel* labelWithText(QWidget* parent, const QString& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    qFatal("no label %s", qPrintable(text));
}

// Gives the widget's rectangle in the coordinates of `window`, so that widgets at different
// nesting depths can be compared and checked for overlap.
QRect inWindow(QWidget* w, QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}
} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openDialogSpeaksGerman();
    void messageBoxButtonsSpeakGerman();
    void largeScreenChangesNothing();
    void smallScreenScrollsTheFixedLayout();
    void statusShowsItsWholeTextAsTooltip();
    void keyboardFocusDoesNotStartInTheStatusLine();
    void frequencyButtonsLookDisabledWithTheirLabels();
    void rightColumnLabelsStayInsideTheWindow();
};

void TestDesktop::initTestCase()
{
    // Without Qt's German translation files, every check of German button text below would fail,
    // so the class stops here with a hint on what to install.
    QVERIFY2(installGermanQtTexts(*qApp), "qtbase_de missing: install qt6-translations-l10n");
}

void TestDesktop::openDialogSpeaksGerman()
{
    FileDialogRequest request;
    request.title = QStringLiteral("RGB-Sequenz laden");
    request.filters = {QStringLiteral("RGB-Sequenz (*.rgb)"), QStringLiteral("Alle Dateien (*.*)")};
    request.defaultSuffix = QStringLiteral("rgb");
    request.mustExist = true;
    // The request is turned into a non-native Qt dialog whose child widgets can be found by type
    // and by object name.
    const auto dialog = makeFileDialog(nullptr, request, QFileDialog::AcceptOpen);
    dialog->show();   // not exec(): nothing blocks
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("RGB-Sequenz laden"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Öffnen"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Suchen in:"));
    // The "*.*" pattern reaches the dialog as "*", so the filter for all files also matches names
    // without a dot.
    QCOMPARE(dialog->nameFilters(), (QStringList{QStringLiteral("RGB-Sequenz (*.rgb)"), QStringLiteral("Alle Dateien (*)")}));
    // The dialog is closed without an answer, so nothing is left open for the next test.
    dialog->reject();
}

void TestDesktop::messageBoxButtonsSpeakGerman()
{
    // Three standard buttons are asked for, so that the translated texts of Cancel and Yes can be
    // checked.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Fehler"), QStringLiteral("Text"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes);
    box.show();
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
}

void TestDesktop::largeScreenChangesNothing()
{
    FormRig plain;
    FormRig fitted;
    // The screen area is larger than the window, so fitting leaves the client area as the central
    // widget and does not wrap it in a scroll area.
    fitted.form->fitToScreen(QRect(0, 27, 1920, 1053));
    QCOMPARE(fitted.form->centralWidget()->objectName(), QStringLiteral("ClientArea"));
    QCOMPARE(fitted.form->minimumSize(), QSize(1076, 777));
    QCOMPARE(fitted.form->size(), QSize(1076, 777));
    // One at a time: an active and an inactive window differ in their palettes.
    plain.show();
    const QImage b = plain.form->grab().toImage();
    plain.form->close();
    fitted.show();
    const QImage a = fitted.form->grab().toImage();
    // The two windows are compared pixel by pixel, so fitting must change nothing visible on a
    // large screen.
    QCOMPARE(a, b);
}

void TestDesktop::smallScreenScrollsTheFixedLayout()
{
    FormRig plain({.show = true});
    FormRig small;
    // The screen area is lower than the window, so the height is cut to 707 while the width keeps
    // 1076.
    small.form->fitToScreen(QRect(0, 27, 1366, 741));
    small.show();
    QCOMPARE(small.form->minimumSize(), QSize(1076, 707));
    // Wider by the scroll bar, so that only the height scrolls.
    QCOMPARE(small.form->size(), QSize(1076 + small.form->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 707));
    auto* scroll = qobject_cast<QScrollArea*>(small.form->centralWidget());
    QVERIFY(scroll);
    QWidget* client = scroll->widget();
    QCOMPARE(client->objectName(), QStringLiteral("ClientArea"));
    // The client area keeps the design size: nothing inside moves or shrinks.
    QCOMPARE(client->size(), plain.form->centralWidget()->size());
    // Each named widget must sit at the same place inside the scrolled client area as in the
    // unfitted window.
    for (const char* name : {"PA_Normal", "SequenceEditorArea", "KeypadArea", "Sequenz_StringGrid", "BB_Tab_MF_Pin"})
        QCOMPARE(inWindow(small.find<QWidget>(name), client),
                 inWindow(plain.find<QWidget>(name), plain.form->centralWidget()));
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    // The user may make the window larger; the scope area grows with it as before.
    small.form->resize(1300, 900);
    // `QTRY_COMPARE` waits for the layout to settle after the resize; the column keeps its
    // distance of 1076 − 744 = 332 pixels from the right edge, so at a width of 1300 its x becomes
    // 968.
    QTRY_COMPARE(small.find<QWidget>("SequenceEditorArea")->x(), 1300 - (1076 - 744));
}

void TestDesktop::statusShowsItsWholeTextAsTooltip()
{
    FormRig rig({.transmitter = true});
    // The first device found fails with EACCES, so the next feature request made by the click
    // below is refused.
    rig.hid.setFailErrno(rig.hid.enumerate().front().identity, EACCES);
    rig.find<TFlatButton>("RC5_Button")->click();
    auto* status = rig.find<QLineEdit>("Error_Edit");
    // The words follow the system's language; the code in brackets does not.
    const QString refused = QStringLiteral("SET FEATURE ERROR: %1 (D)").arg(QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(status->text(), refused);
    QCOMPARE(status->toolTip(), refused);
    // The tooltip follows any later `setText`, not only the texts written by the program itself.
    status->setText(QStringLiteral("RC5-Daten: 0E C0 00 "));
    QCOMPARE(status->toolTip(), QStringLiteral("RC5-Daten: 0E C0 00 "));
}

void TestDesktop::keyboardFocusDoesNotStartInTheStatusLine()
{
    FormRig rig({.show = true});
    // Focus is checked only once the window is active, because no widget has focus in an inactive
    // window.
    rig.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    auto* status = rig.find<QLineEdit>("Error_Edit");
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget() != status);
    // The user may still click into it and type.
    QTest::mouseClick(status, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), status);
    QTest::keyClicks(status, QStringLiteral("Notiz"));
    QCOMPARE(status->text(), QStringLiteral("Notiz"));
}

void TestDesktop::frequencyButtonsLookDisabledWithTheirLabels()
{
    FormRig rig;
    auto* panel = rig.find<QWidget>("PA_OSC");
    QLabel* up = labelWithText(panel, QStringLiteral("Frequenz erhöhen"));
    QLabel* down = labelWithText(panel, QStringLiteral("Frequenz verringern"));
    // The arrow buttons and both labels start disabled; the calibration button turns them on and
    // the cancel button turns them off again.
    QVERIFY(!rig.find<TFlatButton>("BT_Osc_Freq_P")->isEnabled());
    QVERIFY(!up->isEnabled());
    QVERIFY(!down->isEnabled());
    rig.find<TFlatButton>("BB_Osc_Kal")->click();
    QVERIFY(up->isEnabled());
    QVERIFY(down->isEnabled());
    rig.find<TFlatButton>("BT_Osc_Abbruch")->click();
    QVERIFY(!up->isEnabled());
    QVERIFY(!down->isEnabled());
}

void TestDesktop::rightColumnLabelsStayInsideTheWindow()
{
    FormRig rig({.show = true});
    QWidget* client = rig.form->centralWidget();
    auto* column = rig.find<QWidget>("SequenceEditorArea");
    const QRect endless = inWindow(labelWithText(column, QStringLiteral("0=Endlos")), client);
    const QRect ms = inWindow(labelWithText(column, QStringLiteral("ms")), client);
    // The right edge is printed on failure, so a label cut off at the edge shows by how much it
    // overflows.
    QVERIFY2(endless.right() < client->width(), qPrintable(QString::number(endless.right())));
    QVERIFY(!endless.intersects(inWindow(rig.find<TCSpinEdit>("CSE_PlayMode"), client)));
    QVERIFY(!ms.intersects(inWindow(rig.find<TCSpinEdit>("Speed_CSpinEdit"), client)));
    // Each label must not overlap the spin box next to it.
    QVERIFY(!inWindow(labelWithText(column, QStringLiteral("Wiederholungen:")), client)
                 .intersects(inWindow(rig.find<TCSpinEdit>("CSE_PlayMode"), client)));
    QVERIFY(!inWindow(labelWithText(column, QStringLiteral("Intervall:")), client)
                 .intersects(inWindow(rig.find<TCSpinEdit>("Speed_CSpinEdit"), client)));
}

TINTARO_REGISTER_TEST(TestDesktop);
#include "test_desktop.moc"
