#pragma once

#include "DialogAnswer.h"
#include "FrmMain.h"
#include "NamedChild.h"
#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// What the main window's tests share: a folder of their own as the current
// directory (where the results file goes), and a pupil who registers and
// ends the test through the window's real dialogs.
namespace PupilAtTheWindow {

// Makes `dir` the current directory; call from initTestCase().
inline void useFolder(const QTemporaryDir &dir)
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
}

// The results file and its backup gone, as on a fresh computer.
inline void removeResults()
{
    for (const QString &name : {ResultsLog::fileName(), ResultsLog::backupName()}) {
        QDir().rmdir(name);
        QFile::remove(name);
    }
}

// The window shown and, where a key press must reach it, active.
inline void show(FrmMain &window, bool active = false)
{
    window.show();
    if (active) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
}

// Answers the next registration dialog with `name` and OK.
inline void answerRegistration(const QString &name)
{
    answerNextDialog([name](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        dialog->setTextValue(name);
        dialog->accept();
    });
}

// "Начать тест", registered as `name`.
inline void begin(FrmMain &window, const QString &name)
{
    answerRegistration(name);
    QTest::mouseClick(namedChild<QPushButton>(&window, "CmdBegin"), Qt::LeftButton);
}

// "Завершить тест", answered Yes.
inline void endTest(FrmMain &window)
{
    answerNextDialog([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(namedChild<QPushButton>(&window, "CmdEndTest"), Qt::LeftButton);
}

} // namespace PupilAtTheWindow
