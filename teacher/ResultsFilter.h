#pragma once

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>

#include <optional>

class ResultsModel;

// What the table shows of the model: one class (or the records without one),
// a range of dates, and names containing a search text; sorted by the typed
// values of any column. Everything that shows or exports rows reads this proxy.
// It reads the rows' records from the model itself, not through data(): a
// sort of a million rows would otherwise make tens of millions of QVariants.
class ResultsFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ResultsFilter(ResultsModel *model, QObject *parent = nullptr);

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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void refilter();

    const ResultsModel *m_model;
    std::optional<QString> m_class;
    QDate m_from;
    QDate m_to;
    QString m_name; // folded, see fold()
    QCollator m_collator;
    // The collation keys of the pupils' names, by source row, made at the
    // first sort by name after the rows changed: comparing two keys is a
    // comparison of bytes, where the collator would compare two texts anew.
    mutable QList<QCollatorSortKey> m_nameKeys;
};
