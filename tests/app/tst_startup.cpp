// The main window's start: the title page is painted before the 16 pages of
// a test are built, and they are all there, as designed, before a pupil can
// begin.
#include "FrmMain.h"
#include "DialogAnswer.h"
#include "ResultsLog.h"
#include "TestRun.h"

#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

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
        answerNextDialog([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            dialog->setTextValue(QStringLiteral("Иванов Сергей, 7б"));
            dialog->accept();
        });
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
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
