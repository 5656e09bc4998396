#include "FileProblem.h"
#include "MountLocks.h"
#include "ResultsLog.h"

#include "../share/RootOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Faults that only a process of its own can meet: a file-size limit set
// with ulimit, a file system without locks, a flush that fails, a mount
// whose locks stay on this computer, another computer writing meanwhile, a
// file that may be written but not read. The
// appender stands in for the program (ResultsLog as the program uses it);
// the fault shim brings on the faults.
class TestResultsLogFaults : public QObject {
    Q_OBJECT

    struct Finished {
        bool crashed = false;
        int exitCode = -1;
        QString warning;
    };

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray fileBytes(const QString &name = ResultsLog::fileName()) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path(ResultsLog::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The appender with `arguments`, the shim's `faults` and, when `blocks`
    // is not negative, "ulimit -f blocks" (512-byte blocks).
    Finished runAppender(const QStringList &arguments, const QStringList &faults, int blocks = -1) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!faults.isEmpty())
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTSHIM_PATH));
        for (const QString &fault : faults)
            environment.insert(fault.section(u'=', 0, 0), fault.section(u'=', 1));
        process.setProcessEnvironment(environment);
        if (blocks >= 0)
            process.start(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"),
                                      QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(blocks),
                                      QStringLiteral(APPENDER_PATH)}
                                  + arguments);
        else
            process.start(QStringLiteral(APPENDER_PATH), arguments);
        Finished finished;
        if (!process.waitForFinished(30000))
            return finished;
        finished.crashed = process.exitStatus() == QProcess::CrashExit;
        finished.exitCode = process.exitCode();
        finished.warning = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return finished;
    }
    // One finished test, by the appender.
    Finished appendOnce(const QString &name, const QStringList &faults, int blocks = -1) const
    {
        return runAppender({QStringLiteral("once"), name}, faults, blocks);
    }
    // The teacher's clear, by the appender.
    Finished clearOnce(const QStringList &faults) const
    {
        return runAppender({QStringLiteral("clear"), QStringLiteral("-")}, faults);
    }

    // The folder as the program names it (links resolved, as getcwd gives it).
    QString realFolder() const { return QFileInfo(m_dir->path()).canonicalFilePath(); }
    QString realPath(const QString &name) const { return realFolder() + u'/' + name; }

    // This process's mountinfo and one more line: `mountPoint`, of the
    // device that holds the test's folder, mounted over sshfs. A file for
    // FAULT_MOUNTINFO.
    QString sshfsMountInfo(const QString &mountPoint) const
    {
        QFile own(QStringLiteral("/proc/self/mountinfo"));
        if (!own.open(QIODevice::ReadOnly))
            return {};
        QByteArray info = own.readAll();
        struct stat folder {};
        if (::stat(QFile::encodeName(m_dir->path()).constData(), &folder) != 0)
            return {};
        info += QStringLiteral("9999 1 %1:%2 / %3 rw,nosuid,nodev,relatime - fuse.sshfs 127.0.0.1:/class "
                               "rw,user_id=0,group_id=0\n")
                        .arg(major(folder.st_dev))
                        .arg(minor(folder.st_dev))
                        .arg(QString(mountPoint).replace(u' ', QStringLiteral("\\040")))
                        .toUtf8();
        const QString fake = path(QStringLiteral("mountinfo"));
        QFile file(fake);
        if (!file.open(QIODevice::WriteOnly) || file.write(info) != info.size())
            return {};
        return fake;
    }

    QString expectedWarning(int error) const
    {
        return QStringLiteral("Не удалось записать результат в файл \"%1\": %2.")
                .arg(path(ResultsLog::fileName()), FileProblem::systemReason(error));
    }

    // One round of fullDiskWithoutLocks: `processes` copies append until
    // the disk is full.
    void fillByCopies(const QString &disk, int processes, int records)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTSHIM_PATH));
        environment.insert(QStringLiteral("FAULT_NOLOCKS"), QStringLiteral("1"));
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int p = 0; p < processes; ++p) {
            auto process = std::make_unique<QProcess>();
            process->setWorkingDirectory(disk);
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral(APPENDER_PATH), {QString::number(p), QString::number(records)});
            QVERIFY(process->waitForStarted());
            copies.push_back(std::move(process));
        }
        QFile go(disk + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        int full = 0;
        for (auto &process : copies) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 1);
            full += QString::fromUtf8(process->readAllStandardError()).contains(FileProblem::systemReason(ENOSPC));
        }
        QVERIFY(full > 0);

        QFile file(disk + u'/' + ResultsLog::fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.count('\0'), 0);
        const QRegularExpression recordForm(QStringLiteral(
                "^[^\t]+\t[^\t]+\tпроцесс (\\d) запись (\\d+) ж{400}\tоценки: 5, 4\r$"));
        std::vector<int> next(processes, 0);
        int found = 0;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QRegularExpressionMatch match = recordForm.match(QString::fromUtf8(line));
            QVERIFY2(match.hasMatch(), line.left(120).constData());
            // Each copy's records in order, none missing before its failure.
            const int process = match.captured(1).toInt();
            QCOMPARE(match.captured(2).toInt(), next[process]);
            ++next[process];
            ++found;
        }
        QVERIFY(found > 0);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void fileSizeLimit_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("room");
        QTest::newRow("room for part of the record") << QStringList() << 24;
        QTest::newRow("no room at all") << QStringList() << 0;
        // Without locks the cut record is taken back too: nothing else was
        // written after it.
        QTest::newRow("no locks, room for part") << QStringList{QStringLiteral("FAULT_NOLOCKS=1")} << 24;
    }
    // A file-size limit (ulimit -f, a quota) is reached at the finish: the
    // program lives on, warns with the system's reason, and the cut record
    // is taken back: cut off under the lock; without one written over with
    // blanks, a blank line (no lock can keep another copy from writing after
    // it, so a cut could take that copy's record too).
    void fileSizeLimit()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, room);
        const QByteArray blankLine = faults.isEmpty() || room == 0 ? QByteArray()
                                                                   : QByteArray(room - 1, ' ') + '\n';
        constexpr int Blocks = 2;
        const QByteArray first = QStringLiteral("07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n").toUtf8();
        QByteArray before = first;
        before += QByteArray(Blocks * 512 - room - first.size() - 2, 'x') + "\r\n";
        writeFile(before);

        const Finished finished = appendOnce(QStringLiteral("Петров Пётр, 7б"), faults, Blocks);
        QVERIFY2(!finished.crashed, "killed by the file-size limit");
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.warning, expectedWarning(EFBIG));
        QCOMPARE(fileBytes(), before + blankLine);
    }

    // No locks, and another copy of the program wrote after the record that
    // then failed: the file is left as it is, the other record whole.
    void noLocksAndAnotherWriter()
    {
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        writeFile(before);
        const QByteArray other = "07.03.2024\t10:01:03\tДругой\tоценки: 3, 3\r\n";
        const Finished finished = appendOnce(QStringLiteral("Петров"),
                                             {QStringLiteral("FAULT_NOLOCKS=1"), QStringLiteral("FAULT_SYNC_FAILS=1"),
                                              QStringLiteral("FAULT_SYNC_INTRUDE=") + QString::fromUtf8(other)});
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.warning, expectedWarning(EIO));
        const QByteArray after = fileBytes();
        QVERIFY(after.startsWith(before));
        QVERIFY(after.endsWith(QByteArray("\tПетров\tоценки: 5, 4\r\n") + other));
    }

    // A record shown as saved is on the disk: flushed before the lock is
    // released, and before success is reported.
    void flushedBeforeUnlock()
    {
        const QString trace = path(QStringLiteral("trace"));
        const Finished finished = appendOnce(QStringLiteral("Петров"), {QStringLiteral("FAULT_TRACE=") + trace});
        QCOMPARE(finished.exitCode, 0);
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("lock\nwrite\nsync\nunlock\n"));
        QVERIFY(fileBytes().endsWith("\tПетров\tоценки: 5, 4\r\n"));
    }

    // A flush that fails is a failed append: the warning, and the record
    // taken back so that what the file holds agrees with what was reported.
    void failedFlushIsAFailedAppend()
    {
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        writeFile(before);
        const Finished finished = appendOnce(QStringLiteral("Петров"), {QStringLiteral("FAULT_SYNC_FAILS=1")});
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.warning, expectedWarning(EIO));
        QCOMPARE(fileBytes(), before);
    }

    void clearRefusedWhereLocksStayLocal_data()
    {
        QTest::addColumn<QString>("mountPoint"); // empty: the test's folder
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("the folder on an sshfs mount") << QString() << true;
        QTest::newRow("no file yet: none is made") << QString() << false;
        // The folder's own mount shares locks, but its disk is mounted
        // elsewhere too without: the open file's device tells.
        QTest::newRow("its disk mounted elsewhere over sshfs") << QStringLiteral("/media/class share") << true;
    }
    // The folder lies where a lock taken here does not keep another computer
    // out; that computer appends between the copy and the cut. Clear
    // refuses, says to clear on the computer that holds the folder, and
    // changes nothing.
    void clearRefusedWhereLocksStayLocal()
    {
        QFETCH(QString, mountPoint);
        QFETCH(bool, fileExists);
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        if (fileExists)
            writeFile(before);
        const QString info = sshfsMountInfo(mountPoint.isEmpty() ? realFolder() : mountPoint);
        QVERIFY(!info.isEmpty());
        const Finished finished =
                clearOnce({QStringLiteral("FAULT_MOUNTINFO=") + info,
                           QStringLiteral("FAULT_CUT_INTRUDE=07.03.2024\t10:01:03\tДругой\tоценки: 3, 3\r\n")});
        QCOMPARE(finished.exitCode, 1);
        MountLocks::Mount mount;
        mount.mountPoint = mountPoint.isEmpty() ? realFolder() : mountPoint;
        mount.fsType = QStringLiteral("fuse.sshfs");
        QCOMPARE(finished.warning, MountLocks::clearRefusal(realPath(ResultsLog::fileName()), mount));
        QCOMPARE(fileBytes(), fileExists ? before : QByteArray("<no file>"));
        QVERIFY(!QFileInfo::exists(path(ResultsLog::backupName())));
    }

    // Where no lock can be taken at all, no other copy can be kept out
    // while the file is cut: Clear refuses, and the file is as it was.
    void clearRefusedWithoutLocks()
    {
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        writeFile(before);
        const Finished finished = clearOnce({QStringLiteral("FAULT_NOLOCKS=1")});
        QCOMPARE(finished.exitCode, 1);
        QVERIFY2(finished.warning.startsWith(QStringLiteral("Файл результатов \"%1\" не очищен, в нём ничего не изменено")
                                                     .arg(realPath(ResultsLog::fileName()))),
                 qPrintable(finished.warning));
        QVERIFY2(finished.warning.endsWith(QStringLiteral("Очистите результаты на компьютере, на котором хранится эта папка.")),
                 qPrintable(finished.warning));
        QCOMPARE(fileBytes(), before);
        QVERIFY(!QFileInfo::exists(path(ResultsLog::backupName())));
    }

    // A record that arrives (from a program that takes no lock) while Clear
    // copies is copied too: the copy reads on to the end, not to the size
    // the file had when it began.
    void clearCopiesWhatArrivesMeanwhile()
    {
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        const QByteArray other = "07.03.2024\t10:01:03\tДругой\tоценки: 3, 3\r\n";
        writeFile(before);
        const Finished finished = clearOnce({QStringLiteral("FAULT_COPY_INTRUDE=") + QString::fromUtf8(other)});
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(fileBytes(ResultsLog::backupName()), before + other);
        QCOMPARE(fileBytes(), QByteArray());
    }

    void writeOnlyFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("added");
        const QByteArray whole = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        QTest::newRow("last line cut") << whole.left(25) << QByteArray("\r\n");
        // Its end unseen, a file that ends well gets a blank line.
        QTest::newRow("ends in a line end") << whole << QByteArray("\r\n");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    // A file that pupils may write but not read (a class's drop box, mode
    // 0622): the record still stands on a line of its own.
    void writeOnlyFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        writeFile(before);
        const Finished finished = appendOnce(QStringLiteral("Петров"), {QStringLiteral("FAULT_WRITE_ONLY=res.dt")});
        QCOMPARE(finished.exitCode, 0);
        const QByteArray after = fileBytes();
        QVERIFY2(after.startsWith(before + added), after.constData());
        const QByteArray record = after.sliced(before.size() + added.size());
        QVERIFY2(record.endsWith("\tПетров\tоценки: 5, 4\r\n") && record.count('\n') == 1, after.constData());
    }

    // Two computers create the file at once over sshfs, and one's create
    // fails with "no such file": tried once more, the record is kept.
    void createRetriedOnce()
    {
        const Finished finished = appendOnce(QStringLiteral("Петров"), {QStringLiteral("FAULT_ENOENT_ONCE=res.dt")});
        QCOMPARE(finished.warning, QString());
        QCOMPARE(finished.exitCode, 0);
        QVERIFY(fileBytes().endsWith("\tПетров\tоценки: 5, 4\r\n"));
    }

    // A shared folder without locks on a disk that fills up while four
    // copies of the program append at once: records that fail leave no
    // piece and no NUL byte; every line is a whole record or blank.
    void fullDiskWithoutLocks()
    {
        REQUIRE_ROOT();
        constexpr int Processes = 4;
        constexpr int Records = 200; // far more than the disk holds
        constexpr int Rounds = 8;
        const QString disk = path(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        QCOMPARE(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=128k,mode=0777"), 0);
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });

        // The disk fills once a round, and a record is torn only where it
        // fills: a few rounds.
        for (int round = 0; round < Rounds; ++round) {
            QFile::remove(disk + u'/' + ResultsLog::fileName());
            QFile::remove(disk + QStringLiteral("/go"));
            fillByCopies(disk, Processes, Records);
            if (QTest::currentTestFailed())
                return;
        }
    }

};

QTEST_GUILESS_MAIN(TestResultsLogFaults)
#include "tst_resultslog_faults.moc"
