#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <cstring>
#include <memory>

#include <sys/resource.h>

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

    void decode_data();
    void decode();
    void oldWindows1251FileGetsNewRecords();

    void failures_data();
    void failures();
    void failedAppendLosesNothing_data();
    void failedAppendLosesNothing();

private:
    static QByteArray fileBytes(const QString &path = ResultsLog::fileName());
    static void writeFile(const QByteArray &bytes);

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
}

void TestResultsLog::record()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, finished);
    QFETCH(QString, name);
    QFETCH(QString, grades);
    QFETCH(QString, expected);

    const QByteArray bytes = ResultsLog::record(finished, name, grades, locale);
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
                ResultsLog::record(finished, QStringLiteral("Петров"), QStringLiteral("оценки: 5, 4"), locale));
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
            ResultsLog::record(first, QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 5, 4"))
            + ResultsLog::record(second, QStringLiteral("Петрова Анна, 7б"), QStringLiteral("оценки: 3, 2"));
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

void TestResultsLog::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8 with CR LF")
            << QStringLiteral("Иванов Сергей, 7б\tоценки: 5, 4\r\nЁлкин\r\n").toUtf8()
            << QStringLiteral("Иванов Сергей, 7б\tоценки: 5, 4\r\nЁлкин\r\n");
    QTest::newRow("Windows-1251 line")
            << QByteArray("\xC8\xE2\xE0\xED\xEE\xE2 \xD1\xE5\xF0\xE3\xE5\xE9, 7\xE1 \xB8\xA8 \xB9\r\n")
            << QStringLiteral("Иванов Сергей, 7б ёЁ №\r\n");
    QTest::newRow("mixed lines")
            << QByteArray("\xCF\xE5\xF2\xF0\xEE\xE2\t\xEE\xF6\xE5\xED\xEA\xE8: 5, 4\r\n")
                       + QStringLiteral("Пётр\tоценки: 3, 3\r\n").toUtf8()
                       + QByteArray("\xDF\xF9\xE8\xEA \xFF\xF9\xE8\xEA\r\n")
            << QStringLiteral("Петров\tоценки: 5, 4\r\nПётр\tоценки: 3, 3\r\nЯщик ящик\r\n");
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    QTest::newRow("Windows-1251 upper half")
            << high
            << QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\uFFFD™љ›њќћџ"
                              "\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
                              "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                              "абвгдежзийклмнопрстуфхцчшщъыьэюя");
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF\r\n") << QStringLiteral("АЇ\r\n");
    QTest::newRow("surrogate is not UTF-8")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("н\u00A0Ђ");
    QTest::newRow("UTF-8 cut at the line end")
            << QByteArray("\xD0\r\n") + QStringLiteral("Я\r\n").toUtf8() << QStringLiteral("Р\r\nЯ\r\n");
    QTest::newRow("astral UTF-8") << QStringLiteral("\U0001F600 ok").toUtf8() << QStringLiteral("\U0001F600 ok");
    QTest::newRow("byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Иванов\r\n").toUtf8() << QStringLiteral("Иванов\r\n");
    QTest::newRow("LF and lone CR kept") << QByteArray("a\nb\rc\r\n") << QStringLiteral("a\nb\rc\r\n");
}

void TestResultsLog::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(ResultsLog::decode(bytes), expected);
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
                           + QString::fromUtf8(ResultsLog::record(
                                   finished, QStringLiteral("Ёжиков Фёдор, 7б"), QStringLiteral("оценки: 4, 3"))));
}

void TestResultsLog::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("append") << QStringLiteral("append");
    QTest::newRow("read") << QStringLiteral("read");
    QTest::newRow("clear") << QStringLiteral("clear");
}

// "res.dt" is a directory: every operation fails, says so in Russian with the
// file's name and the system's reason, and harms nothing.
void TestResultsLog::failures()
{
    QFETCH(QString, operation);
    QVERIFY(QDir().mkdir(ResultsLog::fileName()));
    const QString inside = ResultsLog::fileName() + QStringLiteral("/keep");
    {
        QFile keep(inside);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("kept");
    }

    const ResultsLog log;
    ResultsLog::Outcome outcome;
    QString text = QStringLiteral("stale");
    if (operation == u"append")
        outcome = log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime());
    else if (operation == u"read")
        outcome = log.readAll(&text);
    else
        outcome = log.clear();

    QVERIFY(!outcome.ok);
    QVERIFY(!outcome);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Не удалось ")), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QStringLiteral("\"res.dt\"")), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QString::fromLocal8Bit(std::strerror(EISDIR))),
             qPrintable(outcome.message));
    if (operation == u"read")
        QCOMPARE(text, QString());
    QVERIFY(QFileInfo(ResultsLog::fileName()).isDir());
    QCOMPARE(fileBytes(inside), QByteArray("kept"));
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

    // A file-size limit fails writes for root too, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limit = previous;
    limit.rlim_cur = rlim_t(before.size() + room);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const ResultsLog::Outcome outcome =
            log.append(QStringLiteral("Петров Пётр, 7б"), QStringLiteral("оценки: 3, 4"), QDateTime::currentDateTime());
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(QStringLiteral("\"res.dt\"")), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(outcome.message));
    QCOMPARE(fileBytes(), before);
}

QTEST_GUILESS_MAIN(TestResultsLog)
#include "tst_resultslog.moc"
