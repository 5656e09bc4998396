#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "ResultsText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Record lines as the pupil's program writes them on computers of different
// locales, and as older copies or hands have left them.
class TestResultsRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void dateOrderFollowsTheFile_data();
    void dateOrderFollowsTheFile();
    void localesRoundTrip_data();
    void localesRoundTrip();
    void dateOrderByGroup_data();
    void dateOrderByGroup();
    void fileKeepsEveryLine();
};

void TestResultsRecord::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("grade1");
    QTest::addColumn<int>("grade2");

    const QDate dec31(2026, 12, 31);
    const QTime t(14, 5, 9);
    const auto ok = [&](const char *name, const char *line, QDate date, QTime time, const char *pupil,
                        const char *cls, int g1, int g2) {
        QTest::newRow(name) << QByteArray(line) << true << date << time << QString::fromUtf8(pupil)
                            << QString::fromUtf8(cls) << g1 << g2;
    };
    const auto broken = [](const char *name, const char *line) {
        QTest::newRow(name) << QByteArray(line) << false << QDate() << QTime() << QString() << QString() << 0 << 0;
    };

    // Dates and times of several locales.
    ok("ru", "31.12.2026\t14:05:09\tИванов Сергей, 7б\tоценки: 5, 4\r\n", dec31, t, "Иванов Сергей", "7Б", 5, 4);
    // The class's Latin A is the Cyrillic one typed on an English layout.
    ok("C locale d/M/yy", "31/12/26\t14:05:09\tPetrov, 10 A\tоценки: 3, 2\r\n", dec31, t, "Petrov", "10А", 3, 2);
    ok("en_US M/d/yy, PM", "12/31/26\t2:05:09 PM\tSmith\tоценки: 2, 2\r\n", dec31, t, "Smith", "", 2, 2);
    ok("12 AM is midnight", "12/31/26\t12:05:09 AM\tSmith\tоценки: 2, 2\r\n", dec31, QTime(0, 5, 9), "Smith", "", 2, 2);
    ok("en month name", "31 Dec 2026\t14:05:09\tJones, 9a\tоценки: 4, 4\r\n", dec31, t, "Jones", "9А", 4, 4);
    ok("en month first", "Dec 31, 2026\t14:05:09\tJones\tоценки: 4, 4\r\n", dec31, t, "Jones", "", 4, 4);
    ok("ru month name", "31 дек. 2026 г.\t14:05:09\tЮ\tоценки: 4, 5\r\n", dec31, t, "Ю", "", 4, 5);
    ok("de month name", "31. Dez. 2026\t14:05:09\tMüller\tоценки: 5, 5\r\n", dec31, t, "Müller", "", 5, 5);
    ok("ISO", "2026-12-31\t14:05:09\tА\tоценки: 3, 3\r\n", dec31, t, "А", "", 3, 3);
    ok("de two-digit year", "31.12.26\t14:05\tБ\tоценки: 3, 3\r\n", dec31, QTime(14, 5), "Б", "", 3, 3);
    ok("time with zone", "31.12.2026\t14:05:09 MSK\tВ\tоценки: 3, 3\r\n", dec31, t, "В", "", 3, 3);
    ok("no line end", "31.12.2026\t14:05:09\tГ\tоценки: 3, 4", dec31, t, "Г", "", 3, 4);
    // Names and classes.
    ok("class in quotes", "31.12.2026\t14:05:09\tМария-Анна О'Нил, 11 «В»\tоценки: 5, 5\r\n", dec31, t,
       "Мария-Анна О'Нил", "11В", 5, 5);
    ok("class with hyphen", "31.12.2026\t14:05:09\tЛи, 5-г\tоценки: 5, 5\r\n", dec31, t, "Ли", "5Г", 5, 5);
    ok("class word", "31.12.2026\t14:05:09\tЛи, 8 б класс\tоценки: 5, 5\r\n", dec31, t, "Ли", "8Б", 5, 5);
    ok("last comma counts", "31.12.2026\t14:05:09\tКузнецов, Иван, 9а\tоценки: 2, 3\r\n", dec31, t,
       "Кузнецов, Иван", "9А", 2, 3);
    ok("comma, no class", "31.12.2026\t14:05:09\tСидоров, Пётр\tоценки: 2, 3\r\n", dec31, t,
       "Сидоров, Пётр", "", 2, 3);
    ok("no school has class 12", "31.12.2026\t14:05:09\tОрлов, 12б\tоценки: 2, 3\r\n", dec31, t,
       "Орлов, 12б", "", 2, 3);
    ok("class without comma stays in the name", "31.12.2026\t14:05:09\tОрлов 7б\tоценки: 2, 3\r\n", dec31, t,
       "Орлов 7б", "", 2, 3);
    ok("blanks around", "31.12.2026\t14:05:09\t  Орлов ,  7б \tоценки: 2, 3 \r\n", dec31, t, "Орлов", "7Б", 2, 3);
    // Latin letters that look Cyrillic become Cyrillic, in the class only;
    // the others stay as typed.
    ok("Latin capital look-alike", "31.12.2026\t14:05:09\tВасильев Денис, 7A\tоценки: 4, 4\r\n", dec31, t,
       "Васильев Денис", "7А", 4, 4);
    ok("Latin small look-alike", "31.12.2026\t14:05:09\tВасильев, 7 c\tоценки: 4, 4\r\n", dec31, t,
       "Васильев", "7С", 4, 4);
    ok("Latin H, M, T, X, P", "31.12.2026\t14:05:09\tЛи, 9H\tоценки: 4, 4\r\n", dec31, t, "Ли", "9Н", 4, 4);
    ok("Latin b is not В", "31.12.2026\t14:05:09\tЛи, 7b\tоценки: 4, 4\r\n", dec31, t, "Ли", "7B", 4, 4);
    ok("the name keeps its Latin", "31.12.2026\t14:05:09\tAnna Petrova, 7a\tоценки: 4, 4\r\n", dec31, t,
       "Anna Petrova", "7А", 4, 4);
    ok("class word without letter", "31.12.2026\t14:05:09\tЛи, 8 класс\tоценки: 5, 5\r\n", dec31, t, "Ли", "8", 5, 5);
    // A name of blanks only is accepted at registration: it is a record.
    ok("blank name", "31.12.2026\t14:05:09\t   \tоценки: 5, 4\r\n", dec31, t, "", "", 5, 4);
    ok("blank name with class", "31.12.2026\t14:05:09\t , 7б\tоценки: 5, 4\r\n", dec31, t, "", "7Б", 5, 4);
    // Digits of other scripts, and a mark of writing direction (which the
    // file keeps as a blank) beside the slash.
    ok("Arabic-Indic digits", "٣١\u200f/١٢\u200f/٢٠٢٦\t٢:٠٥:٠٩ م\tАхмед\tоценки: 5, 4\r\n", dec31, t, "Ахмед", "", 5, 4);
    ok("Persian digits", "۲۰۲۶/۱۲/۳۱\t۱۴:۰۵:۰۹\tАли\tоценки: 5, 4\r\n", dec31, t, "Али", "", 5, 4);
    ok("Spanish p. m.", "31/12/2026\t2:05:09 p. m.\tХосе\tоценки: 5, 4\r\n", dec31, t, "Хосе", "", 5, 4);
    ok("Windows-1251",
       "31.12.2026\t09:00:00\t\xD1\xEC\xE8\xF0\xED\xEE\xE2\xE0 \xCE\xEB\xFC\xE3\xE0, 8\xE2\t\xEE\xF6\xE5\xED\xEA\xE8: 4, 3\r\n",
       dec31, QTime(9, 0), "Смирнова Ольга", "8В", 4, 3);

    // Lines that are no record.
    broken("text", "просто текст\r\n");
    broken("three fields", "31.12.2026\t14:05:09\tИванов\r\n");
    broken("five fields", "31.12.2026\t14:05:09\tИванов\tоценки: 5, 4\tлишнее\r\n");
    broken("one grade", "31.12.2026\t14:05:09\tИванов\tоценки: 5\r\n");
    broken("grade 6", "31.12.2026\t14:05:09\tИванов\tоценки: 6, 4\r\n");
    broken("grades text", "31.12.2026\t14:05:09\tИванов\t5, 4\r\n");
    broken("month 13", "31.13.2026\t14:05:09\tИванов\tоценки: 5, 4\r\n");
    broken("30 February", "30.02.2026\t14:05:09\tИванов\tоценки: 5, 4\r\n");
    broken("hour 25", "31.12.2026\t25:05:09\tИванов\tоценки: 5, 4\r\n");
    broken("13 PM", "12/31/26\t13:05:09 PM\tИванов\tоценки: 5, 4\r\n");
    broken("date without year", "31.12\t14:05:09\tИванов\tоценки: 5, 4\r\n");
    broken("cut short", "31.12.2026\t14:0");
    broken("class 0 is no class, nor a date 0", "00/12/2026\t14:05:09\tЛи\tоценки: 5, 4\r\n");
}

void TestResultsRecord::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);

    const QString text = ResultsText::decode(bytes);
    const QList<ResultsRecord> records = ResultsRecord::parseText(text);
    QCOMPARE(records.size(), 1);
    const ResultsRecord &r = records.front();
    QCOMPARE(r.valid, valid);
    QCOMPARE(r.lineNumber, 1);
    QVERIFY(!r.answers);
    if (!valid) {
        // A line that is no record keeps its text; a record needs none.
        QString line = text;
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        QCOMPARE(r.line, line);
        return;
    }
    QTEST(r.date, "date");
    QTEST(r.time, "time");
    QTEST(r.pupil, "pupil");
    QTEST(r.className, "className");
    QTEST(r.grade1, "grade1");
    QTEST(r.grade2, "grade2");
}

// "04/05/26" is 4 May on a computer that writes day first, 5 April on one
// that writes month first; the other dates of the file tell which.
void TestResultsRecord::dateOrderFollowsTheFile_data()
{
    QTest::addColumn<QString>("otherDate");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("nothing tells: day first") << QStringLiteral("01/02/26") << QDate(2026, 5, 4);
    QTest::newRow("a day above 12 first") << QStringLiteral("13/05/26") << QDate(2026, 5, 4);
    QTest::newRow("a day above 12 second") << QStringLiteral("05/13/26") << QDate(2026, 4, 5);
    QTest::newRow("dots are always day first") << QStringLiteral("05.13.26") << QDate(2026, 5, 4);
}

void TestResultsRecord::dateOrderFollowsTheFile()
{
    QFETCH(QString, otherDate);
    QFETCH(QDate, expected);
    const QString text = QStringLiteral("04/05/26\t10:00:00\tА\tоценки: 3, 3\r\n")
            + otherDate + QStringLiteral("\t10:00:00\tБ\tоценки: 3, 3\r\n");
    const QList<ResultsRecord> records = ResultsRecord::parseText(text);
    QCOMPARE(records.size(), 2);
    QVERIFY(records.at(0).valid);
    QCOMPARE(records.at(0).date, expected);
}

// Records written by the pupil's program on computers of many locales read
// back as the dates and times they were. The day-first locales that write
// AM/PM tell their order by a day above 12 in the file.
void TestResultsRecord::localesRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"ru_RU", "uk_UA", "kk_KZ", "de_DE", "tr_TR", "en_GB", "en_US", "en_AU", "en_IN",
                             "en_NZ", "es_US", "hi_IN", "zh_CN", "ar_EG", "fa_IR", "bn_BD"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestResultsRecord::localesRoundTrip()
{
    QFETCH(QString, locale);
    const QLocale writer(locale);
    const QList<QDateTime> finished{
        {QDate(2027, 1, 5), QTime(9, 0)},    {QDate(2027, 5, 1), QTime(21, 5, 9)},
        {QDate(2027, 12, 11), QTime(0, 30)}, {QDate(2027, 3, 13), QTime(12, 0, 1)},
        {QDate(2027, 2, 12), QTime(23, 59, 59)},
    };
    QByteArray bytes;
    for (const QDateTime &at : finished)
        bytes += ResultsRecord::format(at, QStringLiteral("Ученик, 7а"), ResultsRecord::gradesText(4, 3), writer);
    const QList<ResultsRecord> records = ResultsRecord::parseText(ResultsText::decode(bytes));
    QCOMPARE(records.size(), finished.size());
    for (qsizetype i = 0; i < finished.size(); ++i) {
        const ResultsRecord &r = records.at(i);
        QVERIFY2(r.valid, qPrintable(r.line));
        QCOMPARE(QDateTime(r.date, r.time), finished.at(i));
        QCOMPARE(r.className, QStringLiteral("7А"));
    }
}

// A file's slash dates in groups by their times: with AM/PM (month first
// unless its dates say otherwise) and without (day first unless they say
// otherwise). "1/5/27 9:00:00 AM" is 5 January on a US-English computer.
void TestResultsRecord::dateOrderByGroup_data()
{
    QTest::addColumn<QString>("lines"); // date and time, one line each, "|" between
    QTest::addColumn<QString>("expected"); // dd.MM.yyyy, one per line
    QTest::newRow("US, nothing tells") << u"1/5/27\t9:00:00 AM|2/3/27\t1:00:00 PM"_s << u"05.01.2027|03.02.2027"_s;
    QTest::newRow("US, a day above 12") << u"1/5/27\t9:00:00 AM|1/13/27\t9:00:00 AM"_s << u"05.01.2027|13.01.2027"_s;
    QTest::newRow("AM/PM, day first by a 13") << u"1/5/27\t9:00:00 AM|13/5/27\t9:00:00 PM"_s
                                              << u"01.05.2027|13.05.2027"_s;
    QTest::newRow("24 hours, nothing tells") << u"1/5/27\t09:00:00|2/3/27\t13:00:00"_s << u"01.05.2027|02.03.2027"_s;
    QTest::newRow("24 hours, month first by a 13") << u"1/5/27\t09:00:00|5/13/27\t13:00:00"_s
                                                   << u"05.01.2027|13.05.2027"_s;
    // Two computers' files put together: each group keeps its own order.
    QTest::newRow("US and Russian-set slashes in one file")
            << u"1/5/27\t9:00:00 AM|1/5/27\t09:00:00|13/5/27\t10:00:00"_s << u"05.01.2027|01.05.2027|13.05.2027"_s;
    QTest::newRow("a 13 in the other group tells nothing")
            << u"1/5/27\t09:00:00|5/13/27\t9:00:00 AM|13/5/27\t10:00:00"_s << u"01.05.2027|13.05.2027|13.05.2027"_s;
}

void TestResultsRecord::dateOrderByGroup()
{
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    QString text;
    for (const QString &line : lines.split(u'|'))
        text += line + u"\tА\tоценки: 3, 3\r\n"_s;
    QStringList dates;
    for (const ResultsRecord &r : ResultsRecord::parseText(text))
        dates.append(r.valid ? r.date.toString(u"dd.MM.yyyy"_s) : r.line);
    QCOMPARE(dates, expected.split(u'|'));
}

void TestResultsRecord::fileKeepsEveryLine()
{
    // Blank lines carry nothing; every other line stays, in order, with its
    // number in the file.
    const QString text = QStringLiteral("31.12.2026\t10:00:00\tА, 7а\tоценки: 3, 3\r\n"
                                        "\r\n"
                                        "обрывок\r\n"
                                        "31 Dec 2026\t11:00:00\tБ\tоценки: 5, 4\r\n");
    const QList<ResultsRecord> records = ResultsRecord::parseText(text);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).pupil, QStringLiteral("А"));
    QCOMPARE(records.at(1).valid, false);
    QCOMPARE(records.at(1).line, QStringLiteral("обрывок"));
    QCOMPARE(records.at(1).lineNumber, 3);
    QCOMPARE(records.at(2).date, QDate(2026, 12, 31));
    QCOMPARE(records.at(2).lineNumber, 4);
}

QTEST_APPLESS_MAIN(TestResultsRecord)
#include "tst_resultsrecord.moc"
