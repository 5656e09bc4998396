/*
 * Turns one fallocate call, repeated when a signal interrupts it, into an outcome chosen by its
 * errno.
 */
#include "RecordRoom.h"

#include "SystemCall.h"

#include <cerrno>

#include <fcntl.h>

namespace RecordRoom {

Reservation reserve(int fd, off_t offset, off_t length)
{
    if (SystemCall::retryOnSignal([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length); }) == 0)
        return {Outcome::Reserved, 0};
    const int error = errno;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return {Outcome::NoRoom, error};
    case EOPNOTSUPP:
    case ENOSYS:
        return {Outcome::NotSupported, error};
    // EINVAL for a zero `length`, say, lands here, its errno kept for the caller.
    default:
        return {Outcome::Failed, error};
    }
}

} // namespace RecordRoom
