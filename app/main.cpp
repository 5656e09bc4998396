#include "CommandLine.h"
#include "Countdown.h"
#include "FrmMain.h"
#include "Startup.h"
#include "Texts.h"

#include <QApplication>
#include <QMessageBox>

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

    FrmMain window;
    window.setMinutes(start.minutes);
    window.show();
    return app.exec();
}
