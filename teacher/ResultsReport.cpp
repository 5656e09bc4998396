#include "ResultsReport.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QPagedPaintDevice>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

namespace {
QString countText() { return QStringLiteral("Записей: %1"); }
} // namespace

QString ResultsReport::title()
{
    return QStringLiteral("Результаты теста по информатике");
}

QTextDocument *ResultsReport::build(const QAbstractItemModel &model, const QList<int> &columns,
                                    const QString &subtitle)
{
    auto *document = new QTextDocument;
    QTextCursor cursor(document);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat heading;
    heading.setFontPointSize(16);
    heading.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(centred);
    cursor.insertText(title(), heading);
    QTextCharFormat plain;
    plain.setFontPointSize(11);
    cursor.insertBlock(centred);
    const int rows = model.rowCount();
    cursor.insertText(subtitle, plain);
    cursor.insertBlock(centred);
    cursor.insertText(countText().arg(rows), plain);
    cursor.insertBlock();

    QTextTableFormat tableFormat;
    tableFormat.setHeaderRowCount(1); // repeated on every page
    tableFormat.setCellPadding(3);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(1);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setBorderBrush(QBrush(Qt::gray));
    tableFormat.setTopMargin(8);
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable *table = cursor.insertTable(rows + 1, int(columns.size()), tableFormat);

    QTextCharFormat head = plain;
    head.setFontWeight(QFont::Bold);
    QTextCharFormat cellText;
    cellText.setFontPointSize(10);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        QTextTableCell headCell = table->cellAt(0, int(c));
        QTextCharFormat shade = headCell.format();
        shade.setBackground(QColor(0xE8, 0xE8, 0xE8));
        headCell.setFormat(shade);
        QTextCursor cell = headCell.firstCursorPosition();
        cell.insertText(model.headerData(columns.at(c), Qt::Horizontal).toString(), head);
        for (int r = 0; r < rows; ++r) {
            cell = table->cellAt(r + 1, int(c)).firstCursorPosition();
            cell.insertText(model.data(model.index(r, columns.at(c))).toString(), cellText);
        }
    }
    return document;
}

void ResultsReport::print(const QAbstractItemModel &model, const QList<int> &columns,
                          const QString &subtitle, QPagedPaintDevice *printer)
{
    const std::unique_ptr<QTextDocument> document(build(model, columns, subtitle));
    document->print(printer);
}
