#include "CommandLine.h"

#include "CommandLineTexts.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

CommandLine CommandLine::apply(const QStringList &arguments, ResultsFolder::Access access, bool takesFiles,
                               const MinutesRange *minutes)
{
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption dir(QStringList{QStringLiteral("dir"), QStringLiteral("C")},
                                 CommandLineTexts::DirOption, CommandLineTexts::DirValue);
    parser.addOption(dir);
    const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                           minutes ? CommandLineTexts::MinutesOption.arg(minutes->min)
                                                             .arg(minutes->max).arg(minutes->standard)
                                                   : QString(),
                                           CommandLineTexts::MinutesValue);
    if (minutes)
        parser.addOption(minutesOption);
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
    if (minutes) {
        line.minutes = minutes->standard;
        if (parser.isSet(minutesOption)) {
            // Digits only: no sign, no blanks, no "1e2".
            const QString value = parser.value(minutesOption);
            bool digits = !value.isEmpty() && value.size() <= 3;
            for (const QChar c : value)
                digits = digits && c >= u'0' && c <= u'9';
            line.minutes = digits ? value.toInt() : 0;
            if (line.minutes < minutes->min || line.minutes > minutes->max) {
                line.problem = CommandLineTexts::BadMinutes.arg(value).arg(minutes->min).arg(minutes->max);
                return line;
            }
        }
    }
    if (parser.isSet(dir))
        line.problem = ResultsFolder::use(parser.value(dir), access);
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
