/*
 * Starts the program. It sets the application name, font and icon, then builds the prompts, the
 * HID backend, the udev watcher and the program state before the window that uses them. It then
 * creates the reusable time dialog, centres the window on its screen and runs the event loop.
 */
#include "app/ProgramState.h"
#include "app/QtPrompts.h"
#include "app/TForm1.h"
#include "sequence/TimeDialog.h"
#include "transmitter/HidapiBackend.h"
#include "transmitter/UdevWatcher.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TForm1::ApplicationTitle);
    QApplication::setFont(TForm1::programFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tintaro.png")));

    // The program's state outlives the window that borrows it.
    QtPrompts prompts;
    HidapiBackend hid;
    UdevWatcher watcher(QStringLiteral("udev"));
    ProgramState state(&hid, &watcher);
    FormServices services;
    services.prompts = &prompts;
    TForm1 form(state, services);
    // The prompts get their parent window only after the form exists.
    prompts.setParentWindow(&form);
    // The time dialog is built once and reused for every entry.
    TForm2 Form2(&form);
    // The lambda captures Form2 by reference, and app.exec returns before Form2 is destroyed.
    prompts.setTimeEditor([&Form2](ClockTime& time) { return Form2.editTime(time); });

    // The frame rectangle is centred on the screen's available area, and the window moves to its
    // corner; without a screen the position stays as it is.
    if (QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    return app.exec();
}
