/*
 * Checks what CommandLine::apply makes of a program's arguments, in data-driven tests where each
 * slot reads its rows from the function of the same name ending in _data. The argument and minutes
 * tests call apply inside this process and require the current directory to stay as it was. The
 * folder test starts the probe instead, because an accepted folder becomes the current directory
 * of the whole process, and reads back the problem and the directory it printed. The folder rows
 * depend on the small tree that initTestCase builds under m_dir.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The programs' command line. The folder given with --dir is tried in a
// process of its own (the probe), which moves there or refuses it; the fault
// shim takes the right to write away where a row asks, for root too.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so the rows can count
    // on the tree being there.
    void initTestCase();
    void arguments_data();
    void arguments();
    void folder_data();
    void folder();
    void minutes_data();
    void minutes();
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // mkpath creates "home" on the way. These are ordinary writable folders in spite of their
    // names: the refusals come from the shim, set row by row. "home/missing" must stay absent, as
    // a row relies on that.
    for (const char *folder : {"home/shared", "home/locked", "home/lockedWithFile", "home/readOnlyFile"})
        QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
    // Opening for writing creates the file, and the QFile closes it at the end of each turn,
    // leaving it empty. "home/file" is a plain file standing where a row expects a folder.
    for (const char *file : {"home/file", "home/lockedWithFile/res.dt", "home/readOnlyFile/res.dt"}) {
        QFile f(m_dir.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void TestCommandLine::arguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<bool>("takesFiles");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("problem");   // a part of it; empty: none
    QTest::addColumn<QStringList>("files"); // relative to the current directory

    const QStringList none;
    QTest::newRow("nothing") << none << false << false << QString() << none;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << true << true << QString() << none;
    // Both names must be reported in one message, joined by a blank, and none may end up in the
    // list of files.
    QTest::newRow("pupil's program takes no files")
            << QStringList{QStringLiteral("a.dt"), QStringLiteral("b")} << false << false
            << QStringLiteral("Лишние параметры: a.dt b") << none;
    QTest::newRow("results program takes files")
            << QStringList{QStringLiteral("a.dt"), QStringLiteral("sub/b.dt")} << true << false << QString()
            << QStringList{QStringLiteral("a.dt"), QStringLiteral("sub/b.dt")};
    // Only the option's name is looked for here and in the next row, so the wording around it is
    // free to change.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << true << false
                                    << QStringLiteral("bogus") << none;
    QTest::newRow("--dir without a folder") << QStringList{QStringLiteral("--dir")} << false << false
                                            << QStringLiteral("dir") << none;
}

// Prepends a program name, since apply expects it as the first argument, and checks the fields of
// the result one after another.
void TestCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, takesFiles);
    QFETCH(bool, help);
    QFETCH(QString, problem);
    QFETCH(QStringList, files);

    const QString before = QDir::currentPath();
    const CommandLine line = CommandLine::apply(QStringList{QStringLiteral("infotest")} + arguments,
                                                ResultsFolder::Access::Read, takesFiles);
    // No row names a usable folder, so apply has no reason to move; a move would also shift the
    // base for the relative paths below.
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(line.help, help);
    if (help) {
        QVERIFY2(line.helpText.contains(QStringLiteral("--dir")), qPrintable(line.helpText));
        QVERIFY2(line.helpText.contains(QStringLiteral("Папка, в которой лежит файл результатов res.dt.")),
                 qPrintable(line.helpText));
    }
    // An empty problem needs its own branch: every string contains the empty one, so contains()
    // would let an unexpected message pass.
    if (problem.isEmpty())
        QVERIFY2(line.problem.isEmpty(), qPrintable(line.problem));
    else
        QVERIFY2(line.problem.contains(problem), qPrintable(line.problem));
    // Files are expected as absolute paths: with /work as the current directory, "sub/b.dt"
    // becomes /work/sub/b.dt. This only joins text, so the files need not exist, and none is
    // created here.
    QStringList absolute;
    for (const QString &file : files)
        absolute.append(QDir::current().absoluteFilePath(file));
    QCOMPARE(line.files, absolute);
    // report() must be true when there is something to print, help or a problem, and false
    // otherwise.
    QCOMPARE(line.report(), help || !problem.isEmpty());
}

void TestCommandLine::folder_data()
{
    QTest::addColumn<QString>("folder");  // relative to where the program starts
    QTest::addColumn<bool>("viaDir");     // given with --dir; else the program starts in it
    QTest::addColumn<QString>("refused"); // what the shim refuses the right to write, in the folder
    QTest::addColumn<QString>("pupil");   // what the pupil's program says; empty: it moves there
    QTest::addColumn<QString>("teacher"); // the same for the results program, which only reads

    const QString none;
    const QString folder = QStringLiteral(".");
    const QString file = QStringLiteral("res.dt");
    const QString noRight = QStringLiteral("нет прав на доступ к файлу или папке");
    // Starts at the slash because the folder before it differs from row to row; folder() checks
    // that part separately.
    const QString cannotCreate = QStringLiteral("/res.dt» нельзя создать: ") + noRight;
    const QString cannotAppend = QStringLiteral("/res.dt» нельзя записать: ") + noRight;
    QTest::newRow("relative to where the program starts")
            << QStringLiteral("shared") << true << none << none << none;
    QTest::newRow("missing") << QStringLiteral("missing") << true << none
                             << QStringLiteral("не найдена: возможно, общая папка класса не подключена")
                             << QStringLiteral("не найдена");
    QTest::newRow("a file") << QStringLiteral("file") << true << none << QStringLiteral("не папка")
                            << QStringLiteral("не папка");
    QTest::newRow("folder not writable, no file yet")
            << QStringLiteral("locked") << true << folder << cannotCreate << none;
    // With res.dt already present the folder's own write right does not matter, so the pupil's
    // program accepts what it refuses in the row above.
    QTest::newRow("folder not writable, file writable")
            << QStringLiteral("lockedWithFile") << true << folder << none << none;
    QTest::newRow("file not writable") << QStringLiteral("readOnlyFile") << true << file << cannotAppend << none;
    QTest::newRow("without --dir") << QStringLiteral("shared") << false << none << none << none;
    QTest::newRow("without --dir, folder not writable")
            << QStringLiteral("locked") << false << folder << cannotCreate << none;
    QTest::newRow("without --dir, file not writable")
            << QStringLiteral("readOnlyFile") << false << file << cannotAppend << none;
}

// The pupil's program refuses, at its start, a folder where the record could
// not be kept, and tells the pupil what to do; the results program, which
// only reads, takes it.
void TestCommandLine::folder()
{
    QFETCH(QString, folder);
    QFETCH(bool, viaDir);
    QFETCH(QString, refused);
    QFETCH(QString, pupil);
    QFETCH(QString, teacher);

    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString absolute = QDir(home).absoluteFilePath(folder);
    // With --dir the probe starts in "home" and gets the relative name, such as "shared"; without
    // it the probe starts in the folder itself and gets no option.
    const QString start = viaDir ? home : absolute;
    for (const bool write : {true, false}) {
        QProcess probe;
        probe.setWorkingDirectory(start);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variables go into the probe's environment only, so this process keeps its rights.
        // cleanPath turns "home/locked/." into "home/locked", while "res.dt" gives the path of the
        // file inside the folder.
        if (!refused.isEmpty()) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTSHIM_PATH));
            environment.insert(QStringLiteral("FAULT_NO_WRITE"), QDir::cleanPath(absolute + u'/' + refused));
        }
        probe.setProcessEnvironment(environment);
        // The first argument selects the probe's mode and is dropped there; the second is the
        // program name that apply receives. "write" also means that no files are taken, "read"
        // that they are.
        QStringList arguments{write ? QStringLiteral("write") : QStringLiteral("read"),
                              write ? QStringLiteral("infotest") : QStringLiteral("infotest-results")};
        if (viaDir)
            arguments << QStringLiteral("--dir") << folder;
        probe.start(QStringLiteral(PROBE_PATH), arguments);
        QVERIFY(probe.waitForFinished(30000));
        // The probe returns 0 even when it reports a problem; 2 means it got too few arguments.
        QCOMPARE(probe.exitCode(), 0);
        const QStringList said = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
        // Two printed lines, each ended by a newline, split into three parts, the last one empty.
        // A problem that ran over several lines would raise the count and fail here.
        QCOMPARE(said.size(), 3);
        const QString &problem = said.at(0);
        const QString &current = said.at(1);
        const QString &expected = write ? pupil : teacher;
        if (expected.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(current, absolute);
            continue;
        }
        // For "locked" the message must hold both "«…/home/locked" and "/res.dt» нельзя создать:
        // …", so it names the full path even though --dir was relative.
        QVERIFY2(problem.contains(expected) && problem.contains(QStringLiteral("«%1").arg(absolute)),
                 qPrintable(problem));
        // A refused folder must leave the process where it started. Without --dir that is the
        // target folder itself.
        QCOMPARE(current, start);
        if (write) {
            // What a pupil can do about it; a pupil cannot change a menu entry's --dir.
            QVERIFY2(problem.endsWith(QStringLiteral("Результат теста не сохранится. Сообщите учителю.")),
                     qPrintable(problem));
            QVERIFY2(!problem.contains(QStringLiteral("--dir")), qPrintable(problem));
        }
    }
}

// --minutes N, the pupil's program only: whole minutes within the range, else
// refused before anything else is done (the folder is not even tried).
void TestCommandLine::minutes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("minutes");     // 0: refused
    QTest::addColumn<QString>("problem"); // when refused

    // Builds the whole message expected for a refused value, quoting it exactly as typed, with its
    // sign or blank.
    const auto bad = [](const char *value) {
        return QStringLiteral("Неверное время теста «%1»: укажите в параметре --minutes целое число минут "
                              "от 10 до 90.").arg(QLatin1String(value));
    };
    const QString m = QStringLiteral("--minutes");
    QTest::newRow("none: ten") << QStringList() << 10 << QString();
    QTest::newRow("15") << QStringList{m, QStringLiteral("15")} << 15 << QString();
    QTest::newRow("=90") << QStringList{QStringLiteral("--minutes=90")} << 90 << QString();
    QTest::newRow("10") << QStringList{m, QStringLiteral("10")} << 10 << QString();
    // 10 and 90 are accepted above, so both ends belong to the range; 5 and 91 fall outside it.
    QTest::newRow("5") << QStringList{m, QStringLiteral("5")} << 0 << bad("5");
    QTest::newRow("91") << QStringList{m, QStringLiteral("91")} << 0 << bad("91");
    QTest::newRow("abc") << QStringList{m, QStringLiteral("abc")} << 0 << bad("abc");
    QTest::newRow("a fraction") << QStringList{m, QStringLiteral("15.5")} << 0 << bad("15.5");
    QTest::newRow("a sign") << QStringList{m, QStringLiteral("+15")} << 0 << bad("+15");
    QTest::newRow("a blank") << QStringList{m, QStringLiteral(" 15")} << 0 << bad(" 15");
    // An empty value after "=" is refused as a bad number, unlike the last row, where the option
    // has no value at all.
    QTest::newRow("empty") << QStringList{QStringLiteral("--minutes=")} << 0 << bad("");
    // 4294967311 is 2^32 + 15: cut to 32 bits it would become 15 and pass as valid.
    QTest::newRow("beyond an int") << QStringList{m, QStringLiteral("4294967311")} << 0 << bad("4294967311");
    QTest::newRow("bad, with a folder") << QStringList{QStringLiteral("--dir"), m_dir.path(), m, QStringLiteral("5")}
                                        << 0 << bad("5");
    QTest::newRow("no value") << QStringList{m} << 0 << QStringLiteral("minutes");
}

void TestCommandLine::minutes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, minutes);
    QFETCH(QString, problem);

    // Lowest, highest and default minutes; the row without arguments must yield the last of them.
    const CommandLine::MinutesRange range{10, 90, 10};
    const QString before = QDir::currentPath();
    const CommandLine line = CommandLine::apply(QStringList{QStringLiteral("infotest")} + arguments,
                                                ResultsFolder::Access::Read, false, &range);
    QCOMPARE(QDir::currentPath(), before);
    // 0 can mark a refusal because it lies below the range.
    if (minutes > 0) {
        QVERIFY2(line.problem.isEmpty(), qPrintable(line.problem));
        QCOMPARE(line.minutes, minutes);
    } else {
        QVERIFY2(line.problem.contains(problem), qPrintable(line.problem));
    }

    // The results program takes no such option.
    if (!arguments.isEmpty()) {
        // No range is passed here, so --minutes must be a problem for each row that has arguments,
        // including those with a valid number.
        const CommandLine teacher = CommandLine::apply(QStringList{QStringLiteral("infotest-results")} + arguments,
                                                       ResultsFolder::Access::Read, true);
        QVERIFY(!teacher.problem.isEmpty());
        return;
    }
    // Reached only by the row without arguments, so the help is checked once. Its text must carry
    // the numbers of the range passed in.
    const CommandLine help = CommandLine::apply({QStringLiteral("infotest"), QStringLiteral("--help")},
                                                ResultsFolder::Access::Read, false, &range);
    for (const QString &part : {QStringLiteral("--minutes <минуты>"), QStringLiteral("целое число от 10 до 90"),
                                QStringLiteral("(без параметра — 10).")})
        QVERIFY2(help.helpText.contains(part), qPrintable(help.helpText));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
