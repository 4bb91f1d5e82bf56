#include "app/QtPrompts.h"
#include "app/TForm1.h"
#include "sequence/TimeDialog.h"
#include "transmitter/HidapiBackend.h"
#include "transmitter/UdevWatcher.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TForm1::ApplicationTitle);
    QApplication::setFont(TForm1::programFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tintaro.png")));

    QtPrompts prompts;
    HidapiBackend hid;
    UdevWatcher watcher(QStringLiteral("udev"));
    FormServices services;
    services.prompts = &prompts;
    services.hid = &hid;
    services.deviceWatcher = &watcher;
    TForm1 form(services);
    prompts.setParentWindow(&form);
    // The time dialog is built once and reused for every entry. Nothing shows it before the
    // window is up, so it is built when first needed rather than before the first paint.
    std::unique_ptr<TForm2> Form2;
    prompts.setTimeEditor([&form, &Form2](ClockTime& time) {
        if (!Form2)
            Form2 = std::make_unique<TForm2>(&form);
        return Form2->editTime(time);
    });

    if (QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    return app.exec();
}
