/*
 * Reads the command line in two separate passes that build the same Parser, so the help text and
 * the accepted options stay in step. printHelpFirst() works on the raw `argv` with a short-lived
 * application object, while apply() works on a finished argument list and fills a CommandLine. In
 * apply() the first problem ends the reading, and report() afterwards prints whatever help or
 * problem it left there.
 */
#include "CommandLine.h"

#include "CommandLineTexts.h"
#include "Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// The parser of both programs' arguments.
struct Parser {
    // Must stay declared before `help`: members are built in declaration order, and the
    // initializer of `help` already calls this one.
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption dir{QStringList{QStringLiteral("dir"), QStringLiteral("C")}, CommandLineTexts::DirOption,
                           CommandLineTexts::DirValue};
    QCommandLineOption minutes{QStringLiteral("minutes"), QString(), CommandLineTexts::MinutesValue};

    // `range`: the pupil's program, which takes --minutes N.
    Parser(bool takesFiles, const CommandLine::MinutesRange *range)
    {
        parser.addOption(dir);
        if (range) {
            // addOption() stores a copy, so the description with the range's numbers has to be set
            // before it.
            minutes.setDescription(
                    CommandLineTexts::MinutesOption.arg(range->min).arg(range->max).arg(range->standard));
            parser.addOption(minutes);
        }
        if (takesFiles)
            parser.addPositionalArgument(CommandLineTexts::FilesName, CommandLineTexts::FilesArgument,
                                         CommandLineTexts::FilesSyntax);
    }
    // The option from addHelpOption() does not cover --help-all, which is therefore asked for by
    // name.
    bool helpAsked() const { return parser.isSet(help) || parser.isSet(QStringLiteral("help-all")); }
};

} // namespace

bool CommandLine::printHelpFirst(int argc, char *argv[], bool takesFiles, const MinutesRange *minutes)
{
    // Most starts ask for no help: no application is made for them.
    bool mayAsk = false;
    // A cheap prefix test that may let too much through: "--hurry" passes it, and the real parse
    // below then finds that no help was asked for.
    for (int i = 1; i < argc && !mayAsk; ++i)
        mayAsk = std::strncmp(argv[i], "-h", 2) == 0 || std::strncmp(argv[i], "--h", 3) == 0
                || std::strcmp(argv[i], "-?") == 0;
    if (!mayAsk || QCoreApplication::instance())
        return false;
    // Qt allows one application object at a time. This one is destroyed on return, which leaves
    // room for the program's own.
    QCoreApplication core(argc, argv);
    installRussianTranslations(core);
    Parser parser(takesFiles, minutes);
    // Asked for, the help is printed even beside an argument that is wrong.
    parser.parser.parse(QCoreApplication::arguments());
    if (!parser.helpAsked())
        return false;
    std::fputs(parser.parser.helpText().toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

CommandLine CommandLine::apply(const QStringList &arguments, ResultsFolder::Access access, bool takesFiles,
                               const MinutesRange *minutes)
{
    Parser options(takesFiles, minutes);
    QCommandLineParser &parser = options.parser;
    const QCommandLineOption &dir = options.dir;
    const QCommandLineOption &minutesOption = options.minutes;

    CommandLine line;
    // Here a wrong argument wins over --help, the reverse of printHelpFirst().
    if (!parser.parse(arguments)) {
        line.problem = parser.errorText();
        return line;
    }
    if (options.helpAsked()) {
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
            // At most three digits, so toInt() cannot overflow. "045" gives 45; "1e2" or an empty
            // value gives 0, which is refused as long as the range's `min` is above 0.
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
    // The folder comes last, so that any earlier problem returns before the folder is touched.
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
