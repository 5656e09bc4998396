// Stands in for a program's start: `commandline_probe read|write ARGS...`
// applies ARGS as the program named by the first of them would, then prints
// the problem (one line, empty when none) and the current directory.
#include "CommandLine.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2)
        return 2;
    const bool write = arguments.takeFirst() == QLatin1String("write");
    const CommandLine line = CommandLine::apply(
            arguments, write ? ResultsFolder::Access::ReadWrite : ResultsFolder::Access::Read, !write);
    std::printf("%s\n%s\n", line.problem.toUtf8().constData(), QDir::currentPath().toUtf8().constData());
    return 0;
}
