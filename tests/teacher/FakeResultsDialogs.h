#pragma once

#include "ResultsDialogs.h"

#include <QPrinter>

// Answers the results window's dialogs as a test set them up, and keeps the
// warnings it was shown.
class FakeResultsDialogs final : public ResultsDialogs {
public:
    QStringList filesToOpen;
    QString fileToSave;
    QString printToPdf; // empty: the print dialog is cancelled
    QStringList warnings;
    QString lastSaveFilter;
    bool confirmAnswer = false; // the answer to every question asked
    QStringList questions;

    QStringList openFiles(QWidget *, const QString &) override { return filesToOpen; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &filter) override
    {
        lastSaveFilter = filter;
        return fileToSave;
    }
    bool choosePrinter(QWidget *, QPrinter *printer) override
    {
        if (printToPdf.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printToPdf);
        return true;
    }
    void warn(QWidget *, const QString &text) override { warnings.append(text); }
    bool confirm(QWidget *, const QString &text) override
    {
        questions.append(text);
        return confirmAnswer;
    }
};
