#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QAbstractItemModel;

// Writes the rows of any table model as CSV for spreadsheets: UTF-8 with a
// byte-order mark (so that Cyrillic opens intact), a header row, commas,
// CR LF line ends, and fields quoted where RFC 4180 needs it. Dates are
// written as ISO dates, times as hh:mm:ss, numbers as numbers.
class CsvWriter {
public:
    struct Column {
        QString title;
        int column = 0;
        int role = 0; // the role with the raw value
    };

    explicit CsvWriter(QList<Column> columns);

    QByteArray write(const QAbstractItemModel &model) const;

private:
    // One field as it stands in the file.
    static QString field(const QVariant &value);

    QList<Column> m_columns;
};
