#pragma once

#include <thread>

// Reads the font configuration on a second thread while the application connects to the
// display. The first text the window lays out needs it, and reading it (parsing every
// configuration file) takes about as long as the connection, so the two run side by side.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Waits until the configuration is read; later calls return at once.
    void finish();

private:
    std::thread m_reader;
};
