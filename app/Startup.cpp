/*
 * Sets the application's name, desktop file name and default font, then installs the Russian
 * translations on the given application.
 */
#include "Startup.h"

#include "Fonts.h"
#include "Translations.h"

#include <QApplication>

namespace Startup {

void setUp(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("infotest"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.school.infotest"));
    QApplication::setFont(Fonts::dialog());
    installRussianTranslations(app);
}

} // namespace Startup
