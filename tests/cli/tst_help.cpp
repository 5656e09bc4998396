/*
 * Starts the two real programs as child processes with a help option and no display to connect to,
 * then checks how they ended and what they wrote to standard output. Each row picks the program,
 * the spelling of the option and the Qt platform, and says whether the help must also describe
 * file arguments.
 */
#include <QProcess>
#include <QTest>

// Both programs print their help in a terminal without a display (over ssh,
// a text console): no window system is touched for it, and the help is in
// Russian, its arguments named in Russian too.
class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("platform"); // empty: not set
        QTest::addColumn<bool>("takesFiles");
        const QString pupil = QStringLiteral(PUPIL_PROGRAM);
        const QString teacher = QStringLiteral(RESULTS_PROGRAM);
        QTest::newRow("infotest --help") << pupil << QStringLiteral("--help") << QString() << false;
        // Naming xcb makes the row strict: without a display that platform cannot start, and Qt
        // aborts a program that tries it.
        QTest::newRow("infotest -h, xcb") << pupil << QStringLiteral("-h") << QStringLiteral("xcb") << false;
        QTest::newRow("infotest-results --help") << teacher << QStringLiteral("--help") << QString() << true;
        QTest::newRow("infotest-results --help-all, xcb")
                << teacher << QStringLiteral("--help-all") << QStringLiteral("xcb") << true;
    }
    void withoutDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, platform);
        QFETCH(bool, takesFiles);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed from the copy given to the child, so a desktop session or a platform set for the
        // test run cannot hide a need for a display. The row's platform must be inserted after
        // this, or it would be removed too.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, {option});
        QVERIFY(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(errors));
        QVERIFY2(out.startsWith(QStringLiteral("Использование: ")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Вывод справки по параметрам командной строки.")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("--dir, -C <папка>")), qPrintable(out));
        if (takesFiles) {
            QVERIFY2(out.contains(QStringLiteral("[параметры] [файл…]")), qPrintable(out));
            // The newline and two blanks tie the word to the start of an entry in the list of
            // arguments, not to a mention elsewhere.
            QVERIFY2(out.contains(QStringLiteral("\n  файлы ")), qPrintable(out));
        }
        // No Latin word but the options' own names and the program's path.
        QVERIFY2(!out.contains(QStringLiteral("files")) && !out.contains(QStringLiteral("Usage")), qPrintable(out));
    }
};

// The test itself needs no display either, as it creates no GUI application.
QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
