#pragma once

#include "TestResult.h"

#include <QString>

// What the test run needs from the main window. The window implements it and
// forwards its events to TestRun; a fake of it lets the run be tested alone.
class TestWindow {
public:
    virtual ~TestWindow() = default;

    virtual void setTitleVisible(bool visible) = 0;           // FraTitul
    virtual void setPageVisible(int page, bool visible) = 0;  // FraVopros(page), 0..15
    virtual void setNavigationVisible(bool visible) = 0;      // CmdBack, CmdNext, CmdEndTest together
    virtual void setBackEnabled(bool enabled) = 0;            // CmdBack
    virtual void setTimeVisible(bool visible) = 0;            // LblTime
    virtual void setTimeCaption(const QString &caption) = 0;  // LblTime
    virtual void setResultTexts(const ResultTexts &texts) = 0;
    virtual void setTimerInterval(int milliseconds) = 0;      // Timer1; 0 stops it
    virtual int selectedOption(int page) = 0;                 // on-screen index 0..3, or -1

    // Modal text input: the typed text, or empty text on Cancel.
    virtual QString askText(const QString &prompt, const QString &title) = 0;
    // Modal Yes/No question with a question icon, Yes the default: true on Yes.
    virtual bool askYesNo(const QString &message, const QString &title) = 0;
    // Closes an open Yes/No question as unanswered (the test finished meanwhile).
    virtual void dismissQuestion() = 0;
    // A modal warning: a result that could not be written, a results file
    // that could not be cleared.
    virtual void showWarning(const QString &message) = 0;
    // The results so far, in the modal viewer, until it is closed.
    virtual void showResultsText(const QString &text) = 0;
    // The finished test's record is on its way (true) or has arrived
    // (false): meanwhile the result page cannot be left.
    virtual void setRecording(bool recording) = 0;
    // The result page's note line: where the result went, or empty.
    virtual void setResultNote(const QString &note) = 0;
    // Says `text` through a screen reader, without a dialog and without
    // moving the focus; a sighted pupil sees nothing of it.
    virtual void announce(const QString &text) = 0;

    virtual void closeWindow() = 0;
};
