#include "CommandLine.h"

#include "CommandLineTexts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

CommandLine CommandLine::apply(const QStringList &arguments, ResultsFolder::Access access, bool takesFiles)
{
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption dir(QStringList{QStringLiteral("dir"), QStringLiteral("C")},
                                 CommandLineTexts::DirOption, CommandLineTexts::DirValue);
    parser.addOption(dir);
    if (takesFiles)
        parser.addPositionalArgument(QStringLiteral("files"), CommandLineTexts::FilesArgument,
                                     CommandLineTexts::FilesSyntax);

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.problem = parser.errorText();
        return line;
    }
    if (parser.isSet(help)) {
        line.help = true;
        line.helpText = parser.helpText();
        return line;
    }
    if (!takesFiles && !parser.positionalArguments().isEmpty()) {
        line.problem = CommandLineTexts::ExtraArguments.arg(parser.positionalArguments().join(u' '));
        return line;
    }
    // Files named on the command line are taken as the user meant them, from
    // the directory the program was started in.
    for (const QString &file : parser.positionalArguments())
        line.files.append(QFileInfo(file).absoluteFilePath());
    if (parser.isSet(dir))
        line.problem = ResultsFolder::use(parser.value(dir), access);
    else if (access == ResultsFolder::Access::ReadWrite)
        line.problem = ResultsFolder::appendProblem(QDir::currentPath());
    return line;
}

bool CommandLine::report() const
{
    if (help)
        std::fputs(helpText.toLocal8Bit().constData(), stdout);
    else if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    return help || !problem.isEmpty();
}
