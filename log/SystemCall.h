#pragma once

#include <cerrno>

// A system call made again while a signal interrupts it (EINTR).
template <typename Call>
auto retryOnSignal(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}
