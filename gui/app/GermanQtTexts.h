#pragma once

class QCoreApplication;

// Installs Qt's own German texts (qtbase_de: file dialogs, standard buttons) whatever the
// locale, since every text of the window is German. False when the translation is missing
// (package qt6-translations-l10n); Qt's English texts stay then.
bool installGermanQtTexts(QCoreApplication& app);
