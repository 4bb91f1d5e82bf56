#pragma once

#include <QIcon>
#include <QStyle>

// A style's standard icon, made once per style and shared by every button that shows it.
// Making one searches the icon theme and decodes each size of the built-in image, which
// costs far more than the button itself; at start-up eight arrow buttons asked for two icons.
QIcon sharedStandardIcon(const QStyle* style, QStyle::StandardPixmap which);
