#pragma once

#include <QString>

#include <cerrno>

// The fixed texts of the results file and of its folder, in one place.
namespace LogTexts {

inline const QString FileName = QStringLiteral("res.dt");
inline const QString BackupName = QStringLiteral("res.dt.bak");
// A record's last field begins with this label: "оценки: 5, 4".
inline const QString GradesLabel = QStringLiteral("оценки:");

// Warnings about the file: %1 is always its full path, the last argument the reason.
inline const QString AppendFailed = QStringLiteral("Не удалось записать результат в файл \"%1\": %2.");
inline const QString ReadFailed = QStringLiteral("Не удалось прочитать файл результатов \"%1\": %2.");
inline const QString ClearFailed = QStringLiteral("Не удалось очистить файл результатов \"%1\": %2.");
inline const QString BackupFailed =
        QStringLiteral("Файл результатов \"%1\" не очищен: не удалось сохранить его записи в файл \"%2\": %3.");
// Clear refused where a lock does not keep the other computers out: %1 the
// file's full path, %2 the mount point, %3 the file system's type.
inline const QString ClearRefusal =
        QStringLiteral("Файл результатов \"%1\" не очищен, в нём ничего не изменено. Папка с ним подключена по сети "
                       "(«%2», тип %3) так, что блокировки файлов не действуют между компьютерами: записи, которые в это "
                       "время сохраняют другие компьютеры, пропали бы. Очистите результаты на компьютере, на котором "
                       "хранится эта папка.");
// The same where no lock can be taken at all: %1 the file's full path.
inline const QString ClearWithoutLock =
        QStringLiteral("Файл результатов \"%1\" не очищен, в нём ничего не изменено: там, где он лежит, файлы "
                       "нельзя заблокировать, и записи, которые в это время сохраняют другие компьютеры, пропали бы. "
                       "Очистите результаты на компьютере, на котором хранится эта папка.");
inline const QString Busy = QStringLiteral("файл занят другой программой");
inline const QString TooLarge = QStringLiteral("файл больше %1 МБ, это не файл результатов");
// What stands at the path instead of a regular file.
inline const QString NotRegular = QStringLiteral("там не обычный файл, а %1");
inline const QString LinkTo = QStringLiteral("ссылка на %1 \"%2\"");
inline const QString Folder = QStringLiteral("каталог");
inline const QString Fifo = QStringLiteral("именованный канал (FIFO)");
inline const QString CharDevice = QStringLiteral("символьное устройство");
inline const QString BlockDevice = QStringLiteral("блочное устройство");
inline const QString Socket = QStringLiteral("сокет");
inline const QString Special = QStringLiteral("особый файл");
// A file not opened so as not to be led astray: %1 the link's full path, %2
// the account that made it.
inline const QString ForeignLink = QStringLiteral("там ссылка \"%1\", которую создал другой пользователь (%2); "
                                                  "по такой ссылке программа файлы не открывает");
inline const QString Replaced = QStringLiteral("файл подменили, пока программа его открывала");
// The system's reasons that a pupil or a teacher is likely to meet, in
// Russian whatever language the system speaks; the rest are the system's.
struct SystemReason {
    int error;
    QString text;
};
inline const SystemReason SystemReasons[] = {
    {EACCES, QStringLiteral("нет прав на доступ к файлу или папке")},
    {EPERM, QStringLiteral("операция не разрешена")},
    {EROFS, QStringLiteral("файловая система доступна только для чтения")},
    {ENOSPC, QStringLiteral("на диске нет места")},
    {EDQUOT, QStringLiteral("исчерпана дисковая квота")},
    {EFBIG, QStringLiteral("превышен допустимый размер файла")},
    {EIO, QStringLiteral("ошибка ввода-вывода")},
    {ENOENT, QStringLiteral("нет такого файла или папки")},
    {ENOTDIR, QStringLiteral("часть пути — не папка")},
    {ENAMETOOLONG, QStringLiteral("слишком длинное имя файла")},
    {ELOOP, QStringLiteral("слишком много символических ссылок")},
    {EMFILE, QStringLiteral("открыто слишком много файлов")},
    {ENFILE, QStringLiteral("открыто слишком много файлов")},
    {ESTALE, QStringLiteral("общая папка стала недоступна")},
    {ENOLCK, QStringLiteral("нет свободных блокировок")},
};

// The folder of the file, as the start option --dir names it: %1 is the
// folder's full path, %2 the system's reason.
inline const QString FolderMissing = QStringLiteral("Папка для результатов «%1» не найдена. Если это общая папка класса, "
                                                   "проверьте, что она подключена; иначе исправьте папку в параметре --dir.");
inline const QString NotFolder = QStringLiteral("«%1» — не папка. Укажите в параметре --dir папку для результатов.");
inline const QString FolderNoAccess = QStringLiteral("Папка для результатов «%1» недоступна: %2.");

// The same for the pupil's program, which must be able to keep the record
// before the test begins: %1 is a full path, %2 the system's reason. Each is
// followed by TellTheTeacher, since a pupil cannot mend it.
inline const QString PupilFolderMissing =
        QStringLiteral("Папка для результатов «%1» не найдена: возможно, общая папка класса не подключена.");
inline const QString PupilNotFolder = QStringLiteral("«%1» — не папка, результаты теста туда не записать.");
inline const QString CannotAppend = QStringLiteral("В файл результатов «%1» нельзя записать: %2.");
inline const QString CannotCreate = QStringLiteral("Файл результатов «%1» нельзя создать: %2.");
inline const QString TellTheTeacher = QStringLiteral("Результат теста не сохранится. Сообщите учителю.");

} // namespace LogTexts
