/*
 * Holds the program's user-visible Russian texts as inline constants, so that every file including
 * them shares one object of each. Those with %1, %2 and so on are patterns for QString::arg(),
 * which fills the lowest number left: a new wording may move the places but has to keep their
 * numbers. Some texts are also measured to size columns or quoted inside other messages, so
 * changing one can affect a layout or another sentence.
 */
#pragma once

#include <QString>

// The results program's fixed texts, in one place.
namespace ResultsTexts {

inline const QString Title = QStringLiteral("Результаты теста по информатике");

// The window: menu, tool bar, filter row, status line, save dialogs.
inline const QString AllClasses = QStringLiteral("Все классы");
inline const QString NoClass = QStringLiteral("Без класса");
inline const QString ClassLabel = QStringLiteral("Класс:");
inline const QString From = QStringLiteral("с");
inline const QString To = QStringLiteral("по");
inline const QString Search = QStringLiteral("Поиск по фамилии");
inline const QString Reset = QStringLiteral("Сбросить");
inline const QString Open = QStringLiteral("Открыть…");
inline const QString Reload = QStringLiteral("Обновить");
inline const QString ExportCsv = QStringLiteral("Экспорт в CSV…");
inline const QString Print = QStringLiteral("Печать…");
inline const QString Pdf = QStringLiteral("Сохранить в PDF…");
inline const QString Quit = QStringLiteral("Выход");
// The & marks the next letter as the menu's keyboard shortcut and is not shown.
inline const QString FileMenu = QStringLiteral("&Файл");
// Qt's file dialogs take the pattern from the brackets, so the brackets and the *.csv are syntax
// as well as text.
inline const QString CsvFilter = QStringLiteral("Таблица CSV (*.csv)");
inline const QString PdfFilter = QStringLiteral("Документ PDF (*.pdf)");
inline const QString SuggestedName = QStringLiteral("Результаты");
inline const QString ClassSelection = QStringLiteral("класс %1");
inline const QString DateFrom = QStringLiteral("с %1");
inline const QString DateTo = QStringLiteral("по %1");
inline const QString AllDates = QStringLiteral("все даты");
inline const QString SearchSelection = QStringLiteral("фамилия содержит «%1»");
// The shown number comes first, then the total: "Показано записей: 12 из 300".
inline const QString Shown = QStringLiteral("Показано записей: %1 из %2");
inline const QString NotRecords = QStringLiteral("строк, не похожих на запись: %1");
inline const QString OneFile = QStringLiteral("файл: %1");
// The number after a colon spares the noun from agreeing with it: "файлов: 2" and "файлов: 5" both
// read well. The other counts are worded the same way.
inline const QString ManyFiles = QStringLiteral("файлов: %1");
inline const QString IsResultsFile = QStringLiteral("«%1» — файл результатов. Программа его не изменяет; "
                                                    "выберите для сохранения другое имя.");
// %1 is the file and %2 the reason. Both are free text, so they belong in one arg() call: filled
// one after the other, a "%2" inside a file name would be taken for the second place.
inline const QString SaveFailed = QStringLiteral("Не удалось сохранить файл «%1»: %2.");
// Lower case and without a full stop, so that it fits as the reason in the middle of a sentence.
inline const QString NotWritable = QStringLiteral("файл не открывается на запись");
inline const QString PrintFailed = QStringLiteral("Не удалось напечатать таблицу: принтер не принял задание.");

// The table: column titles, rows that are not records, files that are missing.
inline const QString ColumnDate = QStringLiteral("Дата");
inline const QString ColumnTime = QStringLiteral("Время");
inline const QString ColumnPupil = QStringLiteral("Ученик");
inline const QString ColumnClass = QStringLiteral("Класс");
// The summary measures this title for the column that holds all three part titles, so a longer
// ColumnGrade2 or ColumnFinal would not widen that column.
inline const QString ColumnGrade1 = QStringLiteral("Тема 1");
inline const QString ColumnGrade2 = QStringLiteral("Тема 2");
inline const QString ColumnFinal = QStringLiteral("Итог");
inline const QString ColumnFile = QStringLiteral("Файл");
// The printout makes its date and time columns at least this wide, so a longer text widens both.
inline const QString NotRecord = QStringLiteral("не запись");
inline const QString NotRecordTip =
        QStringLiteral("Строка %1 файла «%2» не похожа на запись теста и показана как есть.");
inline const QString Missing = QStringLiteral("Файл «%1» не найден.");
// How the table and the printout show a date and a time.
inline const QString DateFormat = QStringLiteral("dd.MM.yyyy");
// The printout measures both formats by putting a digit in place of each letter, so each letter
// has to stand for one digit. A format that spells out the month would get a column of the wrong
// width.
inline const QString TimeFormat = QStringLiteral("HH:mm:ss");

// The summary of the rows shown, and the choice of attempts.
inline const QString SummaryCounts = QStringLiteral("Записей: %1, учеников: %2");
inline const QString SummaryAverage = QStringLiteral("Средний");
// %1 is the part, %2 its average as text, and %3 to %6 the counts of grades 5, 4, 3 and 2.
inline const QString SummaryLine = QStringLiteral("%1: средний %2; «5» — %3, «4» — %4, «3» — %5, «2» — %6");
// Stands where an average would, so it has to read well both alone in a table cell and after
// "средний".
inline const QString NoGrades = QStringLiteral("—");
inline const QString AttemptsLast = QStringLiteral("Последняя попытка каждого ученика");
inline const QString AttemptsBest = QStringLiteral("Лучшая попытка каждого ученика");
inline const QString AttemptsAll = QStringLiteral("Все попытки");

// The questions tab.
inline const QString TabTable = QStringLiteral("Таблица");
inline const QString TabQuestions = QStringLiteral("Вопросы");
inline const QString NoAnswers = QStringLiteral("В показанных записях нет ответов на вопросы: "
                                                "файлы результатов их не хранят, их хранит сервер класса.");
// The second sentence promises an order. The printout takes the questions as QuestionsModel lists
// them, so the text and that order have to agree.
inline const QString AnswersCount = QStringLiteral("Попыток с ответами: %1. Сначала вопросы, "
                                                   "на которые чаще всего отвечали неверно.");
inline const QString ColumnQuestionNumber = QStringLiteral("№");
inline const QString ColumnQuestion = QStringLiteral("Вопрос");
// The printout adds the colon and the space itself, here and for ColumnWrong.
inline const QString ColumnRight = QStringLiteral("Верно");
inline const QString ColumnRightPercent = QStringLiteral("Верно, %");
inline const QString ColumnWrong = QStringLiteral("Неверные ответы и без ответа");
// A % with no digit after it is no place for arg(), so the middle one stays as a percent sign: 75
// and 3 give "75 % (3)".
inline const QString RightShare = QStringLiteral("%1 % (%2)");
inline const QString OptionShare = QStringLiteral("%1 — %2 %");
inline const QString NoAnswer = QStringLiteral("нет ответа");
inline const QString QuestionsSuggestedName = QStringLiteral("Вопросы");

// The printout.
inline const QString Count = QStringLiteral("Записей: %1");

// The classroom server as the source of the rows.
inline const QString ServerAction = QStringLiteral("Сервер класса");
// The same words as ServerAction but a constant of its own, so that either can be reworded alone.
inline const QString ServerSource = QStringLiteral("Сервер класса");
inline const QString ServerArchiveSource = QStringLiteral("Сервер класса, архив");
inline const QString ServerTitle = QStringLiteral("%1 — сервер класса");
inline const QString ServerStatus = QStringLiteral("сервер класса: %1");
inline const QString ServerLoading = QStringLiteral("Загрузка с сервера класса…");
inline const QString ShowArchived = QStringLiteral("Показывать архивные");
inline const QString Archive = QStringLiteral("Убрать в архив…");
// Quotes the wording of ShowArchived, so the two have to change together.
inline const QString ArchiveQuestion = QStringLiteral(
        "Убрать в архив попыток: %1 (%2)?\n\nОни исчезнут из таблицы у всех учителей, но не будут удалены: "
        "их можно снова показать флажком «Показывать архивные».");
inline const QString ArchiveNothing = QStringLiteral("В таблице нет попыток, которые можно убрать в архив.");
inline const QString Archived = QStringLiteral("Убрано в архив попыток: %1");
inline const QString ArchiveFailed = QStringLiteral("Не удалось убрать попытки в архив: %1");
// Quotes the File menu and ServerAction by their titles, without the & of FileMenu; renaming
// either means changing this text too.
inline const QString ServerUnreachable = QStringLiteral(
        "Не удалось связаться с сервером класса: %1\n\nПоказаны файлы результатов. Чтобы снова открыть "
        "сервер, выберите «Файл» → «Сервер класса».");
// %1, the account, stands in two places, and one arg() fills both; %2 is the reason. The command
// and the file name are meant to be typed as they are, so they are not for translation.
inline const QString ServerNotAllowed = QStringLiteral(
        "Сервер класса не пустил учётную запись «%1»: %2\n\nПопросите администратора сервера дать ей "
        "доступ к результатам (infotest-server-setup --teacher %1) или запишите пароль в файл ~/.pgpass. "
        "Показаны файлы результатов.");
// %1 stands in the brackets after the lost connection, and %2 says when the data still on show was
// read.
inline const QString ServerLost = QStringLiteral("нет связи с сервером класса (%1), показано прочитанное в %2; "
                                                 "повтор через несколько секунд");
inline const QString Conflicts = QStringLiteral("попыток, присланных повторно с другим содержимым: %1");

// The standard dialogs.
inline const QString OpenTitle = QStringLiteral("Открыть файлы результатов");
// Two semicolons separate the filters and a space the patterns within one. The results files come
// first, as a Qt dialog starts with the first filter unless told otherwise.
inline const QString OpenFilter = QStringLiteral("Файлы результатов (*.dt *.bak);;Все файлы (*)");
inline const QString PrintTitle = QStringLiteral("Печать");

} // namespace ResultsTexts
