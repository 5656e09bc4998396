#pragma once

#include <QString>
#include <QStringList>

// The folder of the results file. The file is always "res.dt" in the current
// directory; a start option `--dir DIR` makes DIR the current directory
// first, so that a menu entry can point every computer of a classroom at one
// shared folder.
class ResultsFolder {
public:
    enum class Access { ReadWrite, Read };

    struct Start {
        QString problem;   // a Russian message for the user; empty when all is well
        bool help = false; // --help: print helpText and leave
        QString helpText;
        QStringList files; // further arguments (the results program opens them)

        // Prints the help or the problem (for a terminal); true when there
        // was either, so that the program leaves after the help and shows
        // the problem (the pupil's program then stops).
        bool report() const;
    };

    // Reads the program's arguments (with the program's name first) and, when
    // `--dir DIR` is among them, moves to DIR. A folder that is missing, is not
    // a folder, or cannot be read (or, for ReadWrite, written) is refused with
    // a message that names its full path; the current directory is then left
    // as it was.
    static Start applyArguments(const QStringList &arguments, Access access,
                                bool takesFiles = false);

private:
    // Moves to `dir`; empty text when done, else the message.
    static QString use(const QString &dir, Access access);
};
