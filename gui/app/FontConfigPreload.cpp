#include "app/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

// The library installs the configuration it reads with an atomic exchange, so a reader
// racing Qt's own first call costs at most a second reading, never a broken state.
FontConfigPreload::FontConfigPreload() : m_reader([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload()
{
    finish();
}

void FontConfigPreload::finish()
{
    if (m_reader.joinable())
        m_reader.join();
}
