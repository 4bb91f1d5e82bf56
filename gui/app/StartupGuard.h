#pragma once

#include <functional>

class Prompts;

// Runs the program's start-up and message loop. An exception that escapes them is shown by
// the application's general error display, instead of ending the process unexplained, and
// the exit code is 1.
int runShowingErrors(Prompts& errorDisplay, const std::function<int()>& run);
