/*
 * Turns a table model into CSV bytes: write() puts the titles and then each row through the
 * quoting, cell by cell, in the order of the columns it was given.
 */
#include "CsvWriter.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTime>
#include <QVariant>

namespace {

QString quoted(const QString &text)
{
    // A text that a spreadsheet would take for a formula (a name typed as
    // "=..." or "+...") is kept as text with a leading apostrophe.
    QString value = text;
    if (!value.isEmpty() && QStringView(u"=+-@\t\r").contains(value.front()))
        value.prepend(u'\'');
    // A plain text goes out as it is; otherwise inner quotes are doubled, so that 5"A,B becomes
    // "5""A,B".
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n')
        && !value.contains(u'\r'))
        return value;
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

} // namespace

CsvWriter::CsvWriter(QList<Column> columns)
    : m_columns(std::move(columns))
{
}

QString CsvWriter::field(const QVariant &value)
{
    // Numbers pass by quoted(): there -5 would gain an apostrophe and become text.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toString();
    default:
        return quoted(value.toString());
    }
}

QByteArray CsvWriter::write(const QAbstractItemModel &model) const
{
    QString text;
    const auto endLine = [&text] { text += QStringLiteral("\r\n"); };
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            text += u',';
        text += quoted(m_columns.at(c).title);
    }
    endLine();
    const int rows = model.rowCount();
    // The rows come in the model's own order, so a filter gives just what it lets through.
    for (int r = 0; r < rows; ++r) {
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                text += u',';
            const Column &column = m_columns.at(c);
            text += field(model.data(model.index(r, column.column), column.role));
        }
        endLine();
    }
    // The mark is put before the bytes, after the conversion to UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
