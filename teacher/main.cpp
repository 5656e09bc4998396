#include "CommandLine.h"
#include "FrmResults.h"
#include "ResultsTexts.h"
#include "ServiceFile.h"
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
    // Where a classroom server is set up it is what the teacher reads, unless
    // files are named; it answers after the window shows.
    if (start.files.isEmpty() && ServiceFile::has(ServerLink::Service))
        window.openServer();
    else
        window.open(FrmResults::startFiles(start.files), !start.files.isEmpty());
    window.show();
    return app.exec();
}
