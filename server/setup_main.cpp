// infotest-server-setup: makes the classroom's database on a PostgreSQL
// server, or brings it up to date; with --certificates, makes the classroom's
// certificates instead.

#include "Certificates.h"
#include "SchemaSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// Reads the options, then goes one of two ways, which both report progress to `out` and a
// failure's reason in `error`. Exit status: 0 done, 1 the work failed, 2 a bad number of
// connections; the parser ends the program itself on a wrong option.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("infotest-server-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Создаёт базу infotest для результатов теста на сервере PostgreSQL или обновляет её.\n"
            "Запускается от имени суперпользователя сервера (sudo -u postgres infotest-server-setup);\n"
            "сервер выбирается как обычно для PostgreSQL: PGHOST, PGPORT, PGUSER."));
    parser.addHelpOption();
    const QCommandLineOption teacher(QStringLiteral("teacher"),
                                     QStringLiteral("Имя входа учителя (можно несколько раз)."),
                                     QStringLiteral("имя"));
    // The default path is part of the help text only; the parser holds no default value for this
    // option, so it is filled in again below.
    const QCommandLineOption passwordFile(QStringLiteral("pupil-password-file"),
                                          QStringLiteral("Файл с паролем учеников; если его нет, пароль "
                                                         "создаётся и записывается туда. По умолчанию %1.")
                                                  .arg(SchemaSetup::defaultPasswordFile()),
                                          QStringLiteral("файл"));
    // The parser's own default of 80 makes value() return a number even when the option is not
    // given.
    const QCommandLineOption connections(QStringLiteral("pupil-connections"),
                                         QStringLiteral("Сколько компьютеров учеников могут быть подключены "
                                                        "одновременно (по умолчанию 80)."),
                                         QStringLiteral("число"), QStringLiteral("80"));
    const QCommandLineOption certificates(QStringLiteral("certificates"),
                                          QStringLiteral("Вместо настройки базы создать сертификаты класса в "
                                                         "этой папке."),
                                          QStringLiteral("папка"));
    const QCommandLineOption serverName(QStringLiteral("server-name"),
                                        QStringLiteral("Имя или адрес сервера для его сертификата (можно "
                                                       "несколько раз)."),
                                        QStringLiteral("имя"));
    parser.addOptions({teacher, passwordFile, connections, certificates, serverName});
    // Does not return on --help or an unknown option, so nothing below has been touched then.
    parser.process(app);

    QTextStream out(stdout);
    QString error;
    bool ok;
    // The certificates need no database: the teacher, password and connection options are not
    // looked at on this way, and --server-name is not looked at on the other.
    if (parser.isSet(certificates)) {
        ok = Certificates::make(parser.value(certificates), parser.values(serverName), out, error);
    } else {
        SchemaSetup::Options options;
        // values() gives every --teacher in turn; without one the list is empty.
        options.teachers = parser.values(teacher);
        options.pupilPasswordFile = parser.isSet(passwordFile) ? parser.value(passwordFile)
                                                               : SchemaSetup::defaultPasswordFile();
        bool numberOk = false;
        options.pupilConnections = parser.value(connections).toInt(&numberOk);
        // toInt() gives 0 for a word such as "abc", which numberOk tells apart from a typed 0.
        // Both are refused, as is 10001, before the set-up starts.
        if (!numberOk || options.pupilConnections < 1 || options.pupilConnections > 10000) {
            std::fprintf(stderr, "infotest-server-setup: --pupil-connections: число от 1 до 10000\n");
            return 2;
        }
        ok = SchemaSetup::run(options, out, error);
    }
    // The progress text leaves its buffer before the error is written, so that on a terminal the
    // reason comes last.
    out.flush();
    if (!ok) {
        std::fprintf(stderr, "infotest-server-setup: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
