#pragma once

#include <QStringView>

#include <cerrno>

// The fixed texts of the results file and of its folder, in one place.
namespace LogTexts {

constexpr QStringView FileName = u"res.dt";
constexpr QStringView BackupName = u"res.dt.bak";
// A record's last field begins with this label: "оценки: 5, 4".
constexpr QStringView GradesLabel = u"оценки:";

// Warnings about the file: %1 is always its full path, the last argument the reason.
constexpr QStringView AppendFailed = u"Не удалось записать результат в файл \"%1\": %2.";
constexpr QStringView ReadFailed = u"Не удалось прочитать файл результатов \"%1\": %2.";
constexpr QStringView ClearFailed = u"Не удалось очистить файл результатов \"%1\": %2.";
constexpr QStringView BackupFailed =
        u"Файл результатов \"%1\" не очищен: не удалось сохранить его записи в файл \"%2\": %3.";
constexpr QStringView Busy = u"файл занят другой программой";
constexpr QStringView TooLarge = u"файл больше %1 МБ, это не файл результатов";
// What stands at the path instead of a regular file.
constexpr QStringView NotRegular = u"там не обычный файл, а %1";
constexpr QStringView LinkTo = u"ссылка на %1 \"%2\"";
constexpr QStringView Folder = u"каталог";
constexpr QStringView Fifo = u"именованный канал (FIFO)";
constexpr QStringView CharDevice = u"символьное устройство";
constexpr QStringView BlockDevice = u"блочное устройство";
constexpr QStringView Socket = u"сокет";
constexpr QStringView Special = u"особый файл";
// The system's reasons that a pupil or a teacher is likely to meet, in
// Russian whatever language the system speaks; the rest are the system's.
struct SystemReason {
    int error;
    QStringView text;
};
constexpr SystemReason SystemReasons[] = {
    {EACCES, u"нет прав на доступ к файлу или папке"},
    {EPERM, u"операция не разрешена"},
    {EROFS, u"файловая система доступна только для чтения"},
    {ENOSPC, u"на диске нет места"},
    {EDQUOT, u"исчерпана дисковая квота"},
    {EFBIG, u"превышен допустимый размер файла"},
    {EIO, u"ошибка ввода-вывода"},
    {ENOENT, u"нет такого файла или папки"},
    {ENOTDIR, u"часть пути — не папка"},
    {ENAMETOOLONG, u"слишком длинное имя файла"},
    {ELOOP, u"слишком много символических ссылок"},
    {EMFILE, u"открыто слишком много файлов"},
    {ENFILE, u"открыто слишком много файлов"},
    {ESTALE, u"общая папка стала недоступна"},
    {ENOLCK, u"нет свободных блокировок"},
};

// The start option --dir and the folder it names: %1 is the folder's full
// path, %2 the system's reason.
constexpr QStringView FolderMissing = u"Папка для результатов «%1» не найдена. Если это общая папка класса, "
                                      u"проверьте, что она подключена; иначе исправьте папку в параметре --dir.";
constexpr QStringView NotFolder = u"«%1» — не папка. Укажите в параметре --dir папку для результатов.";
constexpr QStringView FolderNoAccess = u"Папка для результатов «%1» недоступна: %2.";
constexpr QStringView DirOption = u"Папка, в которой лежит файл результатов res.dt.";
constexpr QStringView DirValue = u"папка";
constexpr QStringView FilesArgument = u"Файлы результатов, которые нужно открыть.";
constexpr QStringView FilesSyntax = u"[файл…]";
constexpr QStringView ExtraArguments = u"Лишние параметры: %1";

} // namespace LogTexts
