#include "ResultsFilter.h"

#include "ResultsModel.h"

#include <QLocale>

#include <numeric>

namespace {

QString fold(const QString &text)
{
    return ResultsModel::fold(text);
}

template <typename T>
int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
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
// once from the names' collation keys: a sort compares two numbers.
void rankNames(QList<ResultsModel::Row> &rows, const QCollator &collator)
{
    if (rows.isEmpty() || rows.front().nameRank >= 0)
        return;
    QList<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const ResultsModel::Row &row : rows)
        keys.append(collator.sortKey(row.record.pupil));
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && keys.at(order.at(i - 1)).compare(keys.at(order.at(i))) != 0)
            ++rank;
        rows[order.at(i)].nameRank = rank;
    }
}

int compareRows(const ResultsModel::Row &a, const ResultsModel::Row &b, int column)
{
    const ResultsRecord &ra = a.record;
    const ResultsRecord &rb = b.record;
    // Lines that are no record come first in ascending order, in file order.
    if (ra.valid != rb.valid)
        return ra.valid ? 1 : -1;
    if (!ra.valid)
        return 0;
    switch (column) {
    case ResultsModel::Date:
        if (const int c = compareValues(ra.date, rb.date))
            return c;
        return compareValues(ra.time, rb.time);
    case ResultsModel::Time: return compareValues(ra.time, rb.time);
    case ResultsModel::Pupil: return compareValues(a.nameRank, b.nameRank);
    case ResultsModel::Class:
        // Records without a class after all classes.
        if (ra.className.isEmpty() != rb.className.isEmpty())
            return ra.className.isEmpty() ? 1 : -1;
        return ResultsModel::compareClasses(ra.className, rb.className);
    case ResultsModel::Grade1: return compareValues(ra.grade1, rb.grade1);
    case ResultsModel::Grade2: return compareValues(ra.grade2, rb.grade2);
    case ResultsModel::Final: return compareValues(a.finalGrade, b.finalGrade);
    case ResultsModel::File: return compareValues(a.file, b.file);
    default: return 0;
    }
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
            QList<int> sorted(rows.size());
            std::iota(sorted.begin(), sorted.end(), 0);
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
                const ResultsModel::Row &ra = rows.at(a);
                const ResultsModel::Row &rb = rows.at(b);
                const bool fileOrder = std::pair(ra.file, ra.record.lineNumber) < std::pair(rb.file, rb.record.lineNumber);
                const int c = order == Qt::AscendingOrder ? compareRows(ra, rb, column) : compareRows(rb, ra, column);
                return c != 0 ? c < 0 : fileOrder;
            });
            return sorted;
        });
    }
    // The proxy keeps the model's order.
    QSortFilterProxyModel::sort(-1, order);
}
