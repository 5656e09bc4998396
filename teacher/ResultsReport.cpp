#include "ResultsReport.h"

#include "ResultsFilter.h"
#include "ResultsModel.h"
#include "ResultsTexts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Shares of the page's width by column: the name gets the most.
double columnWeight(int column)
{
    switch (column) {
    case ResultsModel::Date: return 12;
    case ResultsModel::Time: return 10;
    case ResultsModel::Pupil: return 34;
    case ResultsModel::File: return 16;
    default: return 8;
    }
}

QFont font(double points, bool bold = false)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

bool ResultsReport::print(const ResultsFilter &model, const QList<int> &columns,
                          const QString &subtitle, QPagedPaintDevice *printer)
{
    QPainter painter(printer);
    if (!painter.isActive())
        return false;
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->logicalDpiX()).size());

    const QFont titleFont = font(16, true);
    const QFont subtitleFont = font(11);
    const QFont headFont = font(10, true);
    const QFont cellFont = font(10);
    // Font metrics on the printer itself: its resolution, not the screen's.
    const QFontMetricsF cellMetrics(cellFont, printer);
    const double rowHeight = cellMetrics.height() * 1.5;
    const double padding = cellMetrics.averageCharWidth() * 0.6;

    double totalWeight = 0;
    for (const int c : columns)
        totalWeight += columnWeight(c);
    QList<double> lefts;
    QList<double> widths;
    double x = page.left();
    for (const int c : columns) {
        lefts.append(x);
        widths.append(page.width() * columnWeight(c) / totalWeight);
        x += widths.back();
    }

    const QPen grid(Qt::gray, 0);
    const auto drawCell = [&](int i, double top, const QString &text, Qt::Alignment alignment) {
        const QRectF cell(lefts.at(i), top, widths.at(i), rowHeight);
        painter.setPen(grid);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
        const QString shown = QFontMetricsF(painter.font(), printer).elidedText(text, Qt::ElideRight, inner.width());
        painter.drawText(inner, int(alignment | Qt::AlignVCenter), shown);
    };
    const auto drawHeader = [&](double top) {
        painter.fillRect(QRectF(page.left(), top, page.width(), rowHeight), QColor(0xE8, 0xE8, 0xE8));
        painter.setFont(headFont);
        for (qsizetype i = 0; i < columns.size(); ++i)
            drawCell(int(i), top, model.headerData(columns.at(i), Qt::Horizontal).toString(), Qt::AlignHCenter);
        painter.setFont(cellFont);
        return top + rowHeight;
    };
    int pageNumber = 1;
    const auto drawPageNumber = [&] {
        painter.setFont(cellFont);
        painter.setPen(Qt::black);
        painter.drawText(page, int(Qt::AlignRight | Qt::AlignBottom), QString::number(pageNumber));
    };

    // The title block, on the first page only.
    double y = page.top();
    // Lines that are no record print too, but are not counted.
    for (const auto &[text, f] : {std::pair{ResultsTexts::Title, titleFont}, std::pair{subtitle, subtitleFont},
                                  std::pair{ResultsTexts::Count.arg(model.recordCount()), subtitleFont}}) {
        painter.setFont(f);
        const double height = QFontMetricsF(f, printer).height() * 1.3;
        painter.drawText(QRectF(page.left(), y, page.width(), height), int(Qt::AlignCenter), text);
        y += height;
    }
    y = drawHeader(y + rowHeight * 0.5);
    const double bottom = page.bottom() - rowHeight * 1.5; // room for the page number

    for (int r = 0, rows = model.rowCount(); r < rows; ++r) {
        if (y + rowHeight > bottom) {
            drawPageNumber();
            printer->newPage();
            ++pageNumber;
            y = drawHeader(page.top());
        }
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model.index(r, columns.at(i));
            const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            drawCell(int(i), y, index.data().toString(), alignment ? alignment : Qt::AlignLeft);
        }
        y += rowHeight;
    }
    drawPageNumber();
    return painter.end();
}
