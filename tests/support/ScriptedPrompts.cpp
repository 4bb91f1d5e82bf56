/*
 * Answers each dialog from the front of its queue and records what it was asked. Once a queue runs
 * dry, it gives the answer that cancels or closes the dialog.
 */
#include "tests/support/ScriptedPrompts.h"

#include <QtGlobal>

QString ScriptedPrompts::openFileName(const FileDialogRequest& request)
{
    fileRequests << request;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedPrompts::saveFileName(const FileDialogRequest& request)
{
    fileRequests << request;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

int ScriptedPrompts::editTime(ClockTime& time)
{
    // The dialog's spin edits hold their values within their ranges.
    time.minutes = qBound(0, time.minutes, 9999);
    time.seconds = qBound(0, time.seconds, 59);
    time.milliseconds = qBound(0, time.milliseconds, 999);
    timePresets << time;
    // Only a result of 1 takes an entered value, so with results {2, 1} the first call leaves the
    // time unchanged and the second applies the front of timeAnswers.
    const int result = timeResults.isEmpty() ? 2 : timeResults.takeFirst();
    if (result == 1 && !timeAnswers.isEmpty())
        time = timeAnswers.takeFirst();
    return result;
}

int ScriptedPrompts::question(const QString& text, const QStringList& answers)
{
    questions << text;
    questionChoices << answers;
    return questionAnswers.isEmpty() ? -1 : questionAnswers.takeFirst();
}

bool ScriptedPrompts::chooseColour(RgbLevels& colour)
{
    colourPresets << colour;
    if (colourAnswers.isEmpty())
        return false;
    colour = colourAnswers.takeFirst();
    return true;
}

void ScriptedPrompts::clear()
{
    // Empties only the records of what was shown; the scripted answer queues and timePresets are
    // kept.
    questions.clear();
    questionChoices.clear();
    colourPresets.clear();
    errors.clear();
    exceptions.clear();
    fileRequests.clear();
}
