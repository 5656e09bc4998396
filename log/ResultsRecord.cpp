#include "ResultsRecord.h"

#include "LogTexts.h"
#include "ResultsText.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The languages whose month names and AM/PM marks a date or time in a results
// file may be written with: the computers of a school in Russia or nearby.
constexpr QLocale::Language KnownLanguages[] = {
    QLocale::Russian, QLocale::English, QLocale::Ukrainian, QLocale::Belarusian,
    QLocale::Kazakh, QLocale::German, QLocale::French, QLocale::Spanish,
    QLocale::Italian, QLocale::Polish, QLocale::Turkish,
};

QString normalWord(QStringView word)
{
    QString w = word.toString().toLower();
    w.remove(u'.');
    return w;
}

// Month names, long and short, in running text and standing alone ("декабря",
// "декабрь", "дек"), plus their first three letters where no two months of
// the known languages share them.
const QHash<QString, int> &monthNames()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> exact;
        QHash<QString, int> prefixes;
        for (const QLocale::Language language : KnownLanguages) {
            const QLocale locale(language);
            for (int month = 1; month <= 12; ++month) {
                for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    for (const QString &name : {locale.monthName(month, type),
                                                locale.standaloneMonthName(month, type)}) {
                        const QString word = normalWord(name);
                        if (word.isEmpty())
                            continue;
                        exact.insert(word, month);
                        if (word.size() >= 3) {
                            const QString prefix = word.left(3);
                            const auto it = prefixes.constFind(prefix);
                            prefixes.insert(prefix, it == prefixes.cend() || *it == month ? month : 0);
                        }
                    }
                }
            }
        }
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it)
            if (it.value() != 0 && !exact.contains(it.key()))
                exact.insert(it.key(), it.value());
        return exact;
    }();
    return names;
}

int monthOf(QStringView word)
{
    const QString w = normalWord(word);
    const int month = monthNames().value(w);
    // Abbreviations the table lacks ("sept", "сент"); longer words are not
    // taken by their start, so that "martes" is not March.
    if (month != 0 || w.size() <= 3 || w.size() > 5)
        return month;
    return monthNames().value(w.left(3));
}

// 0 for neither, 1 for the morning mark, 2 for the afternoon one.
int meridiemOf(QStringView word)
{
    static const QHash<QString, int> marks = [] {
        QHash<QString, int> m{{QStringLiteral("am"), 1}, {QStringLiteral("pm"), 2}};
        for (const QLocale::Language language : KnownLanguages) {
            const QLocale locale(language);
            m.insert(normalWord(locale.amText()), 1);
            m.insert(normalWord(locale.pmText()), 2);
        }
        return m;
    }();
    return marks.value(normalWord(word));
}

struct Token {
    QStringView text;
    bool number = false;
    int value = 0;
    QChar separatorBefore; // the first character between this token and the last
};

// Runs of digits and runs of letters; everything else separates them.
QList<Token> tokens(QStringView text)
{
    QList<Token> result;
    qsizetype i = 0;
    QChar separator;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool digit = c.isDigit() && c.unicode() < 128;
        if (!digit && !c.isLetter()) {
            if (separator.isNull())
                separator = c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size()
               && (digit ? text.at(end).isDigit() && text.at(end).unicode() < 128
                         : text.at(end).isLetter()))
            ++end;
        Token t;
        t.text = text.sliced(i, end - i);
        t.number = digit;
        t.separatorBefore = separator;
        if (digit)
            t.value = t.text.size() <= 4 ? t.text.toInt() : -1;
        result.append(t);
        separator = QChar();
        i = end;
    }
    return result;
}

int fullYear(const Token &t)
{
    if (t.text.size() == 2)
        return 2000 + t.value;
    return t.text.size() == 4 ? t.value : -1;
}

QDate dayMonth(int first, int second, int year, ResultsRecord::DateOrder order)
{
    // A number above 12 cannot be the month, whatever the file's habit.
    if (first > 12 && second <= 12)
        order = ResultsRecord::DateOrder::DayFirst;
    else if (second > 12 && first <= 12)
        order = ResultsRecord::DateOrder::MonthFirst;
    return order == ResultsRecord::DateOrder::DayFirst ? QDate(year, second, first)
                                                       : QDate(year, first, second);
}

// A date with all three parts in digits and the year last, written with
// slashes: the only form in which day and month may come either way round.
bool isSlashDate(const QList<Token> &numbers)
{
    return numbers.size() == 3 && numbers.at(0).text.size() <= 2
            && numbers.at(1).separatorBefore == u'/';
}

QStringView firstField(QStringView line)
{
    const qsizetype tab = line.indexOf(ResultsRecord::FieldSeparator);
    return tab < 0 ? line : line.first(tab);
}

QStringView withoutLineEnd(QStringView line)
{
    while (!line.isEmpty() && (line.back() == u'\r' || line.back() == u'\n'))
        line.chop(1);
    return line;
}

// "оценки: 5, 4", as gradesText() writes it: the two grades, or
// false with the grades left as they were.
bool parseGrades(QStringView text, int *grade1, int *grade2)
{
    text = text.trimmed();
    if (!text.startsWith(LogTexts::GradesLabel, Qt::CaseInsensitive))
        return false;
    const QList<Token> parts = tokens(text.sliced(LogTexts::GradesLabel.size()));
    if (parts.size() != 2 || !parts.at(0).number || !parts.at(1).number
        || parts.at(1).separatorBefore != u',')
        return false;
    const auto isGrade = [](const Token &t) { return t.text.size() == 1 && t.value >= 2 && t.value <= 5; };
    if (!isGrade(parts.at(0)) || !isGrade(parts.at(1)))
        return false;
    *grade1 = parts.at(0).value;
    *grade2 = parts.at(1).value;
    return true;
}

} // namespace

QDate ResultsRecord::parseDate(QStringView text, DateOrder order)
{
    const QList<Token> all = tokens(text);
    QList<Token> numbers;
    int month = 0;
    for (const Token &t : all) {
        if (t.number) {
            numbers.append(t);
            continue;
        }
        if (const int m = monthOf(t.text)) {
            if (month != 0 && month != m)
                return {};
            month = m;
        }
    }

    if (month != 0) {
        // "31 Dec 2026", "Dec 31, 2026", "31 дек. 2026 г.": a day and a year.
        if (numbers.size() != 2)
            return {};
        const bool firstIsYear = numbers.at(0).text.size() > 2;
        const Token &day = numbers.at(firstIsYear ? 1 : 0);
        const Token &year = numbers.at(firstIsYear ? 0 : 1);
        if (day.text.size() > 2)
            return {};
        return QDate(fullYear(year), month, day.value);
    }

    if (numbers.size() != 3)
        return {};
    if (numbers.at(0).text.size() == 4) // "2026-12-31", "2026/12/31", "2026. 12. 31."
        return QDate(numbers.at(0).value, numbers.at(1).value, numbers.at(2).value);
    if (numbers.at(0).text.size() > 2 || numbers.at(1).text.size() > 2)
        return {};
    const int year = fullYear(numbers.at(2));
    if (year < 0)
        return {};
    return dayMonth(numbers.at(0).value, numbers.at(1).value, year,
                    isSlashDate(numbers) ? order : DateOrder::DayFirst);
}

QTime ResultsRecord::parseTime(QStringView text)
{
    // Hours, minutes and perhaps seconds, then perhaps an AM/PM mark (which
    // some languages put in front) and a time zone, which is left aside.
    const QList<Token> all = tokens(text);
    int meridiem = 0;
    QList<int> parts;
    bool inNumbers = false;
    bool afterNumbers = false;
    for (const Token &t : all) {
        if (t.number && !afterNumbers) {
            if (inNumbers && t.separatorBefore != u':' && t.separatorBefore != u'.')
                return {};
            if (t.text.size() > 2)
                return {};
            parts.append(t.value);
            inNumbers = true;
            continue;
        }
        if (inNumbers)
            afterNumbers = true;
        if (!t.number && meridiem == 0)
            meridiem = meridiemOf(t.text);
    }
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int hour = parts.at(0);
    if (meridiem != 0) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (meridiem == 2 ? 12 : 0);
    }
    return QTime(hour, parts.at(1), parts.size() == 3 ? parts.at(2) : 0);
}

QString ResultsRecord::splitClass(QStringView name, QString &pupil)
{
    static const QRegularExpression classPattern(
            QStringLiteral("^(\\d{1,2})[\\s-]*[\"«“„']?(\\p{L})?[\"»”']?(?:\\s*(?:класс|кл\\.?))?$"),
            QRegularExpression::CaseInsensitiveOption);
    name = name.trimmed();
    pupil = name.toString();
    const qsizetype comma = name.lastIndexOf(u',');
    if (comma < 0)
        return {};
    const QRegularExpressionMatch match = classPattern.match(name.sliced(comma + 1).trimmed().toString());
    if (!match.hasMatch())
        return {};
    const int number = match.capturedView(1).toInt();
    if (number < 1 || number > 11)
        return {};
    pupil = name.first(comma).trimmed().toString();
    return QString::number(number) + match.captured(2).toUpper();
}

ResultsRecord ResultsRecord::parse(QStringView line, DateOrder order)
{
    ResultsRecord r;
    line = withoutLineEnd(line);
    r.line = line.toString();

    // date, time, name, grades, as format() writes them
    QStringView fields[4];
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype tab = line.indexOf(ResultsRecord::FieldSeparator, start);
        if ((tab < 0) != (i == 3))
            return r;
        fields[i] = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        start = tab + 1;
    }

    // The parts stay aside until the whole line reads as a record, so that a
    // line that does not carries nothing but its text.
    const QDate date = parseDate(fields[0], order);
    const QTime time = parseTime(fields[1]);
    const QStringView name = fields[2].trimmed();
    if (!date.isValid() || !time.isValid() || name.isEmpty()
        || !parseGrades(fields[3], &r.grade1, &r.grade2))
        return r;
    r.date = date;
    r.time = time;
    r.className = splitClass(name, r.pupil);
    r.valid = true;
    return r;
}

QList<ResultsRecord> ResultsRecord::parseText(const QString &text)
{
    const QList<QStringView> lines = QStringView(text).split(u'\n');

    bool dayFirstSeen = false;
    bool monthFirstSeen = false;
    for (const QStringView line : lines) {
        const QStringView date = firstField(line);
        if (!date.contains(u'/'))
            continue;
        QList<Token> numbers = tokens(date);
        numbers.removeIf([](const Token &t) { return !t.number; });
        if (!isSlashDate(numbers))
            continue;
        dayFirstSeen = dayFirstSeen || numbers.at(0).value > 12;
        monthFirstSeen = monthFirstSeen || numbers.at(1).value > 12;
    }
    const DateOrder order = monthFirstSeen && !dayFirstSeen ? DateOrder::MonthFirst
                                                            : DateOrder::DayFirst;

    QList<ResultsRecord> records;
    records.reserve(lines.size());
    int number = 0;
    for (const QStringView line : lines) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        records.append(parse(line, order));
        records.back().lineNumber = number;
    }
    return records;
}

namespace {

// The locale's long time format without its time-zone part: hours, minutes,
// seconds (and AM/PM where the locale has them) remain. The zone goes with the
// brackets around it and the blank or comma before it.
QString longTimeWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    const qsizetype size = format.size();
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < size && format.at(i + 1) == u't')
            ++i;
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (!result.isEmpty() && i + 1 < size) {
            const QChar open = result.back();
            const QChar close = format.at(i + 1);
            if ((open == u'(' && close == u')') || (open == u'[' && close == u']')) {
                result.chop(1);
                ++i;
            }
        }
        while (!result.isEmpty() && (result.back().isSpace() || result.back() == u','))
            result.chop(1);
    }
    return result.trimmed();
}

} // namespace

QString ResultsRecord::gradesText(int grade1, int grade2)
{
    return QStringLiteral("%1 %2, %3").arg(LogTexts::GradesLabel, QString::number(grade1), QString::number(grade2));
}

QByteArray ResultsRecord::format(const QDateTime &finished, const QString &name, const QString &grades,
                                 const QLocale &locale)
{
    const QString line = locale.toString(finished.date(), QLocale::ShortFormat) + FieldSeparator
            + locale.toString(finished.time(), longTimeWithoutZone(locale)) + FieldSeparator
            + ResultsText::fieldText(name) + FieldSeparator + ResultsText::fieldText(grades)
            + QStringLiteral("\r\n");
    return line.toUtf8();
}
