/*
 * Each method runs one modal Qt dialog and returns once the user has closed it, with the outcome
 * as its return value where there is one.
 */
#include "ResultsDialogs.h"

#include "ResultsTexts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

QStringList ResultsDialogs::openFiles(QWidget *parent, const QString &folder)
{
    return QFileDialog::getOpenFileNames(parent, ResultsTexts::OpenTitle, folder,
                                         ResultsTexts::OpenFilter);
}

QString ResultsDialogs::saveFile(QWidget *parent, const QString &title, const QString &suggested,
                                 const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

bool ResultsDialogs::choosePrinter(QWidget *parent, QPrinter *printer)
{
    // The dialog works on the caller's printer object, so the settings accepted here are the ones
    // the caller then prints with.
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(ResultsTexts::PrintTitle);
    return dialog.exec() == QDialog::Accepted;
}

void ResultsDialogs::warn(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, ResultsTexts::Title, text);
}

bool ResultsDialogs::confirm(QWidget *parent, const QString &text)
{
    // Any result but Yes counts as a refusal, so dismissing the box never confirms.
    return QMessageBox::question(parent, ResultsTexts::Title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
            == QMessageBox::Yes;
}
