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
    static QString use(const QString &dir, Access access);
};
