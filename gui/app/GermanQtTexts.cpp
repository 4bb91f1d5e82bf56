/*
 * Loads qtbase_de from Qt's translation folder into a translator owned by the application and
 * installs it; if loading fails, it deletes the translator, warns and returns false.
 */
#include "app/GermanQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installGermanQtTexts(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        qWarning("tintaro: Qt's German texts (qtbase_de) are missing; install qt6-translations-l10n");
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
