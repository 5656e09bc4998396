#include "CommandLine.h"
#include "FrmResults.h"
#include "ResultsTexts.h"
#include "Translations.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    if (CommandLine::printHelpFirst(argc, argv, true))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("infotest-results"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.school.infotest.results"));
    installRussianTranslations(app);

    const CommandLine start = CommandLine::apply(QApplication::arguments(), ResultsFolder::Access::Read, true);
    // A folder that cannot be used is said, and the window still opens: the
    // teacher may open the files from elsewhere.
    if (start.report()) {
        if (start.help)
            return 0;
        QMessageBox::warning(nullptr, ResultsTexts::Title, start.problem);
    }

    FrmResults window;
    window.open(FrmResults::startFiles(start.files), !start.files.isEmpty());
    window.show();
    return app.exec();
}
