#include "FileProblem.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <QElapsedTimer>

#include <chrono>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes past `bytes` fail while it lives, for root too, as on a full disk.
// ResultsLog has SIGXFSZ ignored, so the write fails instead of killing the
// test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
};

} // namespace

class TestResultsLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void record_data();
    void record();
    void recordTimeHasNoZoneInAnyLocale();

    void appendsAddLinesInOrder();
    void clear_data();
    void clear();
    void missingFileReadsEmpty();
    void followsCurrentDirectory();

    void oldWindows1251FileGetsNewRecords();

    void notARegularFile_data();
    void notARegularFile();
    void lockHeldByAnother_data();
    void lockHeldByAnother();
    void tooLargeToRead();
    void fileWithoutLineEnd_data();
    void fileWithoutLineEnd();
    void clearKeepsABackup_data();
    void clearKeepsABackup();
    void newBackupIsWritableAsTheFile_data();
    void newBackupIsWritableAsTheFile();
    void clearWithoutBackupCutsNothing_data();
    void clearWithoutBackupCutsNothing();
    void failedAppendLosesNothing_data();
    void failedAppendLosesNothing();
    void reasonsInRussian();

private:
    static QByteArray fileBytes(const QString &path = ResultsLog::fileName());
    static void writeFile(const QByteArray &bytes);
    static ResultsLog::Outcome run(const ResultsLog &log, const QString &operation, QString *text);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// Every test runs in a fresh, empty current directory.
void TestResultsLog::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestResultsLog::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

QByteArray TestResultsLog::fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return file.readAll();
}

void TestResultsLog::writeFile(const QByteArray &bytes)
{
    QFile file(ResultsLog::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestResultsLog::record_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("finished");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QString>("expected");

    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QDate day(2024, 3, 7);
    const QDateTime afternoon(day, QTime(14, 5, 9));
    const QString grades = QStringLiteral("оценки: 5, 4");

    QTest::newRow("name with comma and class")
            << ru << afternoon << QStringLiteral("Иванов Сергей, 7б") << grades
            << QStringLiteral("07.03.2024\t14:05:09\tИванов Сергей, 7б\tоценки: 5, 4\r\n");
    QTest::newRow("C locale")
            << QLocale::c() << afternoon << QStringLiteral("Иванов Сергей, 7б") << grades
            << QStringLiteral("7 Mar 2024\t14:05:09\tИванов Сергей, 7б\tоценки: 5, 4\r\n");
    QTest::newRow("AM/PM kept, zone dropped")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QDateTime(day, QTime(9, 5, 9))
            << QStringLiteral("Smith John, 7b") << QStringLiteral("оценки: 2, 3")
            << QStringLiteral("3/7/24\t9:05:09 AM\tSmith John, 7b\tоценки: 2, 3\r\n");
    QTest::newRow("time of a zoned clock")
            << ru << QDateTime(day, QTime(14, 5, 9), QTimeZone(3 * 3600))
            << QStringLiteral("Петров") << grades
            << QStringLiteral("07.03.2024\t14:05:09\tПетров\tоценки: 5, 4\r\n");
    QTest::newRow("midnight keeps its seconds")
            << ru << QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0))
            << QStringLiteral("Петров") << grades
            << QStringLiteral("31.12.2023\t00:00:00\tПетров\tоценки: 5, 4\r\n");
    QTest::newRow("blanks as typed")
            << ru << afternoon << QStringLiteral("  Сидорова  Аня , 9в ") << grades
            << QStringLiteral("07.03.2024\t14:05:09\t  Сидорова  Аня , 9в \tоценки: 5, 4\r\n");
    QTest::newRow("line breaks and tabs in the name")
            << ru << afternoon << QStringLiteral("Петров\r\nПётр\t8а\n\u2028") << grades
            << QStringLiteral("07.03.2024\t14:05:09\tПетров  Пётр 8а  \tоценки: 5, 4\r\n");
    // A name cannot fake grades in the viewer, nor send a terminal escape
    // sequences: every control becomes a blank.
    QTest::newRow("controls of the writing direction in the name")
            << ru << afternoon << QStringLiteral("Петров\u202E5 ,5 :икнецо\u202C\u2067\u2069\u200E\u200F\u061C\u202A\u202B\u202D\u2066\u2068")
            << grades << QStringLiteral("07.03.2024\t14:05:09\tПетров 5 ,5 :икнецо           \tоценки: 5, 4\r\n");
    QTest::newRow("C0 and C1 controls in the name")
            << ru << afternoon << QStringLiteral("\x1B[31mПетров\x07\x7F\u0085\u009B2J") + QChar(0)
            << grades << QStringLiteral("07.03.2024\t14:05:09\t [31mПетров    2J \tоценки: 5, 4\r\n");
    QTest::newRow("marks that are not controls stay")
            << ru << afternoon << QStringLiteral("Ёлкин\u00A0Пётр\u0301, 7б \U0001F600")
            << grades << QStringLiteral("07.03.2024\t14:05:09\tЁлкин\u00A0Пётр\u0301, 7б \U0001F600\tоценки: 5, 4\r\n");
}

void TestResultsLog::record()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, finished);
    QFETCH(QString, name);
    QFETCH(QString, grades);
    QFETCH(QString, expected);

    const QByteArray bytes = ResultsRecord::format(finished, name, grades, locale);
    QCOMPARE(QString::fromUtf8(bytes), expected);
    QCOMPARE(bytes, expected.toUtf8());
    // One line of four fields, UTF-8 without a byte-order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count('\t'), 3);
    QCOMPARE(bytes.count('\n'), 1);
    QCOMPARE(bytes.count('\r'), 1);
    QVERIFY(bytes.endsWith("\r\n"));
}

// Locales put the zone in many places: "HH:mm:ss t", "t HH:mm:ss",
// "H:mm:ss (t)", "h:mm:ss AP, t", ... None of it may reach the record.
void TestResultsLog::recordTimeHasNoZoneInAnyLocale()
{
    const QDateTime finished = QDateTime::currentDateTime();
    const QString zone = finished.timeZoneAbbreviation();
    QVERIFY(!zone.isEmpty());
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                  QLocale::AnyTerritory);
    QVERIFY(locales.size() > 100);
    for (const QLocale &locale : locales) {
        const QString line = QString::fromUtf8(
                ResultsRecord::format(finished, QStringLiteral("Петров"), QStringLiteral("оценки: 5, 4"), locale));
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4);
        const QString time = fields.at(1);
        const QByteArray where = (locale.name() + u' ' + time).toUtf8();
        QVERIFY2(!time.isEmpty() && time == time.trimmed(), where.constData());
        QVERIFY2(!time.contains(zone), where.constData());
        QVERIFY2(!time.contains(QStringLiteral("()")) && !time.contains(QStringLiteral("[]")),
                 where.constData());
        QVERIFY2(!time.endsWith(u','), where.constData());
    }
}

void TestResultsLog::appendsAddLinesInOrder()
{
    const ResultsLog log;
    const QDateTime first(QDate(2024, 3, 7), QTime(10, 1, 2));
    const QDateTime second(QDate(2024, 3, 7), QTime(10, 15, 30));
    QVERIFY(log.append(QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 5, 4"), first).ok);
    QVERIFY(log.append(QStringLiteral("Петрова Анна, 7б"), QStringLiteral("оценки: 3, 2"), second).ok);

    const QByteArray expected =
            ResultsRecord::format(first, QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 5, 4"))
            + ResultsRecord::format(second, QStringLiteral("Петрова Анна, 7б"), QStringLiteral("оценки: 3, 2"));
    QCOMPARE(fileBytes(), expected);

    QString text;
    QVERIFY(log.readAll(&text).ok);
    QCOMPARE(text, QString::fromUtf8(expected));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains(QStringLiteral("Иванов Сергей, 7б\tоценки: 5, 4")));
    QVERIFY(lines.at(1).contains(QStringLiteral("Петрова Анна, 7б\tоценки: 3, 2")));
    QVERIFY(lines.at(2).isEmpty());
}

void TestResultsLog::clear_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file is emptied") << true;
    QTest::newRow("missing file is created") << false;
}

void TestResultsLog::clear()
{
    QFETCH(bool, exists);
    const ResultsLog log;
    if (exists)
        QVERIFY(log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"),
                           QDateTime::currentDateTime()).ok);

    QVERIFY(log.clear().ok);
    const QFileInfo info(ResultsLog::fileName());
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), 0);
    QString text = QStringLiteral("stale");
    QVERIFY(log.readAll(&text).ok);
    QCOMPARE(text, QString());

    // The file takes records again afterwards.
    QVERIFY(log.append(QStringLiteral("Петров"), QStringLiteral("оценки: 4, 4"),
                       QDateTime::currentDateTime()).ok);
    QVERIFY(log.readAll(&text).ok);
    QCOMPARE(text.count(QStringLiteral("\r\n")), 1);
}

void TestResultsLog::missingFileReadsEmpty()
{
    QString text = QStringLiteral("stale");
    const ResultsLog::Outcome outcome = ResultsLog().readAll(&text);
    QVERIFY(outcome.ok);
    QVERIFY(outcome.message.isEmpty());
    QCOMPARE(text, QString());
    // Reading creates nothing.
    QVERIFY(!QFileInfo::exists(ResultsLog::fileName()));
}

void TestResultsLog::followsCurrentDirectory()
{
    const ResultsLog log; // one object for all: it keeps no path
    const QString first = QDir::currentPath();
    QVERIFY(log.append(QStringLiteral("Первый"), QStringLiteral("оценки: 5, 5"),
                       QDateTime::currentDateTime()).ok);

    QTemporaryDir other;
    QVERIFY(other.isValid());
    QVERIFY(QDir::setCurrent(other.path()));
    QVERIFY(log.append(QStringLiteral("Второй"), QStringLiteral("оценки: 4, 4"),
                       QDateTime::currentDateTime()).ok);

    const QString firstText = QString::fromUtf8(fileBytes(first + u'/' + ResultsLog::fileName()));
    QCOMPARE(firstText.count(QStringLiteral("\r\n")), 1);
    QVERIFY(firstText.contains(QStringLiteral("Первый")));
    QString text;
    QVERIFY(log.readAll(&text).ok);
    QCOMPARE(text.count(QStringLiteral("\r\n")), 1);
    QVERIFY(text.contains(QStringLiteral("Второй")));

    // Clearing here leaves the other directory's file alone.
    QVERIFY(log.clear().ok);
    QCOMPARE(QFileInfo(ResultsLog::fileName()).size(), 0);
    QCOMPARE(QString::fromUtf8(fileBytes(first + u'/' + ResultsLog::fileName())), firstText);
    QVERIFY(QDir::setCurrent(first));
}

// A file written in Windows-1251 by an older copy of the program, with new
// records appended in UTF-8: the viewer reads every line right.
void TestResultsLog::oldWindows1251FileGetsNewRecords()
{
    writeFile("07.03.2024\t10:01:02\t\xC8\xE2\xE0\xED\xEE\xE2 \xD1\xE5\xF0\xE3\xE5\xE9, 7\xE1\t"
              "\xEE\xF6\xE5\xED\xEA\xE8: 5, 4\r\n");
    const ResultsLog log;
    const QDateTime finished(QDate(2024, 3, 8), QTime(11, 0, 0));
    QVERIFY(log.append(QStringLiteral("Ёжиков Фёдор, 7б"), QStringLiteral("оценки: 4, 3"), finished).ok);

    QString text;
    QVERIFY(log.readAll(&text).ok);
    QCOMPARE(text, QStringLiteral("07.03.2024\t10:01:02\tИванов Сергей, 7б\tоценки: 5, 4\r\n")
                           + QString::fromUtf8(ResultsRecord::format(
                                   finished, QStringLiteral("Ёжиков Фёдор, 7б"), QStringLiteral("оценки: 4, 3"))));
}

ResultsLog::Outcome TestResultsLog::run(const ResultsLog &log, const QString &operation, QString *text)
{
    if (operation == u"append")
        return log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime());
    if (operation == u"read")
        return log.readAll(text);
    return log.clear();
}

void TestResultsLog::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("what");
    const QString ops[] = {QStringLiteral("append"), QStringLiteral("read"), QStringLiteral("clear")};
    for (const QString &op : ops) {
        QTest::addRow("folder, %s", qPrintable(op)) << QStringLiteral("folder") << op << QStringLiteral("каталог");
        QTest::addRow("FIFO, %s", qPrintable(op))
                << QStringLiteral("fifo") << op << QStringLiteral("именованный канал (FIFO)");
        QTest::addRow("link to /dev/zero, %s", qPrintable(op))
                << QStringLiteral("zero") << op << QStringLiteral("ссылка на символьное устройство \"/dev/zero\"");
    }
}

// Something other than a regular file stands at "res.dt": every operation
// refuses it at once (a FIFO would block for ever, /dev/zero would read until
// memory runs out), says in Russian what is there and where, and harms nothing.
void TestResultsLog::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, operation);
    QFETCH(QString, what);
    const QByteArray name = QFile::encodeName(ResultsLog::fileName());
    const QString inside = ResultsLog::fileName() + QStringLiteral("/keep");
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        QFile keep(inside);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("kept");
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0666), 0);
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ResultsLog::fileName()));
    }

    QElapsedTimer took;
    took.start();
    QString text = QStringLiteral("stale");
    const ResultsLog::Outcome outcome = run(ResultsLog(), operation, &text);
    QVERIFY(took.elapsed() < 1000);

    QVERIFY(!outcome);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Не удалось ")), qPrintable(outcome.message));
    const QString quotedPath = u'"' + QDir::current().absoluteFilePath(QStringLiteral("res.dt")) + u'"';
    QVERIFY2(outcome.message.contains(quotedPath), qPrintable(outcome.message));
    QVERIFY2(outcome.message.endsWith(QStringLiteral(": там не обычный файл, а ") + what + u'.'),
             qPrintable(outcome.message));
    if (operation == u"read")
        QCOMPARE(text, QString());
    struct stat info {};
    QCOMPARE(::lstat(name.constData(), &info), 0);
    if (kind == u"folder")
        QCOMPARE(fileBytes(inside), QByteArray("kept"));
    else if (kind == u"fifo")
        QVERIFY(S_ISFIFO(info.st_mode));
    else
        QVERIFY(S_ISLNK(info.st_mode));
    QVERIFY(!QFileInfo::exists(ResultsLog::backupName()));
}

void TestResultsLog::lockHeldByAnother_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<short>("lockType");
    QTest::addColumn<bool>("busy");
    QTest::newRow("append, write lock") << QStringLiteral("append") << short(F_WRLCK) << true;
    QTest::newRow("read, write lock") << QStringLiteral("read") << short(F_WRLCK) << true;
    QTest::newRow("clear, write lock") << QStringLiteral("clear") << short(F_WRLCK) << true;
    QTest::newRow("append, read lock") << QStringLiteral("append") << short(F_RDLCK) << true;
    QTest::newRow("read, read lock") << QStringLiteral("read") << short(F_RDLCK) << false;
}

// Another program holds a lock on the file and never lets go: the operation
// waits its while, then gives up with a warning, and the file is as it was.
// Readers share the file.
void TestResultsLog::lockHeldByAnother()
{
    QFETCH(QString, operation);
    QFETCH(short, lockType);
    QFETCH(bool, busy);
    writeFile("07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n");
    const QByteArray before = fileBytes();

    // An open-file-description lock conflicts with the program's own locks,
    // also within one process.
    const int fd = ::open(QFile::encodeName(ResultsLog::fileName()).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    struct flock lock {};
    lock.l_type = lockType;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);

    const ResultsLog log(std::chrono::milliseconds(300));
    QElapsedTimer took;
    took.start();
    QString text;
    const ResultsLog::Outcome outcome = run(log, operation, &text);
    const qint64 waited = took.elapsed();
    ::close(fd);

    if (!busy) {
        QVERIFY(outcome.ok);
        QCOMPARE(text, QString::fromUtf8(before));
        return;
    }
    QVERIFY(!outcome);
    QVERIFY2(waited >= 250 && waited < 2000, qPrintable(QString::number(waited)));
    QVERIFY2(outcome.message.endsWith(QStringLiteral("\": файл занят другой программой.")),
             qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(ResultsLog::pathOf(ResultsLog::fileName())), qPrintable(outcome.message));
    QCOMPARE(fileBytes(), before);
    // Once the lock is gone the file takes the operation again.
    QVERIFY(run(log, operation, &text).ok);
}

// A file far too large to be a results file (here a sparse one) is not read
// into memory: a warning, and nothing shown.
void TestResultsLog::tooLargeToRead()
{
    QFile file(ResultsLog::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(ResultsLog::MaxReadBytes + 1));
    file.close();
    QString text = QStringLiteral("stale");
    const ResultsLog::Outcome outcome = ResultsLog().readAll(&text);
    QVERIFY(!outcome);
    QVERIFY2(outcome.message.endsWith(QStringLiteral(": файл больше 256 МБ, это не файл результатов.")),
             qPrintable(outcome.message));
    QCOMPARE(text, QString());
}

void TestResultsLog::fileWithoutLineEnd_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added");
    const QByteArray whole = QStringLiteral("07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n").toUtf8();
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("ends in CR LF") << whole << QByteArray();
    QTest::newRow("ends in LF") << whole.chopped(2) + '\n' << QByteArray();
    QTest::newRow("cut after CR") << whole.chopped(1) << QByteArray("\n");
    QTest::newRow("cut in a field") << whole.left(25) << QByteArray("\r\n");
    // "Иванов" cut inside its last letter: a lone lead byte.
    QTest::newRow("cut inside a character") << whole.left(whole.indexOf("\xD0\xB2") + 1) << QByteArray("\r\n");
}

// A file cut by a crash or a full disk, or edited by hand: the next record
// stands on a line of its own and reads back intact, in UTF-8.
void TestResultsLog::fileWithoutLineEnd()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    if (!before.isEmpty())
        writeFile(before);
    const QDateTime finished(QDate(2024, 3, 8), QTime(9, 15, 0));
    const QString name = QStringLiteral("Ёжикова Дарья, 7б");
    QVERIFY(ResultsLog().append(name, QStringLiteral("оценки: 4, 5"), finished).ok);
    const QByteArray record = ResultsRecord::format(finished, name, QStringLiteral("оценки: 4, 5"));
    QCOMPARE(fileBytes(), before + added + record);

    QString text;
    QVERIFY(ResultsLog().readAll(&text).ok);
    QVERIFY2(text.endsWith(u'\n' + QString::fromUtf8(record)) || text == QString::fromUtf8(record),
             qPrintable(text));
}

void TestResultsLog::clearKeepsABackup_data()
{
    QTest::addColumn<QByteArray>("backup"); // what the backup holds before; "-" for no file
    QTest::addColumn<QByteArray>("joint");  // what goes between it and the cleared records
    QTest::newRow("first clear") << QByteArray("-") << QByteArray();
    QTest::newRow("backup of an earlier clear") << QByteArray("01.03.2024\t08:00:00\tСтарый\tоценки: 3, 3\r\n")
                                                << QByteArray();
    QTest::newRow("backup without a line end") << QByteArray("01.03.2024\t08:00:00\tСта") << QByteArray("\r\n");
}

// Clear first appends the file's records to "res.dt.bak" beside it, then
// empties the file; the records are never lost to a stray double-click.
void TestResultsLog::clearKeepsABackup()
{
    QFETCH(QByteArray, backup);
    QFETCH(QByteArray, joint);
    if (backup != "-") {
        QFile file(ResultsLog::backupName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(backup);
    } else {
        backup.clear();
    }
    const ResultsLog log;
    QVERIFY(log.append(QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime()).ok);
    QVERIFY(log.append(QStringLiteral("Петрова Анна, 7б"), QStringLiteral("оценки: 3, 2"), QDateTime::currentDateTime()).ok);
    const QByteArray records = fileBytes();

    QVERIFY(log.clear().ok);
    QCOMPARE(fileBytes(), QByteArray());
    QCOMPARE(fileBytes(ResultsLog::backupName()), backup + joint + records);
    // An empty file adds nothing to the backup.
    QVERIFY(log.clear().ok);
    QCOMPARE(fileBytes(ResultsLog::backupName()), backup + joint + records);
}

void TestResultsLog::newBackupIsWritableAsTheFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("shared by the class") << 0666;
    QTest::newRow("one account's") << 0600;
}

// The backup a clear creates is open to the same accounts as the file: in a
// shared folder (res.dt made 0666 for all pupils) the next clear may come
// from another account and must still find the backup writable.
void TestResultsLog::newBackupIsWritableAsTheFile()
{
    QFETCH(int, mode);
    const mode_t umaskWas = ::umask(022);
    writeFile("01.03.2024\t08:00:00\tИванов\tоценки: 3, 3\r\n");
    QCOMPARE(::chmod(QFile::encodeName(ResultsLog::fileName()).constData(), mode_t(mode)), 0);
    const ResultsLog::Outcome outcome = ResultsLog().clear();
    ::umask(umaskWas);
    QVERIFY(outcome.ok);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(ResultsLog::backupName()).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), mode);
}

void TestResultsLog::clearWithoutBackupCutsNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("backup is a folder") << QStringLiteral("folder");
    QTest::newRow("no room for the backup") << QStringLiteral("full");
}

// When the backup cannot be written the file is not cut, the backup is as
// it was, and the warning says why, with both full paths.
void TestResultsLog::clearWithoutBackupCutsNothing()
{
    QFETCH(QString, fault);
    const ResultsLog log;
    QVERIFY(log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime()).ok);
    QVERIFY(log.append(QStringLiteral("Петров"), QStringLiteral("оценки: 4, 4"), QDateTime::currentDateTime()).ok);
    const QByteArray records = fileBytes();
    const QByteArray oldBackup = "01.03.2024\t08:00:00\tСтарый\tоценки: 3, 3\r\n";

    ResultsLog::Outcome outcome;
    if (fault == u"folder") {
        QVERIFY(QDir().mkdir(ResultsLog::backupName()));
        outcome = log.clear();
    } else {
        QFile file(ResultsLog::backupName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldBackup);
        file.close();
        FileSizeLimit limit(oldBackup.size() + records.size() / 2);
        outcome = log.clear();
    }

    QVERIFY(!outcome);
    QCOMPARE(fileBytes(), records);
    if (fault == u"full")
        QCOMPARE(fileBytes(ResultsLog::backupName()), oldBackup);
    const QString expectedStart = QStringLiteral("Файл результатов \"%1\" не очищен: не удалось сохранить его записи в файл \"%2\": ")
            .arg(ResultsLog::pathOf(ResultsLog::fileName()), ResultsLog::pathOf(ResultsLog::backupName()));
    QVERIFY2(outcome.message.startsWith(expectedStart), qPrintable(outcome.message));
    const QString why = fault == u"folder" ? QStringLiteral("там не обычный файл, а каталог")
                                           : FileProblem::systemReason(EFBIG);
    QVERIFY2(outcome.message.endsWith(why + u'.'), qPrintable(outcome.message));
}

void TestResultsLog::failedAppendLosesNothing_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("disk full") << 0;
    QTest::newRow("room for part of the record") << 10;
}

// The disk fills up: the records already in the file stay as they were, and
// no piece of the new one is left behind to run into the next record.
void TestResultsLog::failedAppendLosesNothing()
{
    QFETCH(int, room);
    const ResultsLog log;
    QVERIFY(log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime()).ok);
    const QByteArray before = fileBytes();

    ResultsLog::Outcome outcome;
    {
        FileSizeLimit limit(before.size() + room);
        outcome = log.append(QStringLiteral("Петров Пётр, 7б"), QStringLiteral("оценки: 3, 4"),
                             QDateTime::currentDateTime());
    }

    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(u'"' + ResultsLog::pathOf(ResultsLog::fileName()) + u'"'),
             qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(FileProblem::systemReason(EFBIG)),
             qPrintable(outcome.message));
    QCOMPARE(fileBytes(), before);
}

// A classroom computer may run in any language (a kiosk session runs in the
// C locale): the reasons a classroom meets are worded by the program itself.
void TestResultsLog::reasonsInRussian()
{
    const QRegularExpression cyrillic(QStringLiteral("^[а-яё —-]+$"));
    for (const int error : {EACCES, EROFS, ENOSPC, EDQUOT, EFBIG, EIO, ENOENT, ESTALE}) {
        const QString reason = FileProblem::systemReason(error);
        QVERIFY2(cyrillic.match(reason).hasMatch(), qPrintable(reason));
    }
    // Anything else as the system words it.
    QCOMPARE(FileProblem::systemReason(ENOEXEC), QString::fromLocal8Bit(std::strerror(ENOEXEC)));
}

QTEST_GUILESS_MAIN(TestResultsLog)
#include "tst_resultslog.moc"
