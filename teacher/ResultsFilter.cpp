#include "ResultsFilter.h"

#include "ResultsModel.h"

#include <QLocale>

#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

QString fold(const QString &text)
{
    return ResultsModel::fold(text);
}

} // namespace

ResultsFilter::ResultsFilter(ResultsModel *model, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_model(model)
    , m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSourceModel(model);
    // The chosen attempts are kept by source row: stale once rows move.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_chosenStale = true; });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_chosenStale = true; });
}

void ResultsFilter::setClassFilter(const std::optional<QString> &className)
{
    if (className == m_class)
        return;
    m_class = className;
    refilter();
}

void ResultsFilter::setDateRange(const QDate &from, const QDate &to)
{
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    refilter();
}

void ResultsFilter::setNameFilter(const QString &text)
{
    const QString folded = fold(text.trimmed());
    if (folded == m_name)
        return;
    m_name = folded;
    refilter();
}

void ResultsFilter::setAttempts(Attempts attempts)
{
    if (attempts == m_attempts)
        return;
    m_attempts = attempts;
    refilter();
}

void ResultsFilter::refilter()
{
    m_chosenStale = true;
    // Not invalidateFilter(): that tells the view of every run of rows that
    // comes or goes, thousands of signals when one class of many is chosen.
    // One layout change is as quick for ten rows as for 100,000.
    invalidate();
}

int ResultsFilter::recordCount() const
{
    int records = 0;
    for (int r = 0, rows = rowCount(); r < rows; ++r)
        records += shownRow(r).record.valid ? 1 : 0;
    return records;
}

const ResultsModel::Row &ResultsFilter::shownRow(int row) const
{
    return m_model->row(mapToSource(index(row, 0)).row());
}

void ResultsFilter::choose() const
{
    m_chosenStale = false;
    m_chosen.clear();
    if (m_attempts == Attempts::All)
        return;
    const int rows = m_model->rowCount();
    m_chosen.fill(false, rows);
    // The later of two is the one further down: files in the order opened.
    const auto better = [this](const ResultsModel::Row &a, const ResultsModel::Row &b) {
        const ResultsRecord &ra = a.record;
        const ResultsRecord &rb = b.record;
        if (m_attempts == Attempts::Best) {
            if (a.finalGrade != b.finalGrade)
                return a.finalGrade > b.finalGrade;
            if (ra.grade1 + ra.grade2 != rb.grade1 + rb.grade2)
                return ra.grade1 + ra.grade2 > rb.grade1 + rb.grade2;
        }
        return std::pair(ra.date, ra.time) >= std::pair(rb.date, rb.time);
    };
    QList<int> chosen(m_model->pupilCount(), -1); // source row by pupil
    for (int r = 0; r < rows; ++r) {
        const ResultsModel::Row &row = m_model->row(r);
        if (!row.record.valid || !narrowedIn(r))
            continue;
        int &best = chosen[row.pupil];
        if (best < 0 || better(row, m_model->row(best)))
            best = r;
    }
    for (const int r : chosen)
        if (r >= 0)
            m_chosen[r] = true;
}

bool ResultsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!narrowedIn(sourceRow))
        return false;
    if (m_attempts == Attempts::All || !m_model->row(sourceRow).record.valid)
        return true;
    if (m_chosenStale)
        choose();
    return m_chosen.value(sourceRow);
}

bool ResultsFilter::narrowedIn(int sourceRow) const
{
    const ResultsRecord &r = m_model->row(sourceRow).record;
    if (!r.valid) {
        // A line that is no record belongs to no class and no date; it shows
        // while nothing narrows the table but a search that finds its text.
        if (m_class || m_from.isValid() || m_to.isValid())
            return false;
        return m_name.isEmpty() || fold(r.line).contains(m_name);
    }
    if (m_class && r.className != *m_class)
        return false;
    if (m_from.isValid() && r.date < m_from)
        return false;
    if (m_to.isValid() && r.date > m_to)
        return false;
    return m_name.isEmpty() || fold(r.pupil).contains(m_name);
}

namespace {

// The pupils' names in the order of `collator`, as numbers in the rows, made
// once from the names' collation keys: a sort compares two numbers. A name
// comes back in many attempts: each distinct one gets its key once.
void rankNames(QList<ResultsModel::Row> &rows, const QCollator &collator)
{
    if (rows.isEmpty() || rows.front().nameRank >= 0)
        return;
    QHash<QString, int> distinct; // name -> index into keys
    QList<QCollatorSortKey> keys;
    QList<int> nameOf(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString &name = rows.at(r).record.pupil;
        auto it = distinct.constFind(name);
        if (it == distinct.cend()) {
            it = distinct.insert(name, int(keys.size()));
            keys.append(collator.sortKey(name));
        }
        nameOf[r] = *it;
    }
    QList<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
    QList<int> rankOf(keys.size());
    int rank = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && keys.at(order.at(i - 1)).compare(keys.at(order.at(i))) != 0)
            ++rank;
        rankOf[order.at(i)] = rank;
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        rows[r].nameRank = rankOf.at(nameOf.at(r));
}

// A row's place by one column as one number: rows sort by these numbers
// alone, without reaching back into the records. Lines that are no record
// come before every record.
qint64 sortKey(const ResultsModel::Row &row, int column, const QHash<QString, int> &classRanks)
{
    const ResultsRecord &r = row.record;
    if (!r.valid)
        return std::numeric_limits<qint64>::min();
    switch (column) {
    case ResultsModel::Date: return r.date.toJulianDay() * 86400 + r.time.msecsSinceStartOfDay() / 1000;
    case ResultsModel::Time: return r.time.msecsSinceStartOfDay();
    case ResultsModel::Pupil: return row.nameRank;
    case ResultsModel::Class: return classRanks.value(r.className);
    case ResultsModel::Grade1: return r.grade1;
    case ResultsModel::Grade2: return r.grade2;
    case ResultsModel::Final: return row.finalGrade;
    case ResultsModel::File: return row.file;
    default: return 0;
    }
}

// The classes in order, 7Б before 10А, and the records without one after all.
QHash<QString, int> rankClasses(const QList<ResultsModel::Row> &rows)
{
    QHash<QString, int> ranks;
    for (const ResultsModel::Row &row : rows)
        ranks.insert(row.record.className, 0);
    QStringList classes = ranks.keys();
    classes.removeAll(QString());
    std::sort(classes.begin(), classes.end(),
              [](const QString &a, const QString &b) { return ResultsModel::compareClasses(a, b) < 0; });
    for (qsizetype i = 0; i < classes.size(); ++i)
        ranks[classes.at(i)] = int(i);
    ranks[QString()] = int(classes.size());
    return ranks;
}

} // namespace

void ResultsFilter::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ResultsModel::ColumnCount) {
        m_model->setOrder({});
    } else {
        // Rows that compare equal stay in file order, either way round.
        m_model->setOrder([column, order, collator = m_collator](QList<ResultsModel::Row> &rows) {
            if (column == ResultsModel::Pupil)
                rankNames(rows, collator);
            const QHash<QString, int> classRanks = column == ResultsModel::Class ? rankClasses(rows)
                                                                                 : QHash<QString, int>();
            struct Key {
                qint64 value;
                qint64 fileOrder; // file, then line
                int row;
            };
            std::vector<Key> keys;
            keys.reserve(size_t(rows.size()));
            for (int r = 0; r < rows.size(); ++r) {
                const ResultsModel::Row &row = rows.at(r);
                qint64 value = sortKey(row, column, classRanks);
                // Descending: the order turned, lines that are no record last.
                if (order == Qt::DescendingOrder)
                    value = value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
                keys.push_back({value, qint64(row.file) << 32 | row.record.lineNumber, r});
            }
            const auto before = [](const Key &a, const Key &b) {
                return std::tie(a.value, a.fileOrder, a.row) < std::tie(b.value, b.fileOrder, b.row);
            };
            // By date, the files are often in order already.
            if (!std::is_sorted(keys.begin(), keys.end(), before))
                std::sort(keys.begin(), keys.end(), before);
            QList<int> sorted;
            sorted.reserve(rows.size());
            for (const Key &k : keys)
                sorted.append(k.row);
            return sorted;
        });
    }
    // The proxy keeps the model's order.
    QSortFilterProxyModel::sort(-1, order);
}
