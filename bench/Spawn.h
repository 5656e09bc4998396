#pragma once

// Running a measured child and reading what it reports, for a bench's
// parent: the child's report on stdout, its peak memory from the kernel, and
// the figures as medians and paired ratios.

#include "Child.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Bench {

struct ChildRun {
    qint64 spawned = 0;
    qint64 exited = 0;
    double peakMiB = 0;
    std::vector<double> values; // the numbers the child printed
};

// The environment of this process with `set` ("NAME=value") put in place of
// any same-named variable.
inline std::vector<std::string> environmentWith(const std::vector<std::string> &set)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(set.begin(), set.end(), [&entry](const std::string &s) {
            const size_t name = s.find('=') + 1;
            return entry.compare(0, name, s, 0, name) == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Runs `argv` (the program found on PATH when argv[0] has no slash) with
// `env`, reads the numbers it prints, reaps it and takes its peak memory.
// The kernel counts a spawned child's peak from its parent's memory at the
// spawn: a parent that spawns what it measures must stay small. False when
// the child cannot start, fails or reports nothing.
inline bool spawnMeasured(std::vector<std::string> argv, std::vector<std::string> env, ChildRun *run,
                          bool quiet = false)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args, envp;
    for (std::string &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    run->spawned = nowNs();
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run->exited = nowNs();
    run->peakMiB = double(usage.ru_maxrss) / 1024.0;
    run->values.clear();
    const char *p = out.c_str();
    char *end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        run->values.push_back(v);
        p = end;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !run->values.empty();
}

// Every round's value of one figure.
struct Series {
    std::vector<double> values;

    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// The median of the round-by-round ratios a / b: pairs measured side by
// side, so that a drift of the machine's speed cancels out.
inline double pairedRatio(const Series &a, const Series &b)
{
    Series ratios;
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (b.values[i] > 0)
            ratios.values.push_back(a.values[i] / b.values[i]);
    return ratios.median();
}

// A whole number of rounds or records, 1 to 10,000,000.
inline bool parseCount(const QByteArray &text, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > 10'000'000)
        return false;
    *value = v;
    return true;
}

// The benches' options: --rounds N and --records N[,N...]; false on anything
// else.
inline bool parseOptions(int argc, char *argv[], int *rounds, std::vector<int> *sizes)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rounds") == 0 && hasValue && parseCount(argv[i + 1], rounds)) {
            ++i;
        } else if (std::strcmp(argv[i], "--records") == 0 && hasValue) {
            sizes->clear();
            for (const QByteArray &n : QByteArray(argv[++i]).split(',')) {
                int v = 0;
                if (!parseCount(n, &v))
                    return false;
                sizes->push_back(v);
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace Bench
