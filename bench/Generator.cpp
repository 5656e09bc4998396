/*
 * Makes up results records one at a time and turns each into the bytes of a line, the same for the
 * same seed. next() walks a calendar of school days, lessons and pupils and draws its choices from
 * one random state, so the number and order of the draws shape everything that follows.
 * appendLine() draws nothing: it formats a record with the help of cached dates and times, and
 * resultsFile() joins the two in a loop to fill one buffer.
 */
#include "Generator.h"

#include "ResultsRecord.h"
#include "ResultsText.h"

#include <QFile>

#include <array>
#include <string_view>

namespace Bench {

namespace {

// Surnames in their masculine form; the feminine one is made from it.
constexpr std::array<std::u16string_view, 72> Surnames = {
    u"Иванов", u"Смирнов", u"Кузнецов", u"Попов", u"Васильев", u"Петров", u"Соколов",
    u"Михайлов", u"Новиков", u"Фёдоров", u"Морозов", u"Волков", u"Алексеев", u"Лебедев",
    u"Семёнов", u"Егоров", u"Павлов", u"Козлов", u"Степанов", u"Николаев", u"Орлов",
    u"Андреев", u"Макаров", u"Никитин", u"Захаров", u"Зайцев", u"Соловьёв", u"Борисов",
    u"Яковлев", u"Григорьев", u"Романов", u"Воробьёв", u"Сергеев", u"Кузьмин", u"Фролов",
    u"Александров", u"Дмитриев", u"Королёв", u"Гусев", u"Киселёв", u"Ильин", u"Максимов",
    u"Поляков", u"Сорокин", u"Виноградов", u"Ковалёв", u"Белов", u"Медведев", u"Антонов",
    u"Тарасов", u"Жуков", u"Баранов", u"Филиппов", u"Комаров", u"Давыдов", u"Беляев",
    u"Герасимов", u"Богданов", u"Осипов", u"Сидоров", u"Матвеев", u"Титов", u"Марков",
    u"Миронов", u"Крылов", u"Куликов", u"Карпов", u"Пугачёв", u"Ежов", u"Муравьёв",
    u"Щербаков", u"Шевелёв",
};
// Surnames whose feminine form is made otherwise, or is the same.
constexpr std::array<std::u16string_view, 16> OtherSurnames = {
    u"Римский", u"Вишневский", u"Высоцкий", u"Ковальский", u"Достоевский", u"Чайковский",
    u"Шевченко", u"Бондаренко", u"Коваленко", u"Ким", u"Цой", u"Черных", u"Седых",
    u"Гусь", u"Дурново", u"Пак",
};
constexpr std::array<std::u16string_view, 36> BoysNames = {
    u"Александр", u"Алексей", u"Андрей", u"Антон", u"Артём", u"Богдан", u"Борис", u"Вадим",
    u"Валерий", u"Василий", u"Виктор", u"Владимир", u"Всеволод", u"Глеб", u"Григорий",
    u"Даниил", u"Денис", u"Дмитрий", u"Евгений", u"Егор", u"Иван", u"Игорь", u"Илья",
    u"Кирилл", u"Лев", u"Максим", u"Матвей", u"Михаил", u"Никита", u"Николай", u"Олег",
    u"Павел", u"Пётр", u"Семён", u"Сергей", u"Фёдор",
};
constexpr std::array<std::u16string_view, 36> GirlsNames = {
    u"Алёна", u"Александра", u"Алина", u"Алиса", u"Анастасия", u"Анна", u"Арина",
    u"Валерия", u"Варвара", u"Вера", u"Вероника", u"Виктория", u"Дарья", u"Диана",
    u"Ева", u"Евгения", u"Екатерина", u"Елена", u"Елизавета", u"Злата", u"Ирина",
    u"Кира", u"Ксения", u"Любовь", u"Маргарита", u"Мария", u"Милана", u"Надежда",
    u"Наталья", u"Ольга", u"Полина", u"Софья", u"Таисия", u"Татьяна", u"Ульяна", u"Фёкла",
};
constexpr std::array<char16_t, 4> Letters = {u'а', u'б', u'в', u'г'};

// The classroom's computers by locale, as often as each writes a record.
struct Computer {
    QLocale::Language language;
    QLocale::Territory territory;
    int weight;
};
// The order matters: a record's `locale` is an index into this table, into locales() and into
// m_written alike.
constexpr std::array<Computer, 6> Computers = {{
    {QLocale::Russian, QLocale::Russia, 60},
    {QLocale::English, QLocale::UnitedStates, 15},
    {QLocale::Ukrainian, QLocale::Ukraine, 8},
    {QLocale::German, QLocale::Germany, 6},
    {QLocale::English, QLocale::UnitedKingdom, 6},
    {QLocale::Kazakh, QLocale::Kazakhstan, 5},
}};
// Must equal the sum of the weights above, 60 + 15 + 8 + 6 + 6 + 5. next() draws below this number
// and walks the table; a larger number could run past its end.
constexpr int ComputerWeights = 100;

// Lessons begin at these minutes of the day.
constexpr std::array<int, 7> LessonStarts = {8 * 60 + 30, 9 * 60 + 25, 10 * 60 + 20, 11 * 60 + 25,
                                             12 * 60 + 20, 13 * 60 + 15, 14 * 60 + 10};

// Римский becomes Римская and Иванов becomes Иванова; a surname with another ending, such as
// Шевченко, Ким or Черных, comes back unchanged.
QString feminine(QStringView surname)
{
    QString result = surname.toString();
    if (result.endsWith(u"ий"))
        result.replace(result.size() - 2, 2, QStringLiteral("ая"));
    else if (result.endsWith(u"ов") || result.endsWith(u"ев") || result.endsWith(u"ёв")
             || result.endsWith(u"ин") || result.endsWith(u"ын"))
        result += u'а';
    return result;
}

// The class as a pupil types it, for class `number` and letter `letter`.
QString classAsTyped(int number, char16_t letter, int way)
{
    const QString n = QString::number(number);
    const QChar lower(letter);
    const QChar upper = lower.toUpper();
    // Latin letters that look like the Cyrillic ones: а, в (capital only).
    QChar latin;
    // For б and г `latin` stays null, and the last way below falls back to the Cyrillic capital.
    if (letter == u'а')
        latin = way % 2 ? QChar(u'A') : QChar(u'a');
    else if (letter == u'в')
        latin = QChar(u'B');
    // next() draws `way` evenly from 0 to 9, so the number of labels is the weight: four in ten
    // for the first form, two in ten for the second, one in ten for each of the others.
    switch (way) {
    case 0: case 1: case 2: case 3: return n + lower;         // 7а
    case 4: case 5: return n + upper;                         // 7А
    case 6: return n + u' ' + upper;                          // 7 А
    case 7: return n + u' ' + lower;                          // 7 а
    case 8: return n + u'-' + lower;                          // 7-а
    default: return n + (latin.isNull() ? upper : latin);     // 7A
    }
}

// Windows-1251 for the texts a record holds: ASCII, the Russian letters and
// "Ё"; anything else becomes "?".
QByteArray toWindows1251(QStringView text)
{
    // Each UTF-16 unit gives exactly one byte, so the uninitialized buffer is filled to its end.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            *o++ = char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            *o++ = char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            *o++ = char(0xA8);
        else if (u == 0x0451)
            *o++ = char(0xB8);
        else
            *o++ = '?';
    }
    return out;
}

} // namespace

ResultsGenerator::ResultsGenerator(const GeneratorOptions &options)
    : m_written(locales().size()), m_options(options), m_state(0x9E3779B97F4A7C15ull ^ options.seed),
      m_day(2019, 9, 2)
{
    // A day has 4 to 7 lessons, so 3 to 6 are left after the first. The first slot is drawn so
    // that the last lesson still fits the seven starts: with 3 left, below(4) gives at most 3, and
    // the last index is 6.
    m_lessonsLeft = 4 + below(4) - 1;
    m_lessonIndex = below(7 - m_lessonsLeft);
    startLesson();
}

const std::vector<QLocale> &ResultsGenerator::locales()
{
    static const std::vector<QLocale> all = [] {
        std::vector<QLocale> l;
        for (const Computer &c : Computers)
            l.emplace_back(c.language, c.territory);
        return l;
    }();
    return all;
}

// SplitMix64: small, fast, and the same everywhere.
std::uint32_t ResultsGenerator::random()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

// Takes the upper half of a 64-bit product instead of a remainder: for n = 4 a draw of 0x80000000
// gives 0x200000000, hence 2. `n` must be positive; 1 gives 0 but still uses up a draw.
int ResultsGenerator::below(int n) { return int((std::uint64_t(random()) * std::uint64_t(n)) >> 32); }

// Needs m_lessonIndex set beforehand. Records stay in time order across lessons because a lesson's
// last one comes at most 479 + 28 * 43 = 1683 seconds after its start, while the starts lie at
// least 55 minutes apart.
void ResultsGenerator::startLesson()
{
    m_pupilsLeft = 14 + below(15);
    m_lessonClass = 5 + below(7);
    m_lessonLetter = below(int(Letters.size()));
    // The test starts a few minutes into the lesson.
    m_seconds = LessonStarts[size_t(m_lessonIndex)] * 60 + 120 + below(360);
}

GeneratedRecord ResultsGenerator::next()
{
    if (m_pupilsLeft == 0) {
        // The day's remaining lessons are used up before the date moves. After Friday 29 May 2020
        // comes Tuesday 1 September 2020.
        if (m_lessonsLeft > 0) {
            --m_lessonsLeft;
            ++m_lessonIndex;
        } else {
            // The next school day: Monday to Friday, September to May.
            do
                m_day = m_day.addDays(1);
            while (m_day.dayOfWeek() > 5 || (m_day.month() > 5 && m_day.month() < 9));
            m_lessonsLeft = 4 + below(4) - 1;
            m_lessonIndex = below(7 - m_lessonsLeft);
        }
        // Refills m_pupilsLeft with at least 14, so the decrement below cannot go under zero.
        startLesson();
    }
    --m_pupilsLeft;
    // Pupils finish within the ten minutes of the test, one after another.
    m_seconds += 4 + below(40);

    GeneratedRecord r;
    // A time of day with no zone to look up: the record holds the date and
    // the time of day only.
    r.finished = QDateTime(m_day, QTime(0, 0).addSecs(m_seconds), Qt::UTC);

    // Settled before any name is drawn, so that both halves of a double surname and the first name
    // agree.
    const bool girl = below(2) == 0;
    auto surname = [&]() -> QString {
        // One draw covers both lists as if they were joined: 0 to 71 picks from Surnames, and 75
        // picks index 3 of OtherSurnames.
        const int pick = below(int(Surnames.size() + OtherSurnames.size()));
        const std::u16string_view s = pick < int(Surnames.size()) ? Surnames[size_t(pick)]
                                                                   : OtherSurnames[size_t(pick) - Surnames.size()];
        const QStringView view(s.data(), qsizetype(s.size()));
        return girl ? feminine(view) : view.toString();
    };
    QString family = surname();
    if (below(40) == 0) // a double surname
        family += u'-' + surname();
    const std::u16string_view first = girl ? GirlsNames[size_t(below(int(GirlsNames.size())))]
                                           : BoysNames[size_t(below(int(BoysNames.size())))];
    const QString firstName = QStringView(first.data(), qsizetype(first.size())).toString();
    r.pupil = family + u' ' + firstName;

    const char16_t letter = Letters[size_t(m_lessonLetter)];
    r.className = QString::number(m_lessonClass) + QChar(letter).toUpper();
    const QString typed = classAsTyped(m_lessonClass, letter, below(10));
    // Only `name` varies here; `pupil` and `className` keep what was meant. The default takes 14
    // draws in 20.
    switch (below(20)) {
    case 0: case 1: r.name = firstName + u' ' + family + QStringLiteral(", ") + typed; break; // first name first
    case 2: r.name = family + QStringLiteral(", ") + typed; break;                             // surname alone
    case 3: case 4: case 5: r.name = r.pupil + u' ' + typed; break;            // no comma
    default: r.name = r.pupil + QStringLiteral(", ") + typed; break;
    }

    auto grade = [&] {
        // The limits are cumulative: 8 in 100 get a 2, 27 a 3, 40 a 4 and 25 a 5.
        const int g = below(100);
        return g < 8 ? 2 : g < 35 ? 3 : g < 75 ? 4 : 5;
    };
    r.grade1 = grade();
    r.grade2 = grade();

    int w = below(ComputerWeights);
    r.locale = 0;
    // Takes off weights until the rest falls within one: a draw of 80 leaves 20, then 5, which is
    // under 8, so the locale is 2, Ukrainian.
    while (w >= Computers[size_t(r.locale)].weight)
        w -= Computers[size_t(r.locale++)].weight;
    // With 0 no draw is made here, so after the first record the same seed gives other records
    // than it does with a positive setting.
    r.windows1251 = m_options.windows1251Every > 0 && below(m_options.windows1251Every) == 0;
    return r;
}

QByteArray ResultsGenerator::line(const GeneratedRecord &record)
{
    QByteArray out;
    appendLine(record, out);
    return out;
}

void ResultsGenerator::appendLine(const GeneratedRecord &record, QByteArray &out)
{
    // The date and the time as the program writes them in this locale: what
    // the record of an empty name and empty grades starts with. Formatting a
    // date or a time in a locale is slow beside the rest; they repeat.
    const QLocale &locale = locales()[size_t(record.locale)];
    Written &written = m_written[size_t(record.locale)];
    const QDate day = record.finished.date();
    const int second = record.finished.time().msecsSinceStartOfDay() / 1000;
    if (written.times.empty())
        written.times.resize(24 * 60 * 60);
    QByteArray &time = written.times[size_t(second)];
    // The first record of a new day refreshes the date even if its second is already cached. Times
    // cached on earlier days stay in use, since their text does not depend on the date.
    if (time.isEmpty() || written.day != day) {
        const QByteArray fields = ResultsRecord::format(record.finished, QString(), QString(), locale);
        // Both positions lie just past a separator, so each piece keeps its own. For "05.01.2027",
        // tab, "9:00:00", tab they are 11 and 19, and the time piece is 8 bytes long.
        const qsizetype afterDate = fields.indexOf(char(ResultsRecord::FieldSeparator.unicode())) + 1;
        const qsizetype afterTime = fields.indexOf(char(ResultsRecord::FieldSeparator.unicode()), afterDate) + 1;
        written.day = day;
        written.date = fields.left(afterDate);
        time = fields.mid(afterDate, afterTime - afterDate);
    }
    // `out` may already hold other lines; from here on only this one is encoded again below.
    const qsizetype start = out.size();
    out += written.date;
    out += time;
    out += ResultsText::fieldText(record.name).toUtf8();
    out += char(ResultsRecord::FieldSeparator.unicode());
    out += ResultsRecord::gradesText(record.grade1, record.grade2).toUtf8();
    out += "\r\n";
    if (record.windows1251) {
        const QByteArray old = toWindows1251(QString::fromUtf8(out.sliced(start)));
        out.truncate(start);
        out += old;
    }
}

QByteArray resultsFile(qsizetype records, const GeneratorOptions &options)
{
    ResultsGenerator generator(options);
    QByteArray bytes;
    // A starting size, not a limit: the buffer grows if the lines are longer.
    bytes.reserve(records * 64);
    for (qsizetype i = 0; i < records; ++i)
        generator.appendLine(generator.next(), bytes);
    return bytes;
}

bool writeResultsFile(const QString &path, qsizetype records, const GeneratorOptions &options)
{
    const QByteArray bytes = resultsFile(records, options);
    QFile file(path);
    // flush() counts towards the result because QFile buffers: write() can accept bytes that the
    // system then fails to take.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}

} // namespace Bench
