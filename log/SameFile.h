#pragma once

#include <QString>

// Whether two paths name one file: a link, a hard link, the same path
// spelled two ways, or a name that differs only in case on a share that
// ignores case. Files are compared, not paths: by device and inode. Where a
// path names nothing yet (a file about to be written), its folder is
// compared with the other's by device and inode, and the names without
// regard to case, since a case-insensitive share would open the file already
// there.
namespace SameFile {

bool same(const QString &a, const QString &b);

} // namespace SameFile
