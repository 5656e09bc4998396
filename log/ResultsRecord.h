#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>
#include <memory>
#include <optional>

// One line of a results file, read back into its parts. The file is written
// for people: a date and a time in whatever locale the pupil's computer had,
// the name as typed (often with the class after a comma), and the grades text.
// A line that does not read as a record keeps its text and says so.
struct ResultsRecord {
    // The options a pupil chose, by question: 0 for none, 1 to 4 for the
    // option's place on the page counted from the top (the on-screen index
    // plus one). Question 1 starts with an option chosen: a 0 stored for it
    // counts as that option. Results files hold no answers; a classroom
    // server keeps them with each attempt.
    static constexpr int QuestionCount = 15;
    using Answers = std::array<quint8, QuestionCount>;

    // In the order that packs them closest: a table holds a million.
    QString line;      // a line that is no record: its text, without its line end
    QString pupil;     // the name, without the class when one was split off
    QString className; // "7Б", "10А"; empty when the name carries no class
    QDate date;
    QTime time;
    int lineNumber = 0; // from 1, in the text parseText() read
    int grade1 = 0;    // 2..5
    int grade2 = 0;    // 2..5
    std::optional<Answers> answers; // none from a results file
    bool valid = false;

    // The records of a whole decoded file, one per line that is not blank, in
    // file order. Dates written day/month or month/day are told apart by the
    // file: the slash dates whose times carry an AM/PM mark form one group,
    // the others a second, and each group reads day first where one of its
    // dates has a first number above 12, month first where one has a second
    // number above 12; a group that tells neither reads AM/PM dates month
    // first (as the United States writes them) and the others day first.
    // Digits of other scripts (Arabic-Indic, Persian, Devanagari) read as
    // digits.
    static QList<ResultsRecord> parseText(QStringView text);

    // Where a Parser puts the records it reads, for a caller that keeps them
    // in rows of its own: append() gives a new record at the end to fill,
    // at() one appended before (a date the rest of the file decides is set
    // at the end).
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual ResultsRecord &append() = 0;
        virtual ResultsRecord &at(qsizetype index) = 0;
    };
    // parseText() a part at a time, so that a large file need never be text
    // all at once: read() takes whole lines, the next ones each time, and
    // finish() sets the dates that waited for the order the file shows. The
    // records of one class, and those of one name, share one text.
    class Parser {
    public:
        explicit Parser(Sink &sink);
        ~Parser();
        Parser(const Parser &) = delete;
        Parser &operator=(const Parser &) = delete;
        void read(QStringView lines);
        void finish();

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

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
