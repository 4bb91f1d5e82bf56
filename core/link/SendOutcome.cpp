/*
 * Turns a SendOutcome into its status text. The echo is rebuilt from the stored frame, a refusal
 * uses its errno, and NoTransmitter gives an empty string.
 */
#include "link/SendOutcome.h"

QString statusText(const SendOutcome& outcome)
{
    switch (outcome.status) {
    case SendOutcome::Status::Sent:
        return frames::echoText(frames::report(outcome.frame));
    case SendOutcome::Status::Refused:
        return frames::featureErrorText(outcome.error);
    case SendOutcome::Status::Busy:
        return busyText();
    case SendOutcome::Status::NoTransmitter:
        break;
    }
    return QString();
}

QString busyText()
{
    return QStringLiteral("Sender belegt");
}
