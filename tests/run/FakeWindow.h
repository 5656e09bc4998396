/*
 * Stands in for the window in tests of TestRun. Requests from the run become short strings in
 * calls, in the order they arrive, so a test can compare whole sequences; flags appear as 1 or 0.
 * The latest captions, texts and warnings are kept in fields of their own. Control also flows the
 * other way: the dialogs return at once with replies a test set beforehand, and the question box
 * can run a callback in the middle of its call.
 */
#pragma once

#include "FakeClock.h"
#include "QuestionBank.h"
#include "TestWindow.h"

#include <QStringList>
#include <array>
#include <functional>

// Records what the test run asks of the window, one entry a call, and answers
// its dialogs from scripted replies.
class FakeWindow : public TestWindow {
public:
    QStringList calls;
    QString textReply;              // what the registration dialog "types"
    bool yesReply = true;           // the answer to the End test question
    std::function<void()> whileAsking; // runs while the question box is "open"
    // -1 is no option chosen; the constructor sets it for each page, since the array itself has no
    // initial values.
    std::array<int, QuestionBank::Count> selections;
    QString timeCaption;
    ResultTexts results;
    int timerInterval = 0;
    int timeCaptionWrites = 0;
    bool questionDismissed = false;
    QStringList warnings;
    QString shownText; // what the viewer was given
    QStringList announcements;      // what a screen reader was given to say
    QString note;                   // the result page's note line

    FakeWindow() { selections.fill(-1); }

    void setTitleVisible(bool v) override { calls << QStringLiteral("title %1").arg(v); }
    void setPageVisible(int page, bool v) override { calls << QStringLiteral("page %1 %2").arg(page).arg(v); }
    void setNavigationVisible(bool v) override { calls << QStringLiteral("nav %1").arg(v); }
    void setBackEnabled(bool e) override { calls << QStringLiteral("back %1").arg(e); }
    void setTimeVisible(bool v) override { calls << QStringLiteral("time %1").arg(v); }
    // Counted but left out of calls, so that ticks do not disturb the sequences tests compare.
    void setTimeCaption(const QString &c) override { timeCaption = c; ++timeCaptionWrites; }
    void setResultTexts(const ResultTexts &t) override { results = t; calls << QStringLiteral("results"); }
    void setTimerInterval(int ms) override { timerInterval = ms; calls << QStringLiteral("timer %1").arg(ms); }
    int selectedOption(int page) override { return selections.at(page); }
    void setSelectedOption(int page, int option) override
    {
        selections.at(page) = option;
        calls << QStringLiteral("select %1 %2").arg(page).arg(option);
    }
    QString askText(const QString &prompt, const QString &title) override
    {
        calls << QStringLiteral("askText %1|%2").arg(title, prompt);
        return textReply;
    }
    bool askYesNo(const QString &message, const QString &title) override
    {
        calls << QStringLiteral("askYesNo %1|%2").arg(title, message);
        // Cleared before the callback runs, because the callback is what may cause the dismissal;
        // clearing it later would lose that.
        questionDismissed = false;
        if (whileAsking)
            whileAsking();
        // A dismissed box answers No, whatever yesReply holds.
        return questionDismissed ? false : yesReply;
    }
    void dismissQuestion() override { questionDismissed = true; calls << QStringLiteral("dismiss"); }
    void showWarning(const QString &m) override { warnings << m; calls << QStringLiteral("warning"); }
    void showResultsText(const QString &text) override { shownText = text; calls << QStringLiteral("viewer"); }
    void setRecording(bool r) override { calls << QStringLiteral("recording %1").arg(r); }
    void setResultNote(const QString &t) override { note = t; calls << QStringLiteral("result note %1").arg(t); }
    void setTitleNote(const QString &t) override { calls << QStringLiteral("title note %1").arg(t); }
    void announce(const QString &t) override { announcements << t; }
    void closeWindow() override { calls << QStringLiteral("close"); }
};
