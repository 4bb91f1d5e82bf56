#pragma once

#include "link/Frames.h"

#include <QString>

// What became of one report: the transmitter took it, there was no transmitter (the send
// was skipped), the transmitter refused it with an errno value, or another program held the
// transmitter (not sent).
struct SendOutcome {
    enum class Status { Sent, NoTransmitter, Refused, Busy };
    Status status = Status::NoTransmitter;
    int error = 0;                  // the errno value when refused
    frames::FrameBytes frame{};     // what was to be sent

    bool sent() const { return status == Status::Sent; }
    bool refused() const { return status == Status::Refused; }
    bool busy() const { return status == Status::Busy; }
    bool operator==(const SendOutcome&) const = default;
};

// The status field's text for an outcome: the echo of a sent report ("RC5-Daten: ..."), or
// "SET FEATURE ERROR: ..." for a refused one; empty when there was no transmitter, which
// leaves the field as it was; busyText() when another program held the transmitter.
QString statusText(const SendOutcome& outcome);
// "Sender belegt": the status field's text for a frame not sent because another program holds
// the transmitter.
QString busyText();

// The sendings of one paced frame (RepeatCount of them).
struct PacedOutcome {
    int sent = 0;     // sendings the transmitter took
    int refused = 0;  // sendings it refused
    int error = 0;    // the errno value of the last refusal
    bool busy = false;  // another program held the transmitter: nothing was sent

    // At least one of the sendings reached the transmitter.
    bool reached() const { return sent > 0; }
    bool operator==(const PacedOutcome&) const = default;
};
