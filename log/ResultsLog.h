#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>

// The results file "res.dt" in the current directory, resolved anew at every
// operation. Each operation opens and closes the file; nothing is cached.
//
// Several copies of the program may share one file (pupils on several
// computers working in one shared folder). Every operation takes an advisory
// lock of the whole file (fcntl), waiting for it at most `lockWait`; where the
// file system offers no locks it goes on without one. A record is written to a
// descriptor opened for appending, in as many writes as the system needs, and
// flushed to the disk before the lock is released and success reported. A
// record that could not be written whole is taken back, so no torn line is
// left; without a lock only when the file's size shows that nothing else was
// written after it. A file that does not end in a line end gets one before the
// next record, so every record stands on its own line.
//
// Only a regular file is used: a folder, a FIFO, a device or a link to one is
// refused with a warning, without waiting on it.
class ResultsLog {
public:
    // How long an operation waits for another copy of the program to release
    // its lock before it gives up and reports the file busy.
    static constexpr std::chrono::milliseconds DefaultLockWait{5000};
    // Reading stops here: far beyond any results file, short of running out
    // of memory on something that is not one.
    static constexpr qint64 MaxReadBytes = qint64(256) << 20;
    // The text for the viewer carries no longer line than this: a line is
    // broken where it reaches this many characters, so a file that is not a
    // results file cannot freeze the text box that lays it out.
    static constexpr qsizetype MaxLineChars = 4096;

    // Also makes a write beyond the file-size limit fail with an error
    // instead of killing the program (SIGXFSZ is ignored from then on), so a
    // cut record is taken back and the pupil is told.
    explicit ResultsLog(std::chrono::milliseconds lockWait = DefaultLockWait);

    static QString fileName();   // "res.dt"
    static QString backupName(); // "res.dt.bak", where Clear keeps the cleared records
    // The full path of `name` in the current directory, as the warnings name it.
    static QString pathOf(const QString &name);
    // The reason for a failed system call, in Russian whatever the system's
    // language for the failures a classroom meets (no rights, a full disk, a
    // quota, a read-only share...); any other as the system words it.
    static QString systemReason(int error);

    // What an operation came to: ok, or a Russian message for a warning box
    // that names the file's full path and the reason.
    struct Outcome {
        bool ok = true;
        QString message;
        explicit operator bool() const { return ok; }
    };

    // Between the four fields of a record: date, time, name, grades.
    static constexpr QChar FieldSeparator = u'\t';
    // The grades field of a record: "оценки: G1, G2".
    static QString gradesText(int grade1, int grade2);

    // One record, as bytes: date <tab> time <tab> name <tab> grades CR LF,
    // encoded as UTF-8 without a byte-order mark. The date is in the locale's
    // short format, the time in its long format without the time zone. The
    // name and the grades are written as fieldText() gives them.
    static QByteArray record(const QDateTime &finished, const QString &name,
                             const QString &grades, const QLocale &locale = QLocale::system());
    // A text as a record holds it: line breaks, tabs, other control
    // characters and the controls of the writing direction become blanks, so
    // a record is always one line of four fields that shows as it is stored.
    static QString fieldText(const QString &text);

    // Text of a file for the viewer, built in one pass: each line read as
    // UTF-8 where the whole line is valid UTF-8, else as Windows-1251 (files
    // written by older copies of the program). Control characters other than
    // tab, line feed and carriage return, and the controls of the writing
    // direction, become U+FFFD, so neither a terminal nor a text box acts on
    // them. Line ends stay as they are in the file; a leading byte-order mark
    // is dropped; a line longer than MaxLineChars is broken into lines of
    // that length.
    static QString decode(const QByteArray &bytes);

    // Appends the record of a finished test, creating the file if needed.
    Outcome append(const QString &name, const QString &grades, const QDateTime &finished) const;
    // The whole file as text; a missing file reads as empty text.
    Outcome readAll(QString *text) const;
    // The bytes of the file at `path`, in any folder, read as readAll() reads
    // (regular files only, under a read lock, at most MaxReadBytes), for
    // programs that read results files gathered from elsewhere.
    Outcome readFile(const QString &path, QByteArray *bytes) const;
    // Appends the file's records to backupName() in the same folder, then
    // cuts the file to length 0 (creating it if needed). When the copy cannot
    // be written, the file is left as it is.
    Outcome clear() const;

private:
    std::chrono::milliseconds m_lockWait;
};
