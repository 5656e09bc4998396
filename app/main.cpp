#include "CommandLine.h"
#include "FrmMain.h"
#include "Startup.h"
#include "Texts.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    if (CommandLine::printHelpFirst(argc, argv))
        return 0;
    QApplication app(argc, argv);
    Startup::setUp(app);

    // --dir DIR: the folder of the results file, as a classroom's menu entry
    // sets it. Without a usable folder the results would go astray: say so.
    const CommandLine start = CommandLine::apply(QApplication::arguments(), ResultsFolder::Access::ReadWrite);
    if (start.report()) {
        if (!start.problem.isEmpty())
            QMessageBox::critical(nullptr, Texts::MainCaption, start.problem);
        return start.help ? 0 : 1;
    }

    FrmMain window;
    window.show();
    return app.exec();
}
