#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// One line of a results file, read back into its parts. The file is written
// for people: a date and a time in whatever locale the pupil's computer had,
// the name as typed (often with the class after a comma), and the grades text.
// A line that does not read as a record keeps its text and says so.
struct ResultsRecord {
    // How a date such as "04/05/26" is read: day first (most of Europe and
    // the C locale) or month first (the United States).
    enum class DateOrder { DayFirst, MonthFirst };

    bool valid = false;
    QString line;      // the line as read, without its line end
    int lineNumber = 0; // from 1, in the text parseText() read
    QDate date;
    QTime time;
    QString pupil;     // the name, without the class when one was split off
    QString className; // "7Б", "10А"; empty when the name carries no class
    int grade1 = 0;    // 2..5
    int grade2 = 0;    // 2..5

    // The records of a whole decoded file, one per line that is not blank, in
    // file order. Dates written day/month or month/day are told apart by the
    // file as a whole: a first number above 12 anywhere means day first.
    static QList<ResultsRecord> parseText(const QString &text);

private:
    // One line, without its line end, and its fields' parts.
    static ResultsRecord parse(QStringView line, DateOrder order);
    static QDate parseDate(QStringView text, DateOrder order);
    static QTime parseTime(QStringView text);
    // The class after the name's last comma, as "7Б"; empty when there is none.
    // `pupil` gets the name without that class.
    static QString splitClass(QStringView name, QString &pupil);

public:
    // Writing a record.

    // Between the four fields of a record: date, time, name, grades.
    static constexpr QChar FieldSeparator = u'\t';
    // The grades field of a record: "оценки: G1, G2".
    static QString gradesText(int grade1, int grade2);
    // One record, as bytes: date <tab> time <tab> name <tab> grades CR LF,
    // encoded as UTF-8 without a byte-order mark. The date is in the locale's
    // short format, the time in its long format without the time zone. The
    // name and the grades are written as ResultsText::fieldText() gives them.
    static QByteArray format(const QDateTime &finished, const QString &name, const QString &grades,
                             const QLocale &locale = QLocale::system());
};
