// CommandLineRequest: what the window's command line asks for.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TForm1;

// The window's command line: "tintaro [-h|--help] [-v|--version] [FILE.rgb]", plus Qt's own
// options, which QApplication takes out later. It is read before QApplication exists, so
// help, version and errors need no display.
struct CommandLineRequest {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    QString file;       // Run: the sequence file to load at start; empty for none
    QString text;       // Help, Version: for stdout; Error: for stderr
    int exitCode = 0;   // Help, Version: 0; Error: 2
    bool virtualTransmitter = false;  // --virtuell: the emulated modules instead of USB
};

// `arguments` as argv holds them, the program's name first.
CommandLineRequest parseCommandLine(const QStringList& arguments);

// Qt ends the process with an abort when it finds no display; this tells the user first.
// Empty when a display (or a platform chosen by -platform or QT_QPA_PLATFORM) is there;
// otherwise the message for stderr. `environment` reads one variable.
QString missingDisplayMessage(const QStringList& arguments, const std::function<QString(const char*)>& environment);

// The message for a display that is named but cannot be reached (no X server at DISPLAY, a
// stale WAYLAND_DISPLAY): it names what the environment points at. `environment` reads one
// variable.
QString unreachableDisplayMessage(const std::function<QString(const char*)>& environment);

// Loads `path` into the window exactly as "RGB-Sequenz laden" does after its dialog.
void loadStartFile(TForm1& window, const QString& path);
