#pragma once

#include <QList>
#include <QString>

class QPagedPaintDevice;
class ResultsFilter;

// The shown rows printed as a table: a title, a line that says which rows
// these are (class, dates, search), the number of records, and the rows under
// a header that every page repeats, then the summary of the rows. Drawn page
// by page, so that a year of a whole school prints in seconds.
class ResultsReport {
public:
    // `subtitle` describes the selection, e.g. "Класс 7Б, с 01.12.2026 по 31.12.2026".
    // False when the printer or the PDF file could not be written.
    static bool print(const ResultsFilter &model, const QList<int> &columns,
                      const QString &subtitle, QPagedPaintDevice *printer);
};
