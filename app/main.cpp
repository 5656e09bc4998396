#include "FrmMain.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::setUp(app);

    FrmMain window;
    window.show();
    return app.exec();
}
