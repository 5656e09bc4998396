#include "ResultsModel.h"

#include "ResultsLog.h"
#include "ResultsText.h"
#include "ResultsTexts.h"
#include "Scoring.h"

#include <QBrush>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// A name with its runs of blanks made one, none at either end, and case and
// "ё" set aside, in one pass.
QString foldedName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    bool blank = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Russian letters first: no look-up in the tables of all scripts.
        const bool russian = u >= 0x0400 && u <= 0x044F;
        if (!russian && c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !folded.isEmpty())
            folded += u' ';
        blank = false;
        const QChar lower = !russian ? c.toLower()
                : u < 0x0410         ? QChar(char16_t(u + 0x50)) // Ѐ..Џ
                : u < 0x0430         ? QChar(char16_t(u + 0x20)) // А..Я
                                     : c;

        folded += lower == u'ё' ? QChar(u'е') : lower;
    }
    return folded;
}

} // namespace

ResultsModel::ResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultsModel::setRows(const QStringList &files, QList<Row> rows)
{
    beginResetModel();
    m_files = files;
    m_rows = std::move(rows);
    // The records read from a file share the texts of one name and of one
    // class: each text is folded and numbered once, and a pupil is the pair
    // of numbers. While the rows live, two texts at one place are one text.
    const auto numberOf = [](auto &numbers, const auto &key) {
        auto it = numbers.constFind(key);
        if (it == numbers.cend())
            it = numbers.insert(key, int(numbers.size()));
        return *it;
    };
    struct Numbers {
        QHash<const QChar *, int> byText;
        QHash<QString, int> byValue;
    } names, classes;
    const auto textNumber = [&numberOf](Numbers &numbers, const QString &text, auto value) {
        if (const auto it = numbers.byText.constFind(text.constData()); it != numbers.byText.cend())
            return *it;
        const int number = numberOf(numbers.byValue, value(text));
        numbers.byText.insert(text.constData(), number);
        return number;
    };
    QHash<quint64, int> pupils;
    for (Row &row : m_rows) {
        if (!row.record.valid)
            continue;
        const int name = textNumber(names, row.record.pupil, [](const QString &t) { return foldedName(t); });
        const int cls = textNumber(classes, row.record.className, [](const QString &t) { return t; });
        row.pupil = numberOf(pupils, quint64(quint32(cls)) << 32 | quint32(name));
    }
    m_pupils = int(pupils.size());
    applyOrder();
    endResetModel();
}

void ResultsModel::setOrder(Order order)
{
    m_order = std::move(order);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<int> oldRows = applyOrder();
    // The indexes that views keep follow their rows.
    QList<int> newRow(oldRows.size());
    for (qsizetype r = 0; r < oldRows.size(); ++r)
        newRow[oldRows.at(r)] = int(r);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex &i : persistent)
        moved.append(index(newRow.value(i.row()), i.column()));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QList<int> ResultsModel::applyOrder()
{
    QList<int> order;
    if (m_order) {
        order = m_order(m_rows);
    } else {
        order.resize(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const Row &ra = m_rows.at(a);
            const Row &rb = m_rows.at(b);
            return std::pair(ra.file, ra.record.lineNumber) < std::pair(rb.file, rb.record.lineNumber);
        });
    }
    // In place, cycle by cycle: a second list of a million rows would double
    // the table's memory for a moment.
    std::vector<bool> placed(size_t(order.size()), false);
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (placed[size_t(i)] || order.at(i) == i)
            continue;
        Row first = std::move(m_rows[i]);
        qsizetype at = i;
        for (;;) {
            placed[size_t(at)] = true;
            const qsizetype from = order.at(at);
            if (from == i) {
                m_rows[at] = std::move(first);
                break;
            }
            m_rows[at] = std::move(m_rows[from]);
            at = from;
        }
    }
    return order;
}

namespace {

// Text is made of this many bytes of the file at a time and read into rows
// at once: a large file is never held as bytes, text and rows together.
constexpr qsizetype ChunkBytes = 1 << 20;

// The end of the chunk of `bytes` that starts at `start`: after a line feed,
// and never before a byte-order mark, which only the file's start may drop.
qsizetype chunkEnd(const QByteArray &bytes, qsizetype start)
{
    qsizetype end = start + ChunkBytes;
    for (;;) {
        if (end >= bytes.size())
            return bytes.size();
        end = bytes.indexOf('\n', end);
        if (end < 0)
            return bytes.size();
        ++end;
        if (!QByteArrayView(bytes).sliced(end).startsWith("\xEF\xBB\xBF"))
            return end;
    }
}

} // namespace

void ResultsModel::appendRecords(const QByteArray &bytes, int file, QList<Row> &rows)
{
    struct RowSink final : ResultsRecord::Sink {
        QList<Row> &rows;
        const qsizetype first;
        const int file;
        RowSink(QList<Row> &r, int f) : rows(r), first(r.size()), file(f) {}
        ResultsRecord &append() override
        {
            Row &row = rows.emplace_back();
            row.file = file;
            return row.record;
        }
        ResultsRecord &at(qsizetype index) override { return rows[first + index].record; }
    } sink(rows, file);
    // A row for each line at most: counting them is quick beside reading them.
    rows.reserve(rows.size() + bytes.count('\n') + 1);
    ResultsRecord::Parser parser(sink);
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = chunkEnd(bytes, start);
        parser.read(ResultsText::decode(bytes.sliced(start, end - start)));
        start = end;
    }
    parser.finish();
    for (qsizetype r = sink.first; r < rows.size(); ++r) {
        Row &row = rows[r];
        if (row.record.valid)
            row.finalGrade = Scoring::finalGrade(row.record.grade1, row.record.grade2);
    }
}

QList<ResultsModel::Row> ResultsModel::read(const QStringList &files, QStringList *problems)
{
    QList<Row> rows;
    const ResultsLog log;
    for (int f = 0; f < files.size(); ++f) {
        const QString &path = files.at(f);
        if (!QFileInfo::exists(path)) {
            if (problems)
                problems->append(ResultsTexts::Missing.arg(path));
            continue;
        }
        // Read only, as the pupil's program reads: a FIFO, a device or a
        // file without end at the path cannot hang or exhaust this program.
        QByteArray bytes;
        if (const ResultsLog::Outcome outcome = log.readFile(path, &bytes); !outcome) {
            if (problems)
                problems->append(outcome.message);
            continue;
        }
        appendRecords(bytes, f, rows);
    }
    return rows;
}

QString ResultsModel::fold(QStringView text)
{
    QString folded = text.toString().toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

QString ResultsModel::pupilKey(const ResultsRecord &record)
{
    // The class, a separator no name holds, the folded name.
    return record.className + u'\t' + foldedName(record.pupil);
}

QStringList ResultsModel::classes() const
{
    QSet<QString> seen;
    for (const Row &r : m_rows)
        if (!r.record.className.isEmpty())
            seen.insert(r.record.className);
    QStringList list(seen.cbegin(), seen.cend());
    std::sort(list.begin(), list.end(),
              [](const QString &a, const QString &b) { return compareClasses(a, b) < 0; });
    return list;
}

bool ResultsModel::hasRecordsWithoutClass() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const Row &r) { return r.record.valid && r.record.className.isEmpty(); });
}

int ResultsModel::invalidCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return !r.record.valid; }));
}

int ResultsModel::compareClasses(const QString &a, const QString &b)
{
    // "7Б" before "10А": by the number, then by the letter.
    const auto number = [](const QString &c) {
        qsizetype digits = 0;
        while (digits < c.size() && c.at(digits).isDigit())
            ++digits;
        return c.first(digits).toInt();
    };
    const int na = number(a);
    const int nb = number(b);
    if (na != nb)
        return na < nb ? -1 : 1;
    return a.compare(b);
}

QString ResultsModel::columnTitle(int column)
{
    switch (column) {
    case Date: return ResultsTexts::ColumnDate;
    case Time: return ResultsTexts::ColumnTime;
    case Pupil: return ResultsTexts::ColumnPupil;
    case Class: return ResultsTexts::ColumnClass;
    case Grade1: return ResultsTexts::ColumnGrade1;
    case Grade2: return ResultsTexts::ColumnGrade2;
    case Final: return ResultsTexts::ColumnFinal;
    case File: return ResultsTexts::ColumnFile;
    default: return {};
    }
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const ResultsRecord &rec = r.record;
    const int column = index.column();

    switch (role) {
    case ValidRole:
        return rec.valid;
    case FilePathRole:
        return m_files.value(r.file);
    case RawRole:
        switch (column) {
        case Date: return rec.date;
        case Time: return rec.time;
        case Pupil: return rec.valid ? rec.pupil : rec.line;
        case Class: return rec.className;
        case Grade1: return rec.valid ? QVariant(rec.grade1) : QVariant();
        case Grade2: return rec.valid ? QVariant(rec.grade2) : QVariant();
        case Final: return rec.valid ? QVariant(r.finalGrade) : QVariant();
        case File: return m_files.value(r.file);
        default: return {};
        }
    case Qt::DisplayRole:
        switch (column) {
        case Date: return rec.valid ? rec.date.toString(ResultsTexts::DateFormat) : ResultsTexts::NotRecord;
        case Time: return rec.valid ? rec.time.toString(ResultsTexts::TimeFormat) : QString();
        case File: return QFileInfo(m_files.value(r.file)).fileName();
        default: return data(index, RawRole);
        }
    case Qt::ToolTipRole:
        if (!rec.valid)
            return ResultsTexts::NotRecordTip.arg(rec.lineNumber).arg(m_files.value(r.file));
        if (column == File)
            return m_files.value(r.file);
        return {};
    case Qt::TextAlignmentRole:
        if (column == Pupil || column == File)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
    case Qt::FontRole:
        if (!rec.valid) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (!rec.valid)
            return QBrush(Qt::darkRed);
        return {};
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
