#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>

// The mode argument of open() and openat(), for the test shims that stand in
// for them: there only when the flags create a file. O_TMPFILE holds the bits
// of O_DIRECTORY, so it is tested whole: O_DIRECTORY alone passes no mode.
inline mode_t openMode(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}
