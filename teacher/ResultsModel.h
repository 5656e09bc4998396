#pragma once

#include "ResultsRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

// The records of one or more results files as a table. It only holds the
// rows: dates, times and grades stay typed (RawRole), the display role formats
// them, and filtering and sorting are the proxy's business.
class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Time, Pupil, Class, Grade1, Grade2, Final, File, ColumnCount };
    enum Role {
        RawRole = Qt::UserRole, // QDate, QTime, QString or int, as the column holds
        ValidRole,              // bool: the line reads as a record
        FilePathRole,           // the full path of the row's file
    };

    struct Row {
        ResultsRecord record;
        int finalGrade = 0; // the final grade, from the two grades
        int file = 0;  // index into files()
        int pupil = -1; // the same for every attempt of one pupil of one class, see pupilKey()
        int nameRank = -1; // the place of the name in the order of names, once an order needed it
    };

    explicit ResultsModel(QObject *parent = nullptr);

    // Puts rows in an order: given the rows, it gives their new order as
    // indexes into them (and may note what it needs in the rows' nameRank).
    using Order = std::function<QList<int>(QList<Row> &rows)>;

    // The rows of `files`, replacing what was there, in file order or the
    // order set with setOrder().
    void setRows(const QStringList &files, QList<Row> rows);
    // Orders the rows now and after each setRows(); none: file order.
    void setOrder(Order order);
    // Reads the results files named; a file that cannot be read gives no rows
    // and a message in `problems`.
    static QList<Row> read(const QStringList &files, QStringList *problems);

    const Row &row(int index) const { return m_rows.at(index); }
    const QStringList &files() const { return m_files; }
    // The classes of the records, ordered by number, then letter.
    QStringList classes() const;
    bool hasRecordsWithoutClass() const;
    int invalidCount() const;

    // A pupil within a class: the class, and the name with its blanks
    // collapsed and case and "ё" set aside.
    static QString pupilKey(const ResultsRecord &record);
    // Case and "ё" set aside, as a teacher searching a surname expects.
    static QString fold(QStringView text);
    int pupilCount() const { return m_pupils; }

    static QString columnTitle(int column);
    static int compareClasses(const QString &a, const QString &b);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The records of a file's bytes, appended to `rows` as rows of `file`.
    static void appendRecords(const QByteArray &bytes, int file, QList<Row> &rows);

    QStringList m_files;
    // Puts the rows in order; gives the old row of each new one.
    QList<int> applyOrder();

    QList<Row> m_rows;
    int m_pupils = 0;
    Order m_order;
};
