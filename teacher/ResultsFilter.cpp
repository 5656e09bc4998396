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
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_nameRanks.clear();
        m_chosenStale = true;
    });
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

void ResultsFilter::rankNames() const
{
    // The names' collation keys, made once and sorted once: each row then
    // has its name's place in that order, and a comparison is of two numbers.
    const int rows = m_model->rowCount();
    QList<QCollatorSortKey> keys;
    keys.reserve(rows);
    for (int r = 0; r < rows; ++r)
        keys.append(m_collator.sortKey(m_model->row(r).record.pupil));
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
    m_nameRanks.resize(rows);
    int rank = 0;
    for (int i = 0; i < rows; ++i) {
        if (i > 0 && keys.at(order.at(i - 1)).compare(keys.at(order.at(i))) != 0)
            ++rank;
        m_nameRanks[order.at(i)] = rank;
    }
}

bool ResultsFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const ResultsModel::Row &a = m_model->row(left.row());
    const ResultsModel::Row &b = m_model->row(right.row());
    const ResultsRecord &ra = a.record;
    const ResultsRecord &rb = b.record;

    // Lines that are no record come first in ascending order, in file order.
    if (ra.valid != rb.valid)
        return !ra.valid;
    if (!ra.valid)
        return false;

    int c = 0;
    switch (left.column()) {
    case ResultsModel::Date:
        c = compareValues(ra.date, rb.date);
        if (c == 0)
            c = compareValues(ra.time, rb.time);
        break;
    case ResultsModel::Time: c = compareValues(ra.time, rb.time); break;
    case ResultsModel::Pupil:
        if (m_nameRanks.size() != m_model->rowCount())
            rankNames();
        c = compareValues(m_nameRanks.at(left.row()), m_nameRanks.at(right.row()));
        break;
    case ResultsModel::Class:
        // Records without a class after all classes.
        if (ra.className.isEmpty() != rb.className.isEmpty())
            c = ra.className.isEmpty() ? 1 : -1;
        else
            c = ResultsModel::compareClasses(ra.className, rb.className);
        break;
    case ResultsModel::Grade1: c = compareValues(ra.grade1, rb.grade1); break;
    case ResultsModel::Grade2: c = compareValues(ra.grade2, rb.grade2); break;
    case ResultsModel::Final: c = compareValues(a.finalGrade, b.finalGrade); break;
    case ResultsModel::File: c = compareValues(a.file, b.file); break;
    default: break;
    }
    return c < 0;
}
