/*
 * Tells whether two paths lead to one file, by device and inode when both can be looked up, links
 * followed, and otherwise by folder and name.
 */
#include "SameFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;

    // What stat() could not find equals nothing, itself included, so two paths in one missing
    // folder never match.
    bool operator==(const Identity &o) const { return exists && o.exists && device == o.device && inode == o.inode; }
};

Identity identity(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino};
}

} // namespace

bool SameFile::same(const QString &a, const QString &b)
{
    const Identity ia = identity(a);
    const Identity ib = identity(b);
    // Once both exist, "Res.dt" and "res.dt" can be separate files, so names no longer count.
    if (ia.exists && ib.exists)
        return ia == ib;
    // One or both not there yet: the same folder and the same name but for case.
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    return fa.fileName().compare(fb.fileName(), Qt::CaseInsensitive) == 0
            && identity(fa.absolutePath()) == identity(fb.absolutePath());
}
