#include "Startup.h"

#include "Fonts.h"
#include "Translations.h"

#include <QApplication>
#include <QFontDatabase>

namespace Startup {

std::jthread setUp(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("infotest"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.school.infotest"));
    std::jthread fontList([family = Fonts::dialog().family()] { QFontDatabase::hasFamily(family); });
    QApplication::setFont(Fonts::dialog());
    installRussianTranslations(app);
    return fontList;
}

} // namespace Startup
