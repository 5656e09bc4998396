#include "Fonts.h"
#include "FrmMain.h"
#include "Translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("infotest"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.school.infotest"));
    QApplication::setFont(Fonts::dialog());
    installRussianTranslations(app);

    FrmMain window;
    window.show();
    return app.exec();
}
