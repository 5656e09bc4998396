#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// The dialogs the results window opens, behind one seam so that tests can
// answer them. The default asks the user with Qt's standard dialogs.
class ResultsDialogs {
public:
    virtual ~ResultsDialogs() = default;
    // Files to open; empty when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &folder);
    // A file to save to; empty when cancelled.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &suggested,
                             const QString &filter);
    // Lets the user choose a printer (or a PDF file); false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter *printer);
    virtual void warn(QWidget *parent, const QString &text);
    // Asks before an action on many pupils' results; true for "Да". The
    // answer "Нет" is the default.
    virtual bool confirm(QWidget *parent, const QString &text);
};
