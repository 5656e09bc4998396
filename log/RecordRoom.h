#pragma once

#include <sys/types.h>

// Room on the disk for a record, taken before a byte of it is written, so
// that a full disk or a spent quota fails the record whole instead of
// leaving part of it (or, after a roll-back race, NUL bytes) in the file.
// The file's size does not change: the room lies beyond its end until the
// record is written into it.
namespace RecordRoom {

enum class Outcome {
    Reserved,     // the room is there
    NoRoom,       // ENOSPC or EDQUOT: the record would not fit; write nothing
    NotSupported, // the file system cannot reserve (sshfs, NFSv3...): write as before
    Failed,       // any other error, in `error`: write as before, the write will tell
};

struct Reservation {
    Outcome outcome = Outcome::Failed;
    int error = 0; // the errno value, but for Reserved
};

// Reserves `length` bytes from `offset` of the open file `fd`
// (fallocate with FALLOC_FL_KEEP_SIZE; a plain fallocate would itself write
// the zeros that a torn append must never leave).
Reservation reserve(int fd, off_t offset, off_t length);

} // namespace RecordRoom
