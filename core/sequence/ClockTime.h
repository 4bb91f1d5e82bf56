#pragma once

// Minutes, seconds and milliseconds of the time dialog.
struct ClockTime {
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};
