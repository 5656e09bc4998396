#pragma once

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>

#include <optional>

#include "ResultsModel.h"

// What the table shows of the model: one class (or the records without one),
// a range of dates, and names containing a search text; sorted by the typed
// values of any column. Everything that shows or exports rows reads this proxy.
// It reads the rows' records from the model itself, not through data(): a
// filter or sort of a million rows would otherwise make millions of QVariants.
class ResultsFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Which of a pupil's attempts show: the latest, the best (by the final
    // grade, then the sum of the two, then the later), or all of them.
    enum class Attempts { Last, Best, All };

    explicit ResultsFilter(ResultsModel *model, QObject *parent = nullptr);

    void setAttempts(Attempts attempts);
    Attempts attempts() const { return m_attempts; }

    // No value: every class. An empty text: the records without a class.
    void setClassFilter(const std::optional<QString> &className);
    std::optional<QString> classFilter() const { return m_class; }
    // A null date leaves that end of the range open; both ends are included.
    void setDateRange(const QDate &from, const QDate &to);
    QDate dateFrom() const { return m_from; }
    QDate dateTo() const { return m_to; }
    // Part of the pupil's name, in any case; "е" also finds "ё".
    void setNameFilter(const QString &text);

    // How many of the rows shown are records, not lines that are no record.
    int recordCount() const;
    const ResultsModel &records() const { return *m_model; }
    // Sorts by the typed values of a column (-1: file order). The rows are
    // put in order in the model, where a sort of 100,000 is one std::sort
    // rather than the proxy's comparisons through model indexes.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The model's row behind shown row `row`.
    const ResultsModel::Row &shownRow(int row) const;
    // Whether the class, dates and name let a model row show, whichever of
    // its pupil's attempts the choice of attempts shows.
    bool narrowedIn(int sourceRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refilter();
    // The attempt of each pupil that shows, by source row, when not all do.
    void choose() const;


    ResultsModel *m_model;
    std::optional<QString> m_class;
    QDate m_from;
    QDate m_to;
    QString m_name; // folded, see fold()
    QCollator m_collator;
    Attempts m_attempts = Attempts::All;
    mutable QList<bool> m_chosen; // by source row
    mutable bool m_chosenStale = true;

};
