#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

#include <sys/types.h>

// Whether the record locks that guard the results file reach every computer
// that uses its folder. On a local disk, and on network shares that pass locks
// to the server, one lock excludes every copy of the program. On some mounts
// a lock is kept on the computer that took it: any FUSE mount (sshfs...),
// NFS mounted "nolock" or with local POSIX locks, CIFS with "nobrl". There a
// copy of the program on another computer goes on writing while the file is
// cleared, and nothing can make a copy-then-cut safe, so clearing is refused.
namespace MountLocks {

// One line of /proc/self/mountinfo, its escapes (\040 for a blank...) undone.
struct Mount {
    dev_t device = 0; // the st_dev of its files
    QString mountPoint;
    QString fsType;
    QString source;
    QString mountOptions; // per mount: rw, nosuid...
    QString superOptions; // of the file system: vers=4.2, local_lock=none...
};

// The mounts of a mountinfo text, in its order (a later one over an earlier).
QList<Mount> parse(const QByteArray &mountInfo);

// The mount that holds `realPath`, an absolute path without links: the one
// with the longest mount point that is `realPath` or a folder above it, the
// last one listed of those with the same mount point.
std::optional<Mount> mountOf(const QList<Mount> &mounts, QStringView realPath);

// Whether record locks on `mount` are seen by other computers.
bool locksShared(const Mount &mount);

struct Verdict {
    bool shared = true;
    // The mount that holds the folder, when it is known.
    std::optional<Mount> mount;
};

// The verdict for the file or folder at `path` from a mountinfo text, where
// it really lies: every link on the way followed (a teacher's ~/res.dt may
// lead to the share); a path that does not exist yet is judged by the
// nearest folder above it that does. A path whose mount is not found counts
// as shared: the lock is kept, as on any other disk.
Verdict forPath(const QString &path, const QByteArray &mountInfo);
// The same from this process's /proc/self/mountinfo; when that cannot be
// read, shared.
Verdict forPath(const QString &path);

// The verdict for the files of `device` (an st_dev): not shared when any
// mount of it keeps its locks local (a folder of a share may be mounted at
// several places, with other options).
Verdict forDevice(dev_t device, const QByteArray &mountInfo);
// The verdict for the open file `fd`, the surest: it judges the very file
// an operation holds, wherever its path led. From /proc/self/mountinfo;
// shared when that or the file's status cannot be read.
Verdict forFile(int fd);

// The warning when clearing `filePath` is refused on `mount`.
QString clearRefusal(const QString &filePath, const Mount &mount);

} // namespace MountLocks
