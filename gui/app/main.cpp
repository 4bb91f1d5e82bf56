#include "app/AppIdentity.h"
#include "app/CommandLine.h"
#include "app/FontConfigPreload.h"
#include "app/GermanQtTexts.h"
#include "app/ProgramState.h"
#include "app/QtPrompts.h"
#include "app/StartupGuard.h"
#include "app/TForm1.h"
#include "sequence/FileName.h"
#include "base/StandardOutput.h"
#include "editor/TimeDialog.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "modules/ModulesDock.h"
#include "hidraw/HidapiBackend.h"
#include "udev/UdevWatcher.h"
#include "link/HidDeviceController.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QString g_unreachableDisplay;
QtMessageHandler g_previousHandler = nullptr;

// Installed while QApplication connects to the display: its fatal message ("no Qt platform
// plugin could be initialized") ends the process with our message instead of an abort.
void exitOnFatalStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    std::fputs(g_unreachableDisplay.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

int startAndRun(QApplication& app, const CommandLineRequest& request)
{
    QApplication::setApplicationName(TForm1::ApplicationTitle);
    QApplication::setApplicationVersion(ApplicationVersion);
    QGuiApplication::setDesktopFileName(ApplicationId);
    QApplication::setFont(TForm1::programFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tintaro.png")));
    installGermanQtTexts(app);

    // The program's state outlives the window that borrows it.
    QtPrompts prompts;
    HidapiBackend hid;
    // Every report also reaches the emulated modules. With --virtuell the virtual transmitter
    // is the only device; else the real ones are tapped, and the user may choose the virtual
    // one (transmitter status, "Ansicht", dock) while no real transmitter is in use.
    emulator::ModuleEmulator modules;
    emulator::TappedHidBackend tap(hid, modules);
    emulator::VirtualTransmitterBackend virtualOnly(modules);
    const bool virtualStart = request.virtualTransmitter;
    modules.setConfirmed(virtualStart);  // until the first report says otherwise
    UdevWatcher watcher(QStringLiteral("udev"));
    ProgramState state(virtualStart ? static_cast<HidBackend*>(&virtualOnly) : &tap, virtualStart ? nullptr : &watcher);
    FormServices services;
    services.prompts = &prompts;
    services.modules = &modules;
    services.showModules = virtualStart;
    if (!virtualStart)
        services.useVirtualTransmitter = virtualTransmitterSwitch(tap, state.hidController.get());
    TForm1 form(state, services);
    prompts.setParentWindow(&form);
    // The time dialog is built once and reused for every entry. Nothing shows it before the
    // window is up, so it is built when first needed rather than before the first paint.
    std::unique_ptr<TForm2> Form2;
    prompts.setTimeEditor([&form, &Form2](ClockTime& time) {
        if (!Form2)
            Form2 = std::make_unique<TForm2>(&form);
        return Form2->editTime(time);
    });

    if (QScreen* screen = form.screen())
        form.fitToScreen(screen->availableGeometry());
    form.show();
    // A file named on the command line loads once the window is up, as the menu's load would.
    if (!request.file.isEmpty())
        QTimer::singleShot(0, &form, [&form, file = request.file] { loadStartFile(form, file); });
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    stdoutput::guard("tintaro");
    // Read before QApplication exists: help, version and mistakes need no display. A file's
    // name may hold bytes that are not UTF-8: decoded losslessly so that it opens.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(argv[i]);
    const CommandLineRequest request = parseCommandLine(arguments);
    if (request.action == CommandLineRequest::Error) {
        std::fputs(request.text.toLocal8Bit().constData(), stderr);
        return request.exitCode;
    }
    if (request.action != CommandLineRequest::Run)
        return stdoutput::print("tintaro", request.text, request.exitCode);
    const QString noDisplay =
        missingDisplayMessage(arguments, [](const char* name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
        return 1;
    }

    FontConfigPreload fonts;
    // Qt ends the process with an abort when the display it is given cannot be reached; the
    // user gets told which one, and the exit code 1, as without any display.
    g_unreachableDisplay = unreachableDisplayMessage([](const char* name) { return qEnvironmentVariable(name); });
    g_previousHandler = qInstallMessageHandler(exitOnFatalStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    fonts.finish();
    // An error escaping the start-up is shown like every other error, not left to terminate.
    QtPrompts errorDisplay;
    return runShowingErrors(errorDisplay, [&app, &request] { return startAndRun(app, request); });
}
