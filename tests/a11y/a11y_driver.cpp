// The real main window on a clock that the caller moves: a program that the
// screen reader test starts on a real X server and commands line by line on
// its standard input. Every command is answered with one line beginning with
// "ok" (or "error") on standard output.
//
//   begin NAME     "Начать тест", the registration answered with NAME
//   advance S      S seconds pass; the answer comes after the next tick
//   focus          the object name and role of the widget with the focus
//   key F2         a press of F2 on the widget with the focus
//   quit
#include "FakeClock.h"
#include "FrmMain.h"
#include "NamedChild.h"

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void reply(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? QString::fromLatin1("%1 %2").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
             : QStringLiteral("none");
}

// Answers the registration dialog with `name` once it is open.
void answerRegistration(const QString &name)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        dialog->setTextValue(name);
        dialog->accept();
    });
    poll->start(10);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FakeClock clock;
    FrmMain window(&clock);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        reply(QStringLiteral("error the window did not become active"));
        return 1;
    }
    reply(QStringLiteral("ok ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        const QString line = in.readLine();
        if (line.isNull()) {
            app.quit();
            return;
        }
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("begin")) {
            answerRegistration(argument);
            // After this handler: the dialog's exec() must not run inside it.
            QTimer::singleShot(0, &window, [&window] {
                namedChild<QPushButton>(&window, "CmdBegin")->click();
                reply(QStringLiteral("ok %1").arg(focusName()));
            });
        } else if (command == QLatin1String("advance")) {
            clock.advance(argument.toInt());
            // The next tick of the window's own timer reads the clock.
            QTimer::singleShot(1100, &app, [] { reply(QStringLiteral("ok")); });
        } else if (command == QLatin1String("focus")) {
            reply(QStringLiteral("ok %1").arg(focusName()));
        } else if (command == QLatin1String("key") && argument == QLatin1String("F2")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            reply(QStringLiteral("ok"));
        } else if (command == QLatin1String("quit")) {
            reply(QStringLiteral("ok"));
            app.quit();
        } else {
            reply(QStringLiteral("error unknown command: %1").arg(line));
        }
    });
    return app.exec();
}
