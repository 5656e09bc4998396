#include "ResultsFolder.h"

#include "LogTexts.h"
#include "FileProblem.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

QString ResultsFolder::use(const QString &dir, Access access)
{
    const QFileInfo info(dir);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists())
        return LogTexts::FolderMissing.arg(path);
    if (!info.isDir())
        return LogTexts::NotFolder.arg(path);
    const QByteArray native = QFile::encodeName(path);
    const int mode = access == Access::ReadWrite ? R_OK | W_OK | X_OK : R_OK | X_OK;
    if (::access(native.constData(), mode) != 0 || !QDir::setCurrent(path)) {
        const int error = errno ? errno : EACCES;
        return LogTexts::FolderNoAccess.arg(path, FileProblem::systemReason(error));
    }
    return {};
}

bool ResultsFolder::Start::report() const
{
    if (help)
        std::fputs(helpText.toLocal8Bit().constData(), stdout);
    else if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    return help || !problem.isEmpty();
}

ResultsFolder::Start ResultsFolder::applyArguments(const QStringList &arguments, Access access,
                                                   bool takesFiles)
{
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption dir(QStringList{QStringLiteral("dir"), QStringLiteral("C")},
                                 LogTexts::DirOption, LogTexts::DirValue);
    parser.addOption(dir);
    if (takesFiles)
        parser.addPositionalArgument(QStringLiteral("files"), LogTexts::FilesArgument, LogTexts::FilesSyntax);

    Start start;
    if (!parser.parse(arguments)) {
        start.problem = parser.errorText();
        return start;
    }
    if (parser.isSet(help)) {
        start.help = true;
        start.helpText = parser.helpText();
        return start;
    }
    if (!takesFiles && !parser.positionalArguments().isEmpty()) {
        start.problem = LogTexts::ExtraArguments.arg(parser.positionalArguments().join(u' '));
        return start;
    }
    // Files named on the command line are taken as the user meant them, from
    // the directory the program was started in.
    for (const QString &file : parser.positionalArguments())
        start.files.append(QFileInfo(file).absoluteFilePath());
    if (parser.isSet(dir))
        start.problem = use(parser.value(dir), access);
    return start;
}
