#include "CommandLine.h"
#include "Countdown.h"
#include "FrmMain.h"
#include "Outbox.h"
#include "ServerResultsStore.h"
#include "ServiceFile.h"
#include "Startup.h"
#include "Texts.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int main(int argc, char *argv[])
{
    const CommandLine::MinutesRange minutes{Countdown::MinMinutes, Countdown::MaxMinutes, Countdown::Minutes};
    if (CommandLine::printHelpFirst(argc, argv, false, &minutes))
        return 0;
    QApplication app(argc, argv);
    Startup::setUp(app);

    // --dir DIR: the folder of the results file, as a classroom's menu entry
    // sets it. Without a usable folder the results would go astray: say so.
    // --minutes N: the time a pupil is entitled to, when it is more than ten
    // minutes; a value out of range is refused before any test.
    const CommandLine start = CommandLine::apply(QApplication::arguments(), ResultsFolder::Access::ReadWrite,
                                                 false, &minutes);
    if (start.report()) {
        if (!start.problem.isEmpty())
            QMessageBox::critical(nullptr, Texts::MainCaption, start.problem);
        return start.help ? 0 : 1;
    }

    // With a classroom server configured, results go there too; without one
    // the program keeps to its results file, as always.
    std::unique_ptr<ServerResultsStore> server;
    if (ServiceFile::configured())
        server = std::make_unique<ServerResultsStore>(
                ServerResultsStore::deliverProgramFor(QCoreApplication::applicationDirPath()),
                Outbox::defaultFolder());
    FrmMain window(nullptr, nullptr, server.get());
    window.setMinutes(start.minutes);
    window.show();
    return app.exec();
}
