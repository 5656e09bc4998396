#include "FrmMain.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Startup::beforeApplication();
    QApplication app(argc, argv);
    Startup::setUp(app);

    FrmMain window;
    window.show();
    return app.exec();
}
