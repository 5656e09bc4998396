#include "ResultsFolder.h"

#include "ResultsLog.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

// Messages about the folder: %1 is its full path, %2 the system's reason.
QString missingText()
{
    return QStringLiteral("Папка для результатов «%1» не найдена. Если это общая папка класса, "
                          "проверьте, что она подключена; иначе исправьте папку в параметре --dir.");
}
QString notFolderText() { return QStringLiteral("«%1» — не папка. Укажите в параметре --dir папку для результатов."); }
QString noAccessText() { return QStringLiteral("Папка для результатов «%1» недоступна: %2."); }
QString optionText() { return QStringLiteral("Папка, в которой лежит файл результатов res.dt."); }
QString optionValueText() { return QStringLiteral("папка"); }
QString filesText() { return QStringLiteral("Файлы результатов, которые нужно открыть."); }
QString extraText() { return QStringLiteral("Лишние параметры: %1"); }

} // namespace

QString ResultsFolder::use(const QString &dir, Access access)
{
    const QFileInfo info(dir);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists())
        return missingText().arg(path);
    if (!info.isDir())
        return notFolderText().arg(path);
    const QByteArray native = QFile::encodeName(path);
    const int mode = access == Access::ReadWrite ? R_OK | W_OK | X_OK : R_OK | X_OK;
    if (::access(native.constData(), mode) != 0 || !QDir::setCurrent(path)) {
        const int error = errno ? errno : EACCES;
        return noAccessText().arg(path, ResultsLog::systemReason(error));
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
                                 optionText(), optionValueText());
    parser.addOption(dir);
    if (takesFiles)
        parser.addPositionalArgument(QStringLiteral("files"), filesText(), QStringLiteral("[файл…]"));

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
        start.problem = extraText().arg(parser.positionalArguments().join(u' '));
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
