#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QLatin1StringView>

#include <optional>

#include <sys/types.h>

// A file written so that a crash or a power cut leaves either the whole new
// file or none: a temporary file beside it, written and flushed, renamed into
// place, and the folder flushed.
namespace DurableFile {

// Writes `bytes` to the new file `temp` (O_EXCL when `exclusive`, else cut
// if it exists) with `mode`, flushes it, renames it to `path` and flushes the
// folder through `folderFd`. With no folder descriptor (-1: a folder that may
// be written but not read, such as a shared spool) the whole file system is
// flushed instead. 0, else errno; on failure the temporary file is removed.
int write(int folderFd, const QByteArray &temp, const QByteArray &path, QByteArrayView bytes,
          mode_t mode = 0600, bool exclusive = false);

// The folder flushed through its descriptor. 0, else errno.
int syncFolder(int folderFd);

// A JSON object as a file that tells a whole one from a cut, garbled or
// foreign one: a header line "<magic> <version> sha256=<64 hex digits of
// the SHA-256 of the JSON>", then the JSON.
QByteArray sealed(QLatin1StringView magic, int version, const QJsonObject &object);
// The object, or nothing for bytes that are not a whole sealed file of this
// magic and version.
std::optional<QJsonObject> unsealed(QLatin1StringView magic, int version, QByteArrayView bytes);

} // namespace DurableFile
