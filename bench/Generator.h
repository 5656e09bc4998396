#pragma once

// Results data as a real "res.dt" looks after some school years in a
// computer class whose computers share one results file:
//
// - lessons on school days (Monday to Friday, September to May), four to
//   seven a day, each a class of 14 to 28 pupils finishing within a few
//   minutes of each other, so records come in time order, in bursts;
// - many distinct pupils: a surname and a first name from long lists, the
//   surname in its feminine form for girls, some with "ё", some hyphenated
//   ("Римская-Корсакова"), now and then the first name first or the surname
//   alone;
// - the class written as pupils write it: "7а", "7А", "7 А", "7-а", "10б",
//   after a comma or only a blank, and now and then with a Latin look-alike
//   letter ("7A", "9B");
// - each computer's locale: mostly Russian ("05.01.2027", "9:00:00"), some
//   Ukrainian, German, British English and Kazakh, and some US English, month first
//   with a 12-hour clock ("1/5/27", "9:00:00 AM");
// - grades 2 to 5, mostly 3 to 5;
// - a few lines in Windows-1251, as an older copy of the program on one of
//   the computers writes them.
//
// Each line is the record exactly as the program writes it (date, tab, time,
// tab, name, tab, "оценки: G1, G2", CR LF). The same seed gives the same data
// on every machine; 100,000 records take a fifth of a second, a million
// about two.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

namespace Bench {

struct GeneratorOptions {
    std::uint32_t seed = 1;
    // One line in this many, on average, is written in Windows-1251; 0 for a
    // file that is UTF-8 throughout.
    int windows1251Every = 1000;
};

// One finished test as the generator made it up, and as it is written.
struct GeneratedRecord {
    QDateTime finished;   // in UTC: as a clock on the wall, no zone
    QString name;         // as typed at registration: "Иванова Анна, 7 А"
    QString pupil;        // the surname and first name alone: "Иванова Анна"
    QString className;    // the class as the generator meant it: "7А"
    int grade1 = 0;       // 2..5
    int grade2 = 0;       // 2..5
    int locale = 0;       // index into ResultsGenerator::locales()
    bool windows1251 = false;
};

class ResultsGenerator {
public:
    explicit ResultsGenerator(const GeneratorOptions &options = {});

    // The next test to finish, later than (or as late as) the one before.
    GeneratedRecord next();
    // The record's line as it stands in the file, line end included: the
    // same bytes as the program's own record of it (ResultsRecord::format), made
    // faster.
    QByteArray line(const GeneratedRecord &record);
    // The same, appended to `out`.
    void appendLine(const GeneratedRecord &record, QByteArray &out);

    // The locales of the classroom's computers.
    static const std::vector<QLocale> &locales();

private:
    std::uint32_t random();
    int below(int n); // 0..n-1
    void startLesson();

    // Per locale: the date written last and each second of the day written.
    struct Written {
        QDate day;
        QByteArray date;               // with its separator
        std::vector<QByteArray> times; // by second of the day, with the separator
    };
    std::vector<Written> m_written;

    GeneratorOptions m_options;
    std::uint64_t m_state;
    QDate m_day;
    int m_lessonsLeft = 0;    // today's lessons after this one
    int m_lessonIndex = 0;    // of today's
    int m_pupilsLeft = 0;     // records still to come in this lesson
    int m_lessonClass = 7;    // 5..11
    int m_lessonLetter = 0;   // index of а, б, в, г
    int m_seconds = 0;        // of the day, of the last record
};

// The bytes of a whole results file of `records` records.
QByteArray resultsFile(qsizetype records, const GeneratorOptions &options = {});

// Writes resultsFile(records, options) to `path`, replacing it. False when it
// cannot be written whole.
bool writeResultsFile(const QString &path, qsizetype records, const GeneratorOptions &options = {});

} // namespace Bench
