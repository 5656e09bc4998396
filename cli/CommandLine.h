#pragma once

#include "ResultsFolder.h"

#include <QString>
#include <QStringList>

// The command line of the pupil's and the teacher's programs: `--dir DIR`
// (or -C DIR), the folder of the results file, as a classroom's menu entry
// sets it; --help; and, for the results program only, the files to open.
struct CommandLine {
    // The whole minutes a test may be given with `--minutes N` (the pupil's
    // program), and what it gets without it.
    struct MinutesRange {
        int min;
        int max;
        int standard;
    };

    QString problem;   // a Russian message for the user; empty when all is well
    bool help = false; // --help: print helpText and leave
    QString helpText;
    QStringList files; // the files named, as absolute paths
    int minutes = 0;   // --minutes N, or the range's standard; 0 without a range

    // Reads the program's arguments (with the program's name first) and, when
    // `--dir DIR` is among them, uses DIR as the results folder with `access`
    // (ResultsFolder::use). With ReadWrite, the pupil's program, it is also
    // a problem when no record could be appended to the results file, with
    // or without --dir (ResultsFolder::appendProblem). Further arguments are
    // files where `takesFiles`, else a problem. With `minutes`, `--minutes N`
    // is taken: a whole number within the range, else a problem (and the
    // folder is not used).
    static CommandLine apply(const QStringList &arguments, ResultsFolder::Access access,
                             bool takesFiles = false, const MinutesRange *minutes = nullptr);

    // When `argv` asks for the help (--help, -h, --help-all): prints it and
    // gives true, before any window system is touched, so that it prints
    // over ssh or in a terminal without a display. It runs in a
    // QCoreApplication of its own, which loads Qt's Russian texts for it;
    // called before the program's QApplication exists. With `minutes`, the
    // help names --minutes N as apply() takes it.
    static bool printHelpFirst(int argc, char *argv[], bool takesFiles = false,
                               const MinutesRange *minutes = nullptr);

    // Prints the help or the problem (for a terminal); true when there was
    // either, so that the program leaves after the help and shows the
    // problem (the pupil's program then stops).
    bool report() const;
};
