#include "ResultsRecord.h"

#include "LogTexts.h"
#include "ResultsText.h"

#include <QHash>
#include <QLocale>

namespace {

// The languages whose month names and AM/PM marks a date or time in a results
// file may be written with: the computers of a school in Russia or nearby.
constexpr QLocale::Language KnownLanguages[] = {
    QLocale::Russian, QLocale::English, QLocale::Ukrainian, QLocale::Belarusian,
    QLocale::Kazakh, QLocale::German, QLocale::French, QLocale::Spanish,
    QLocale::Italian, QLocale::Polish, QLocale::Turkish, QLocale::Arabic, QLocale::Persian,
};

QString normalWord(QStringView word)
{
    QString w = word.toString().toLower();
    w.removeIf([](QChar c) { return c == u'.' || c.isSpace(); });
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
    // The marks as most computers write them, without a look-up.
    if (word.size() == 2 && (word[1] == u'M' || word[1] == u'm')) {
        if (word[0] == u'A' || word[0] == u'a')
            return 1;
        if (word[0] == u'P' || word[0] == u'p')
            return 2;
    }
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

// At most this many runs in one field: more is no date, time or grades text.
constexpr int MaxTokens = 8;

struct Token {
    QStringView text;
    bool number = false;
    int value = 0;         // a number of up to four digits, else -1
    QChar separatorBefore; // what stands between this token and the last, see tokens()
};

struct Tokens {
    std::array<Token, MaxTokens> items;
    int size = 0;
    bool overflow = false;

    const Token &at(int i) const { return items[size_t(i)]; }
    const Token *begin() const { return items.data(); }
    const Token *end() const { return items.data() + size; }
};

// A digit of any script ("٣", "۳", "३" as well as "3"), or -1.
int digitOf(QChar c)
{
    if (c.unicode() < 128)
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
    return c.isDigit() ? c.digitValue() : -1;
}

// Neither a blank, nor a mark of writing direction (which the results file
// keeps as a blank or U+FFFD): what truly separates two runs.
bool separates(QChar c)
{
    return !c.isSpace() && c.category() != QChar::Other_Format && c != QChar::ReplacementCharacter;
}

// Runs of digits and runs of letters; everything else separates them. A
// token's separator is the first character between it and the last token
// that is not a blank nor a mark of direction, else the first blank.
Tokens tokens(QStringView text)
{
    Tokens result;
    qsizetype i = 0;
    QChar separator;
    const qsizetype size = text.size();
    while (i < size) {
        const QChar c = text[i];
        const bool digit = digitOf(c) >= 0;
        if (!digit && !c.isLetter()) {
            if (separator.isNull() || (!separates(separator) && separates(c)))
                separator = c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        int value = digit ? digitOf(c) : 0;
        if (digit) {
            for (int d; end < size && (d = digitOf(text[end])) >= 0; ++end)
                value = value * 10 + d;
            if (end - i > 4)
                value = -1;
        } else {
            while (end < size && text[end].isLetter())
                ++end;
        }
        if (result.size == MaxTokens) {
            result.overflow = true;
            return result;
        }
        result.items[size_t(result.size++)] = {text.sliced(i, end - i), digit, value, separator};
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

// A date as read from its field. A slash date whose two first numbers are
// both 12 or less waits for the order its group of the file takes.
struct DateRead {
    QDate date;
    bool pending = false;
    int first = 0;
    int second = 0;
    int year = 0;
    // What a slash date tells of the order of its group.
    bool dayFirst = false;
    bool monthFirst = false;
};

DateRead parseDate(QStringView text)
{
    const Tokens all = tokens(text);
    if (all.overflow)
        return {};
    std::array<const Token *, MaxTokens> numbers{};
    int count = 0;
    int month = 0;
    for (const Token &t : all) {
        if (t.number) {
            numbers[size_t(count++)] = &t;
            continue;
        }
        if (const int m = monthOf(t.text)) {
            if (month != 0 && month != m)
                return {};
            month = m;
        }
    }

    DateRead read;
    if (month != 0) {
        // "31 Dec 2026", "Dec 31, 2026", "31 дек. 2026 г.": a day and a year.
        if (count != 2)
            return {};
        const bool firstIsYear = numbers[0]->text.size() > 2;
        const Token &day = *numbers[firstIsYear ? 1 : 0];
        const Token &year = *numbers[firstIsYear ? 0 : 1];
        if (day.text.size() > 2)
            return {};
        read.date = QDate(fullYear(year), month, day.value);
        return read;
    }

    if (count != 3)
        return {};
    const Token &a = *numbers[0];
    const Token &b = *numbers[1];
    if (a.text.size() == 4) { // "2026-12-31", "2026/12/31", "2026. 12. 31."
        read.date = QDate(a.value, b.value, numbers[2]->value);
        return read;
    }
    if (a.text.size() > 2 || b.text.size() > 2)
        return {};
    const int year = fullYear(*numbers[2]);
    if (year < 0 || a.value < 1 || b.value < 1)
        return {};
    // Dots, dashes and blanks are always day first; so is a date whose first
    // number cannot be a month. Only a slash date may come either way round.
    if (b.separatorBefore != u'/' || (a.value > 12 && b.value <= 12)) {
        read.dayFirst = b.separatorBefore == u'/';
        read.date = QDate(year, b.value, a.value);
    } else if (b.value > 12 && a.value <= 12) {
        read.monthFirst = true;
        read.date = QDate(year, a.value, b.value);
    } else if (a.value <= 12 && b.value <= 12) {
        read.pending = true;
        read.first = a.value;
        read.second = b.value;
        read.year = year;
    }
    return read;
}

// A time and whether it carried an AM/PM mark.
struct TimeRead {
    QTime time;
    bool meridiem = false;
};

TimeRead parseTime(QStringView text)
{
    // Hours, minutes and perhaps seconds, then perhaps an AM/PM mark (which
    // some languages put in front, and Spanish writes "p. m.") and a time
    // zone, which is left aside.
    const Tokens all = tokens(text);
    if (all.overflow)
        return {};
    int meridiem = 0;
    std::array<int, 3> parts{};
    int count = 0;
    bool inNumbers = false;
    bool afterNumbers = false;
    const Token *previousWord = nullptr;
    for (const Token &t : all) {
        if (t.number && !afterNumbers) {
            if (inNumbers && t.separatorBefore != u':' && t.separatorBefore != u'.')
                return {};
            if (t.text.size() > 2 || count == 3)
                return {};
            parts[size_t(count++)] = t.value;
            inNumbers = true;
            continue;
        }
        if (inNumbers)
            afterNumbers = true;
        if (t.number) {
            previousWord = nullptr;
            continue;
        }
        if (meridiem == 0)
            meridiem = meridiemOf(t.text);
        if (meridiem == 0 && previousWord && t.text.size() == 1 && previousWord->text.size() == 1)
            meridiem = meridiemOf(previousWord->text.toString().append(t.text));
        previousWord = &t;
    }
    if (count < 2)
        return {};
    int hour = parts[0];
    if (meridiem != 0) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (meridiem == 2 ? 12 : 0);
    }
    return {QTime(hour, parts[1], count == 3 ? parts[2] : 0), meridiem != 0};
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
    // As the program writes it, most often; in any case, now and then.
    if (!text.startsWith(LogTexts::GradesLabel) && !text.startsWith(LogTexts::GradesLabel, Qt::CaseInsensitive))
        return false;
    const Tokens parts = tokens(text.sliced(LogTexts::GradesLabel.size()));
    if (parts.overflow || parts.size != 2 || !parts.at(0).number || !parts.at(1).number
        || parts.at(1).separatorBefore != u',')
        return false;
    const auto isGrade = [](const Token &t) { return t.text.size() == 1 && t.value >= 2 && t.value <= 5; };
    if (!isGrade(parts.at(0)) || !isGrade(parts.at(1)))
        return false;
    *grade1 = parts.at(0).value;
    *grade2 = parts.at(1).value;
    return true;
}

// A Latin letter typed for its Cyrillic twin on an English layout ("7A"
// for "7А"); the other Latin letters stay as typed.
QChar cyrillicLookAlike(QChar c)
{
    static constexpr std::pair<char16_t, char16_t> Twins[] = {
        {u'A', u'А'}, {u'B', u'В'}, {u'E', u'Е'}, {u'K', u'К'}, {u'M', u'М'}, {u'H', u'Н'},
        {u'O', u'О'}, {u'P', u'Р'}, {u'C', u'С'}, {u'T', u'Т'}, {u'X', u'Х'},
        {u'a', u'а'}, {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'}, {u'c', u'с'}, {u'x', u'х'},
    };
    for (const auto &[latin, cyrillic] : Twins)
        if (c == QChar(latin))
            return QChar(cyrillic);
    return c;
}

bool isOneOf(QChar c, QStringView set)
{
    return set.contains(c);
}

// "класс", "кл", "кл." in any case, alone: the word some pupils add.
bool isClassWord(QStringView text)
{
    if (text.isEmpty() || (text.front() != u'к' && text.front() != u'К'))
        return false;
    return text.compare(u"класс", Qt::CaseInsensitive) == 0 || text.compare(u"кл", Qt::CaseInsensitive) == 0
            || text.compare(u"кл.", Qt::CaseInsensitive) == 0;
}

// The class of a text such as "7б", "10 А", "11 «В»", "5-г", "8 б класс":
// its number 1..11 and its letter, or nothing (a zero number).
std::pair<int, QChar> readClass(QStringView text)
{
    qsizetype i = 0;
    int number = 0;
    for (int d; i < text.size() && i < 3 && (d = digitOf(text[i])) >= 0; ++i)
        number = number * 10 + d;
    if (i == 0 || i > 2 || number < 1 || number > 11)
        return {};
    while (i < text.size() && (text[i].isSpace() || text[i] == u'-'))
        ++i;
    if (i < text.size() && isOneOf(text[i], u"\"«“„'"))
        ++i;
    QChar letter;
    QStringView rest = text.sliced(i);
    if (!rest.isEmpty() && !isClassWord(rest) && rest.front().isLetter()) {
        letter = rest.front();
        rest = rest.sliced(1);
        if (!rest.isEmpty() && isOneOf(rest.front(), u"\"»”'"))
            rest = rest.sliced(1);
    }
    rest = rest.trimmed();
    if (!rest.isEmpty() && !isClassWord(rest))
        return {};
    return {number, letter};
}

// What a Parser keeps while it reads: the classes and the names made so
// far, so that the records of one class or of one name share one text, and
// the dates that wait for their group's order.
class Reader {
public:
    explicit Reader(ResultsRecord::Sink &sink) : m_sink(sink) {}
    void read(QStringView line, int number);
    void resolve() const;

private:
    QString className(int number, QChar letter);
    QString pupil(QStringView name);

    struct Pending {
        qsizetype record;
        bool meridiem;
        DateRead date;
    };
    ResultsRecord::Sink &m_sink;
    qsizetype m_count = 0; // records appended
    QHash<int, QString> m_classes;
    QHash<QStringView, QString> m_names; // the views look into the values
    QList<Pending> m_pending;
    // By group: without AM/PM marks, with them.
    std::array<bool, 2> m_dayFirst{};
    std::array<bool, 2> m_monthFirst{};
};

QString Reader::className(int number, QChar letter)
{
    letter = cyrillicLookAlike(letter).toUpper();
    const int key = number << 16 | letter.unicode();
    auto it = m_classes.find(key);
    if (it == m_classes.end()) {
        QString text = QString::number(number);
        if (!letter.isNull())
            text += letter;
        it = m_classes.insert(key, text);
    }
    return *it;
}

QString Reader::pupil(QStringView name)
{
    // A class's pupils come back lesson after lesson: one text each.
    if (const auto it = m_names.constFind(name); it != m_names.cend())
        return *it;
    QString text = name.toString();
    m_names.insert(QStringView(text), text);
    return text;
}

void Reader::read(QStringView line, int number)
{
    ResultsRecord &r = m_sink.append();
    const qsizetype index = m_count++;
    r.lineNumber = number;
    line = withoutLineEnd(line);

    // date, time, name, grades, as format() writes them
    QStringView fields[4];
    qsizetype start = 0;
    bool fourFields = true;
    const auto tabFrom = [line](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < line.size(); ++i)
            if (line[i] == ResultsRecord::FieldSeparator)
                return i;
        return -1;
    };
    for (int i = 0; i < 4 && fourFields; ++i) {
        const qsizetype tab = tabFrom(start);
        fourFields = (tab < 0) == (i == 3);
        fields[i] = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        start = tab + 1;
    }
    // The parts stay aside until the whole line reads as a record, so that a
    // line that does not carries nothing but its text.
    DateRead date;
    TimeRead time;
    if (fourFields) {
        date = parseDate(fields[0]);
        time = parseTime(fields[1]);
    }
    if (!fourFields || !(date.date.isValid() || date.pending) || !time.time.isValid()
        || !parseGrades(fields[3], &r.grade1, &r.grade2)) {
        r.grade1 = r.grade2 = 0;
        r.line = line.toString();
        return;
    }
    r.valid = true;
    r.date = date.date;
    r.time = time.time;
    const int group = time.meridiem ? 1 : 0;
    m_dayFirst[size_t(group)] = m_dayFirst[size_t(group)] || date.dayFirst;
    m_monthFirst[size_t(group)] = m_monthFirst[size_t(group)] || date.monthFirst;
    if (date.pending)
        m_pending.append({index, time.meridiem, date});

    // The class after the name's last comma, as "7Б"; the name without it.
    // A name of blanks only is a record too, with an empty name.
    const QStringView name = fields[2].trimmed();
    const qsizetype comma = name.lastIndexOf(u',');
    const auto [classNumber, letter] = comma < 0 ? std::pair<int, QChar>() : readClass(name.sliced(comma + 1).trimmed());
    if (classNumber == 0) {
        r.pupil = pupil(name);
        return;
    }
    r.pupil = pupil(name.first(comma).trimmed());
    r.className = className(classNumber, letter);
}

void Reader::resolve() const
{
    for (const Pending &p : m_pending) {
        const size_t group = p.meridiem ? 1 : 0;
        const bool monthFirst = m_monthFirst[group] && !m_dayFirst[group] ? true
                : m_dayFirst[group]                                       ? false
                                                                          : p.meridiem;
        m_sink.at(p.record).date = monthFirst ? QDate(p.date.year, p.date.first, p.date.second)
                                              : QDate(p.date.year, p.date.second, p.date.first);
    }
}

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

struct ResultsRecord::Parser::State {
    explicit State(Sink &sink) : reader(sink) {}
    Reader reader;
    int lines = 0; // read so far
};

ResultsRecord::Parser::Parser(Sink &sink) : m_state(std::make_unique<State>(sink)) {}

ResultsRecord::Parser::~Parser() = default;

void ResultsRecord::Parser::read(QStringView lines)
{
    qsizetype start = 0;
    while (start < lines.size()) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0)
            end = lines.size();
        ++m_state->lines;
        const QStringView line = lines.sliced(start, end - start);
        start = end + 1;
        if (!line.trimmed().isEmpty())
            m_state->reader.read(line, m_state->lines);
    }
}

void ResultsRecord::Parser::finish()
{
    m_state->reader.resolve();
}

QList<ResultsRecord> ResultsRecord::parseText(QStringView text)
{
    struct ListSink final : Sink {
        QList<ResultsRecord> records;
        ResultsRecord &append() override { return records.emplace_back(); }
        ResultsRecord &at(qsizetype index) override { return records[index]; }
    } sink;
    // About one record in 60 characters; a little too much room costs less
    // than growing a list of a million.
    sink.records.reserve(text.size() / 48 + 1);
    Parser parser(sink);
    parser.read(text);
    parser.finish();
    return std::move(sink.records);
}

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
