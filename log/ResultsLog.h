#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The results file "res.dt" in the current directory, resolved anew at every
// operation. Each operation opens and closes the file; nothing is cached.
//
// Several copies of the program may share one file (pupils on several
// computers working in one shared folder): every change to the file happens
// under an advisory write lock of the whole file, and a record is written in a
// single write on a descriptor opened for appending, so records are never
// lost, doubled or interleaved.
class ResultsLog {
public:
    static QString fileName(); // "res.dt"

    // What an operation came to: ok, or a Russian message for a warning box
    // that names the file and the system's reason.
    struct Outcome {
        bool ok = true;
        QString message;
        explicit operator bool() const { return ok; }
    };

    // One record, as bytes: date <tab> time <tab> name <tab> grades CR LF,
    // encoded as UTF-8 without a byte-order mark. The date is in the locale's
    // short format, the time in its long format without the time zone. Line
    // breaks and tabs in the name become blanks, so a record is always one
    // line of four fields.
    static QByteArray record(const QDateTime &finished, const QString &name,
                             const QString &grades, const QLocale &locale = QLocale::system());
    // Text of a file: each line read as UTF-8 where valid, else as Windows-1251
    // (files written by older copies of the program). Line ends stay as they
    // are in the file.
    static QString decode(const QByteArray &bytes);

    // Appends the record of a finished test, creating the file if needed.
    Outcome append(const QString &name, const QString &grades, const QDateTime &finished) const;
    // The whole file as text; a missing file reads as empty text.
    Outcome readAll(QString *text) const;
    // Creates the file or cuts it to length 0.
    Outcome clear() const;
};
