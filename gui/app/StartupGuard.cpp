/*
 * Wraps start-up so that any escaping exception reaches the error display and the exit code
 * becomes 1.
 */
#include "app/StartupGuard.h"

#include "document/Prompts.h"

#include <exception>

int runShowingErrors(Prompts& errorDisplay, const std::function<int()>& run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        // The exception text is decoded from the local 8-bit encoding.
        errorDisplay.showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        errorDisplay.showException(QStringLiteral("Unbekannter Fehler"));
    }
    return 1;
}
