#include "FileProblem.h"
#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

// Faults that only a process of its own can meet: a file-size limit set
// with ulimit, a file system without locks, a flush that fails. The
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

    // One finished test, by the appender, with the shim's `faults` and, when
    // `blocks` is not negative, "ulimit -f blocks" (512-byte blocks).
    Finished appendOnce(const QString &name, const QStringList &faults, int blocks = -1) const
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
                          {QStringLiteral("-c"), QStringLiteral("ulimit -f %1 && exec \"$0\" once \"$1\"").arg(blocks),
                           QStringLiteral(APPENDER_PATH), name});
        else
            process.start(QStringLiteral(APPENDER_PATH), {QStringLiteral("once"), name});
        Finished finished;
        if (!process.waitForFinished(30000))
            return finished;
        finished.crashed = process.exitStatus() == QProcess::CrashExit;
        finished.exitCode = process.exitCode();
        finished.warning = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return finished;
    }

    QString expectedWarning(int error) const
    {
        return QStringLiteral("Не удалось записать результат в файл \"%1\": %2.")
                .arg(path(ResultsLog::fileName()), FileProblem::systemReason(error));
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
    // is taken back.
    void fileSizeLimit()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, room);
        constexpr int Blocks = 2;
        const QByteArray first = QStringLiteral("07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n").toUtf8();
        QByteArray before = first;
        before += QByteArray(Blocks * 512 - room - first.size() - 2, 'x') + "\r\n";
        writeFile(before);

        const Finished finished = appendOnce(QStringLiteral("Петров Пётр, 7б"), faults, Blocks);
        QVERIFY2(!finished.crashed, "killed by the file-size limit");
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.warning, expectedWarning(EFBIG));
        QCOMPARE(fileBytes(), before);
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
};

QTEST_GUILESS_MAIN(TestResultsLogFaults)
#include "tst_resultslog_faults.moc"
