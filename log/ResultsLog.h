#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The results file "res.dt" in the current directory, resolved anew at every
// operation. Each operation opens and closes the file; nothing is cached.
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

    // One record, as bytes: date <tab> time <tab> name <tab> grades CR LF.
    static QByteArray record(const QDateTime &finished, const QString &name,
                             const QString &grades, const QLocale &locale = QLocale::system());
    // Text of a file: each line read as UTF-8 where valid, else as Windows-1251.
    static QString decode(const QByteArray &bytes);

    Outcome append(const QString &name, const QString &grades, const QDateTime &finished) const;
    Outcome readAll(QString *text) const; // a missing file reads as empty text
    Outcome clear() const;
};
