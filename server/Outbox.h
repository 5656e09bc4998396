#pragma once

#include "ServerAttempt.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Finished tests on their way to the classroom server. Each attempt is one
// file "<attempt id>.attempt", written durably before the first send and
// removed only once the server has acknowledged it; one the server refuses
// for good is moved aside ("refused/" when the folder has one, else renamed
// to "<attempt id>.refused"), never sent again.
//
// The machine-wide spool (/var/spool/infotest, made by the package) belongs
// to the delivery job's own user, with the mode 3733: every account may put
// a file there but none may list it, the sticky bit lets only a file's owner
// (and the job) remove or replace it, and the folder's group (set-group-ID)
// passes to each file, which is written 0640: readable by its pupil and by
// the job, by no other pupil. Where there is no such spool (a program run
// from its build folder), the account's own ~/.local/state/infotest/outbox
// serves, which the program itself delivers from.
//
// The file is one line of header, then the attempt as JSON:
//     infotest-attempt 1 sha256=<64 hex digits of the SHA-256 of the JSON>
namespace Outbox {

inline constexpr int Version = 1;
inline constexpr qsizetype MaxFileSize = 64 * 1024;

// The spool when this account can put files there (INFOTEST_SPOOL names
// another one), else the account's own outbox.
QString defaultFolder();
QString machineSpool();

QByteArray serialize(const ServerAttempt::Attempt &attempt);
// The attempt, or nothing for bytes that are not a whole, valid attempt file.
std::optional<ServerAttempt::Attempt> parse(QByteArrayView bytes);

// Writes the attempt durably into `folder` (made 0700 when it is missing
// and is the account's own). 0 and the file's path in `path`, else errno.
int put(const QString &folder, const ServerAttempt::Attempt &attempt, QString *path);

// The attempt files of `folder`, oldest first.
QStringList pending(const QString &folder);
// The file is done with: removed, the removal flushed. 0, else errno.
int remove(const QString &path);
// The file is moved aside, as one that must not be sent again. 0, else errno.
int setAside(const QString &path, QString *newPath = nullptr);

} // namespace Outbox
