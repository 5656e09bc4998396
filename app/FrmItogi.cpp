#include "FrmItogi.h"

#include "Fonts.h"
#include "ReadyDrawn.h"
#include "ResultsLog.h"
#include "Twips.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextOption>

namespace {

QString captionText() { return QStringLiteral("Результаты"); }
QString exitText() { return QStringLiteral("Ok"); }
QString iconName() { return QStringLiteral("itogi"); }

} // namespace

FrmItogi::FrmItogi(const QString &text, QWidget *parent)
    // A fixed dialog frame with a title and a close box only. Having a parent
    // keeps it out of the taskbar.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmItogi"));
    setWindowTitle(captionText());
    setWindowIcon(ReadyDrawn::icon(iconName()));
    // The client area, at its place on the screen: over the main window, a
    // little right of and below its centre.
    setGeometry(Twips::rect(5310, 5085, 8085, 5700));
    setFixedSize(size());

    // Made for long plain text: years of results open at once.
    TxtBox = new QPlainTextEdit(this);
    TxtBox->setObjectName(QStringLiteral("TxtBox"));
    TxtBox->setGeometry(Twips::rect(120, 120, 7815, 4575));
    TxtBox->setFont(Fonts::sans(9.75));
    TxtBox->setReadOnly(true);
    TxtBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TxtBox->setFocusPolicy(Qt::StrongFocus);
    TxtBox->setTabChangesFocus(true);
    TxtBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TxtBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TxtBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box lays every line out again whenever its width or its
    // viewport's changes, and the resizes that a first show delivers count.
    // Deliver them now, while the box is empty, so that showing years of
    // results lays out only the lines in sight.
    TxtBox->ensurePolished();
    for (QWidget *w : {static_cast<QWidget *>(TxtBox), TxtBox->viewport()}) {
        QResizeEvent settle(w->size(), QSize());
        QCoreApplication::sendEvent(w, &settle);
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    // CR LF and LF both end one line here.
    TxtBox->setPlainText(text);

    CmdExit = new QPushButton(exitText(), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    CmdExit->setGeometry(Twips::rect(3120, 5160, 1815, 375));
    CmdExit->setFont(Fonts::sans(9.75));
    // Not the default button: Enter in the text closes nothing.
    CmdExit->setAutoDefault(false);
    CmdExit->setDefault(false);
    connect(CmdExit, &QPushButton::clicked, this, &FrmItogi::CmdExit_Click);

    setTabOrder(TxtBox, CmdExit);
    TxtBox->setFocus();
}

void FrmItogi::CmdExit_Click()
{
    close();
}

void FrmItogi::showResults(QWidget *parent, const ResultsLog &log, const Warn &warn)
{
    QString text;
    const ResultsLog::Outcome read = log.readAll(&text);
    if (!read) {
        if (warn)
            warn(read.message);
        return;
    }

    QPointer<FrmItogi> viewer = new FrmItogi(text, parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->exec();
    // Closing has already scheduled its deletion; do it now, so the window is
    // gone when Open returns.
    delete viewer.data();
}
