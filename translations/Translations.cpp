/*
 * Installs Qt's Russian catalogue if it loads, and otherwise leaves the application unchanged.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installRussianTranslations(QCoreApplication &app)
{
    // Parented to app because installTranslator takes no ownership and the translator must outlive
    // this call.
    auto *translator = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Tries qtbase_ru_RU before falling back to shorter names such as qtbase_ru.
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), dir))
        app.installTranslator(translator);
    else
        delete translator;
}
