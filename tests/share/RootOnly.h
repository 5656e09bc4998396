#pragma once

#include <QTest>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

// Tests that must own files as other users, or mount file systems, run as
// root, as CI does. Elsewhere they are skipped; in CI they must not be.
#define REQUIRE_ROOT()                                                                        \
    do {                                                                                      \
        if (::geteuid() != 0) {                                                               \
            const char *ci = std::getenv("CI");                                               \
            if (ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0)     \
                QFAIL("this test must run as root in CI");                                    \
            QSKIP("needs root: run the tests as root to include it");                         \
        }                                                                                     \
    } while (false)
