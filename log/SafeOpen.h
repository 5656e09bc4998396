#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// Opening a file of the results folder without being led elsewhere by a link
// that someone else planted there. In a class's shared folder every pupil
// may create files; a pupil's link "res.dt" to a teacher's private file would
// make the teacher's clear cut that file and copy it where all can read it.
//
// The last part of the path is opened without following a link. A link
// there is followed only when it belongs to the user, to the owner of the
// folder it lies in, or to root (who could write anywhere anyway): the rule
// the kernel's fs.protected_symlinks applies in sticky folders, here kept in
// every folder, since many systems boot with it off. A chain of links is
// checked link by link. Once open through a link, the file must be the one
// the path names now (device and inode), or it was swapped meanwhile.
// The folders on the way are followed as given: they are the user's choice.
namespace SafeOpen {

struct Result {
    enum Kind {
        Opened,
        System,      // open(2) or a look at the link failed: `error`
        ForeignLink, // a link that belongs to someone else: `link`, `linkOwner`
        Replaced,    // the file opened is not the one the path names now
    };
    Kind kind = System;
    int fd = -1;       // Opened: the open descriptor, the caller's to close
    int error = 0;     // System: the errno value
    QString link;      // ForeignLink: the link's path
    uid_t linkOwner = 0;
    explicit operator bool() const { return kind == Opened; }
};

// The call that opens one path, as open(2) does; a test puts its own.
using OpenCall = std::function<int(const char *path, int flags, mode_t mode)>;

// Opens `path` with `flags` (O_NOFOLLOW and O_CLOEXEC are added) and, when
// creating, `mode`. Creating without O_EXCL is tried once more on ENOENT:
// over sshfs, a file that another computer creates at the same moment can
// make the create fail so.
Result open(const QByteArray &path, int flags, mode_t mode = 0666, const OpenCall &call = {});

// Whether a link owned by `linkOwner` in a folder owned by `folderOwner` is
// followed for the user `user`.
bool linkTrusted(uid_t linkOwner, uid_t folderOwner, uid_t user);

// The reason for a refused open, for the warning that names the file.
QString reason(const Result &result);

} // namespace SafeOpen
