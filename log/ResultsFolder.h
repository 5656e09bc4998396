#pragma once

#include <QString>

// The folder of the results file. The file is always "res.dt" in the current
// directory; using a folder makes it the current directory first, so that a
// menu entry can point every computer of a classroom at one shared folder.
class ResultsFolder {
public:
    enum class Access { ReadWrite, Read };

    // Moves to `dir`, checked for reading or, for ReadWrite, for writing too.
    // A folder that is missing, is not a folder, or cannot be so used is
    // refused with a Russian message that names its full path, and the
    // current directory is left as it was. Empty text when done.
    // For ReadWrite, also refused when a record could not be appended there
    // (appendProblem), with messages for a pupil.
    static QString use(const QString &dir, Access access);

    // Whether a record can be appended to "res.dt" in `folder` (a full path):
    // the file writable, or, where there is none yet, the folder writable for
    // a new one. Else a Russian message for the pupil that names the full
    // path and says to tell the teacher; empty text when it can.
    static QString appendProblem(const QString &folder);
};
