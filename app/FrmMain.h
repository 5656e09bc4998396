#pragma once

#include "Clock.h"
#include "FileResultsStore.h"
#include "QuestionBank.h"
#include "TestRun.h"
#include "TestWindow.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class QuestionPage;
class SvgPicture;
class TimeAnnouncer;

// The main window. It lays out the title page, the 16 pages of a test, the
// navigation bar and the time label, shows and hides them when the test run
// asks, and forwards every event; the logic lives in TestRun.
class FrmMain final : public QWidget, public TestWindow {
    Q_OBJECT
public:
    // `clock` replaces the system clock and `store` the results file (tests);
    // each must outlive the window.
    explicit FrmMain(const Clock *clock = nullptr, QWidget *parent = nullptr, ResultsStore *store = nullptr);
    ~FrmMain() override;

    const TestRun &run() const { return m_run; }

    // The 16 pages of a test are built right after the window's first paint,
    // so the title page shows sooner; this builds them now if they are not yet.
    void ensurePagesBuilt() { pages(); }

public Q_SLOTS:
    void CmdBegin_Click();
    void CmdResult_Click();
    void CmdClose_Click();
    void CmdNext_Click();
    void CmdBack_Click();
    void CmdEndTest_Click();
    void CmdClose1_Click();
    void Image1_DblClick();
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // TestWindow
    void setTitleVisible(bool visible) override;
    void setPageVisible(int page, bool visible) override;
    void setNavigationVisible(bool visible) override;
    void setBackEnabled(bool enabled) override;
    void setTimeVisible(bool visible) override;
    void setTimeCaption(const QString &caption) override;
    void setResultTexts(const ResultTexts &texts) override;
    void setTimerInterval(int milliseconds) override;
    int selectedOption(int page) override;
    QString askText(const QString &prompt, const QString &title) override;
    bool askYesNo(const QString &message, const QString &title) override;
    void dismissQuestion() override;
    void showWarning(const QString &message) override;
    void showResultsText(const QString &text) override;
    void setRecording(bool recording) override;
    void setResultNote(const QString &note) override;
    void announce(const QString &text) override;
    void closeWindow() override;

    // The 16 pages of a test and the result page's written controls.
    struct Pages {
        std::array<QuestionPage *, QuestionBank::Count> questions{}; // FraVopros(0..14)
        QGroupBox *result = nullptr;                                 // FraVopros(15)
        QLabel *lblName = nullptr;
        QLabel *lblBall1 = nullptr;
        QLabel *lblBall2 = nullptr;
        QLabel *lblOcenka1 = nullptr;
        QLabel *lblOcenka2 = nullptr;
        QLabel *lblComment = nullptr;
        QLabel *lblNote = nullptr; // where the result went; empty and hidden unless told
        QPushButton *cmdClose1 = nullptr;
    };
    // The one way to the pages: builds them the first time, whatever asks.
    Pages &pages();

    void buildTitlePage();
    void buildResultPage(Pages &built);
    void buildNavigation();
    void setTabOrders(const Pages &built);

    SystemClock m_systemClock;
    FileResultsStore m_fileStore;
    TestRun m_run;

    QGroupBox *m_fraTitul = nullptr;
    SvgPicture *m_image1 = nullptr;
    QPushButton *m_cmdBegin = nullptr;
    QPushButton *m_cmdResult = nullptr;
    QPushButton *m_cmdClose = nullptr;
    std::unique_ptr<Pages> m_pages; // none until built
    QPushButton *m_cmdBack = nullptr;
    QPushButton *m_cmdNext = nullptr;
    QPushButton *m_cmdEndTest = nullptr;
    QLabel *m_lblTime = nullptr;
    QTimer *m_timer1 = nullptr;
    QPointer<QMessageBox> m_question; // the open End test question, if any
    TimeAnnouncer *m_announcer = nullptr; // the screen reader's time, and F2
    bool m_pagesScheduled = false;
};
