#include "ResultsLog.h"

#include "../share/RootOnly.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Links at the results file's place in a class's shared folder: a pupil's
// link must not turn the teacher's operations against the teacher's own
// files; the teacher's own link to the share keeps working.
class TestResultsLogLinks : public QObject {
    Q_OBJECT

    // An account that is neither the user nor the owner of the folder.
    static constexpr uid_t Pupil = 12345;
    static inline const QByteArray Private = "личные заметки учителя\n";
    static inline const QByteArray Records = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";

    std::unique_ptr<QTemporaryDir> m_share; // the class's folder, the current directory
    std::unique_ptr<QTemporaryDir> m_home;  // the teacher's own files
    QString m_previousDir;

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static ResultsLog::Outcome run(const QString &operation)
    {
        const ResultsLog log;
        if (operation == u"append")
            return log.append(QStringLiteral("Петров"), QStringLiteral("оценки: 4, 4"), QDateTime::currentDateTime());
        if (operation == u"read") {
            QString text;
            return log.readAll(&text);
        }
        return log.clear();
    }

private Q_SLOTS:
    void init()
    {
        m_previousDir = QDir::currentPath();
        m_share = std::make_unique<QTemporaryDir>();
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_share->isValid() && m_home->isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_share->path()).constData(), 01777), 0);
        QVERIFY(QDir::setCurrent(m_share->path()));
    }
    void cleanup()
    {
        QDir::setCurrent(m_previousDir);
        m_share.reset();
        m_home.reset();
    }

    void pupilsLink_data()
    {
        QTest::addColumn<QString>("link"); // the name the pupil planted
        QTest::addColumn<QString>("operation");
        QTest::newRow("res.dt, clear") << QStringLiteral("res.dt") << QStringLiteral("clear");
        QTest::newRow("res.dt, append") << QStringLiteral("res.dt") << QStringLiteral("append");
        QTest::newRow("res.dt, read") << QStringLiteral("res.dt") << QStringLiteral("read");
        QTest::newRow("res.dt.bak, clear") << QStringLiteral("res.dt.bak") << QStringLiteral("clear");
    }
    // A pupil's link to the teacher's private file, where the teacher's
    // program opens the results file or its backup (the kernel's protection
    // of links may be off): refused with the reason, the private file and
    // the results as they were, nothing copied where all can read it.
    void pupilsLink()
    {
        REQUIRE_ROOT();
        QFETCH(QString, link);
        QFETCH(QString, operation);
        const QString notes = m_home->filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(notes, Private));
        QCOMPARE(::chmod(QFile::encodeName(notes).constData(), 0600), 0);
        const bool backupLink = link == ResultsLog::backupName();
        if (backupLink)
            QVERIFY(writeFile(ResultsLog::fileName(), Records));
        QVERIFY(QFile::link(notes, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), Pupil, Pupil), 0);

        const ResultsLog::Outcome outcome = run(operation);
        QVERIFY(!outcome);
        QVERIFY2(outcome.message.contains(QStringLiteral("которую создал другой пользователь")),
                 qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(ResultsLog::pathOf(link)), qPrintable(outcome.message));
        QCOMPARE(fileBytes(notes), Private);
        if (backupLink)
            QCOMPARE(fileBytes(ResultsLog::fileName()), Records);
        else
            QVERIFY(!QFileInfo::exists(ResultsLog::backupName()));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // The teacher's own link from the home folder to the class's file: every
    // operation goes through to the share's file.
    void ownLinkToTheShare()
    {
        const QString shared = m_share->filePath(ResultsLog::fileName());
        QVERIFY(writeFile(shared, Records));
        QVERIFY(QDir::setCurrent(m_home->path()));
        QVERIFY(QFile::link(shared, ResultsLog::fileName()));

        QVERIFY(run(QStringLiteral("append")).ok);
        QVERIFY(fileBytes(shared).startsWith(Records));
        QVERIFY(fileBytes(shared).endsWith("\tПетров\tоценки: 4, 4\r\n"));
        QString text;
        QVERIFY(ResultsLog().readAll(&text).ok);
        QCOMPARE(text.toUtf8(), fileBytes(shared));
        const QByteArray before = fileBytes(shared);
        QVERIFY(run(QStringLiteral("clear")).ok);
        QCOMPARE(fileBytes(shared), QByteArray());
        QCOMPARE(fileBytes(ResultsLog::backupName()), before);
        QVERIFY(QFileInfo(ResultsLog::fileName()).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestResultsLogLinks)
#include "tst_resultslog_links.moc"
