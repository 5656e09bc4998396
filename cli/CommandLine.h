#pragma once

#include "ResultsFolder.h"

#include <QString>
#include <QStringList>

// The command line of the pupil's and the teacher's programs: `--dir DIR`
// (or -C DIR), the folder of the results file, as a classroom's menu entry
// sets it; --help; and, for the results program only, the files to open.
struct CommandLine {
    QString problem;   // a Russian message for the user; empty when all is well
    bool help = false; // --help: print helpText and leave
    QString helpText;
    QStringList files; // the files named, as absolute paths

    // Reads the program's arguments (with the program's name first) and, when
    // `--dir DIR` is among them, uses DIR as the results folder with `access`
    // (ResultsFolder::use). With ReadWrite, the pupil's program, it is also
    // a problem when no record could be appended to the results file, with
    // or without --dir (ResultsFolder::appendProblem). Further arguments are
    // files where `takesFiles`, else a problem.
    static CommandLine apply(const QStringList &arguments, ResultsFolder::Access access,
                             bool takesFiles = false);

    // Prints the help or the problem (for a terminal); true when there was
    // either, so that the program leaves after the help and shows the
    // problem (the pupil's program then stops).
    bool report() const;
};
