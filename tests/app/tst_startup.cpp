// The main window's start: the title page is painted before the 16 pages of
// a test are built, and they are all there, as designed, before a pupil can
// begin.
#include "FrmMain.h"
#include "DialogAnswer.h"
#include "PupilAtTheWindow.h"
#include "QuestionBank.h"
#include "ResultsLog.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TstStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QList<QGroupBox *> pages(const FrmMain &window)
    {
        QList<QGroupBox *> found;
        for (QObject *child : window.children()) {
            if (child->objectName().startsWith(QLatin1String("FraVopros_")))
                found << qobject_cast<QGroupBox *>(child);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() { PupilAtTheWindow::useFolder(m_dir); }

    // Built after the first paint on their own, in the designed order: below
    // the title page's frame nothing, above the navigation bar nothing.
    void pagesFollowTheFirstPaint()
    {
        FrmMain window;
        QVERIFY(pages(window).isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(pages(window).size(), 16);

        QStringList order;
        for (QObject *child : window.children()) {
            if (child->isWidgetType())
                order << child->objectName();
        }
        QStringList designed = {QStringLiteral("FraTitul")};
        for (int page = 0; page <= 15; ++page)
            designed << QStringLiteral("FraVopros_%1").arg(page);
        designed << QStringLiteral("CmdBack") << QStringLiteral("CmdNext") << QStringLiteral("CmdEndTest")
                 << QStringLiteral("LblTime");
        QCOMPARE(order, designed);
        for (QGroupBox *page : pages(window)) {
            QVERIFY2(!page->isVisible(), qPrintable(page->objectName()));
            QCOMPARE(page->geometry(), QRect(8, 8, 673, 473));
        }
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("FraTitul"))->isVisible());

        // The focus chain runs from the title page into the first page.
        auto *close = window.findChild<QWidget *>(QStringLiteral("CmdClose"));
        QCOMPARE(close->nextInFocusChain()->parentWidget()->objectName(), QStringLiteral("FraVopros_0"));
    }

    // "Начать тест" pressed before the deferred build ran: it builds the
    // pages first and the test begins on question 1.
    void beginBeforeThePagesAreBuilt()
    {
        FrmMain window;
        window.show();
        QVERIFY(pages(window).isEmpty());
        PupilAtTheWindow::answerRegistration(QStringLiteral("Иванов Сергей, 7б"));
        window.CmdBegin_Click();
        QCOMPARE(window.run().state(), RunState::Running);
        QCOMPARE(pages(window).size(), 16);
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("FraVopros_0"))->isVisible());
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("FraTitul"))->isVisible());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("CmdNext"))->isVisible());

        // Forcing the build again later changes nothing.
        window.ensurePagesBuilt();
        QCOMPARE(pages(window).size(), 16);
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("FraVopros_0"))->isVisible());
    }

    // A pupil on the keyboard alone, on the pages as the start builds them
    // (after the first paint, not beforehand): Tab round the title page,
    // Return on "Начать тест", each page entered at its first option in
    // the visiting order, Tab along Next, End test (Back where enabled) and
    // round to that option again, Return on Next through all 15 pages; after
    // the finish no button has the focus and Tab reaches "Выйти".
    void keyboardFromTheFirstMoment()
    {
        PupilAtTheWindow::removeResults();
        FrmMain window;
        PupilAtTheWindow::show(window, true);
        QTRY_COMPARE(pages(window).size(), 16);
        const auto named = [&](const QString &name) { return window.findChild<QWidget *>(name); };
        const auto focusName = [] {
            QWidget *w = QApplication::focusWidget();
            return w ? w->objectName() : QString();
        };
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        QCOMPARE(focusName(), QStringLiteral("CmdBegin"));
        for (const char *next : {"CmdResult", "CmdClose", "CmdBegin"}) {
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), QLatin1String(next));
        }

        PupilAtTheWindow::answerRegistration(QStringLiteral("Орлова Анна, 8б"));
        press(Qt::Key_Return);
        QCOMPARE(window.run().state(), RunState::Running);
        // The offscreen platform gives the window no activation back after
        // a dialog, as a window manager does.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        for (int page = 0; page < QuestionBank::Count; ++page) {
            QList<QRadioButton *> options = named(QStringLiteral("FraVopros_%1").arg(page))
                                                    ->findChildren<QRadioButton *>();
            std::sort(options.begin(), options.end(),
                      [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            QWidget *first = options[QuestionBank::question(page).focusOrder[0]];
            if (page == 0) {
                QCOMPARE(QApplication::focusWidget(), first); // "Начать тест" hid itself
            } else {
                QCOMPARE(focusName(), QStringLiteral("CmdNext")); // Return left it there
                press(Qt::Key_Tab);
                QCOMPARE(focusName(), QStringLiteral("CmdEndTest"));
                press(Qt::Key_Tab);
                QCOMPARE(focusName(), QStringLiteral("CmdBack"));
                press(Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), first);
            }
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), QStringLiteral("CmdNext"));
            press(Qt::Key_Return);
        }

        QTRY_COMPARE(window.run().state(), RunState::Finished);
        QCOMPARE(QApplication::focusWidget(), &window);
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        QVERIFY(window.isVisible());
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("CmdClose1"));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
