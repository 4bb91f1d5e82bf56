#pragma once

#include "sequence/ClockTime.h"

#include <QString>
#include <QStringList>

// The program's modal interactions. The real implementation shows Qt dialogs;
// tests use a scripted fake, so no test ever waits on a modal dialog.
struct FileDialogRequest {
    QString title;
    QStringList filters;      // e.g. "RGB-Sequenz (*.rgb)", "Alle Dateien (*.*)"
    QString defaultSuffix;    // appended to a name typed without extension
    bool mustExist = false;   // open dialogs: folder and file must exist
};

// The red, green and blue levels (0..255) of a step, as the colour dialog shows them.
struct RgbLevels {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbLevels&) const = default;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box captioned "Fehler" with one OK button and no icon.
    virtual void error(const QString& text) = 0;
    // The application's general error display (conversion and file errors).
    virtual void showException(const QString& text) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    // The time dialog: presets `time` (the dialog clamps it to its ranges), shows it
    // modally and, on acceptance, writes the entered values back. Returns the modal
    // result: 1 for "Übernehmen", 2 for "Abbruch", Escape or the close box.
    virtual int editTime(ClockTime& time) = 0;
    // A question with one button per answer, in the given order. Returns the index of the
    // answer chosen; -1 when the box was closed without one (Escape, close box).
    virtual int question(const QString& text, const QStringList& answers) = 0;
    // The colour dialog, preset with `colour`; on OK writes the chosen levels back and
    // returns true, on cancel returns false and leaves `colour` as it was.
    virtual bool chooseColour(RgbLevels& colour) = 0;
};
