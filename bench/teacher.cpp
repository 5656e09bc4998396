// infotest-bench-teacher: the teacher's results table against a short Python
// script that does the same job (bench/teacher-floor.py: read the records,
// sort them by name as Russian sorts, write them), each in fresh processes,
// in turn round by round; and what the teacher does in the table, timed in
// one process against its own floor where there is one.
//
//   infotest-bench-teacher [--rounds N] [--records N[,N...]]
//
// Figures (N rounds, default 11; files over 200,000 records max(5, N/2)):
//   open        spawn to the first paint of the table with its rows, the
//               window as infotest-results opens it, against the script's
//               spawn to exit;
//   peak memory of that process, and above a window opened on an empty
//               file, as a multiple of the file's size;
//   sort        by name, the view's sort and repaint of the first 100,000
//               records, each time on freshly read rows, against a std::sort
//               of the same names by QCollatorSortKeys made beforehand;
//   filter      one class chosen in the class list, a search typed;
//   CSV export  the whole table, through the menu's action;
//   summary     the class summary and the questions tab counted over all
//               rows, as a share of the open.
// The results files are written by infotest-bench-data, whose generator
// every benchmark reads.

#include "Child.h"
#include "FrmResults.h"
#include "QuestionsModel.h"
#include "ResultsDialogs.h"
#include "ResultsFilter.h"
#include "ResultsModel.h"
#include "ResultsSummary.h"
#include "Spawn.h"
#include "Translations.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace Bench;

namespace {

// The targets, each against a figure measured in the same run.
constexpr double OpenTarget = 1.0;      // no slower than the script
constexpr double SortTarget = 2.0;      // of a std::sort by precomputed keys
constexpr double SummaryBound = 0.20;   // what the summary adds to the open
constexpr double MemoryAim = 3.0;       // the file's size, above an empty window
constexpr int OpsRecords = 100'000;

// In the current folder, not in the results files' folder, which the window
// watches: an export there would reload the table.
const QString ExportName = QStringLiteral("export.csv");

// Answers the export's question with that file.
class BenchDialogs final : public ResultsDialogs {
public:
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QDir::current().absoluteFilePath(ExportName);
    }
    void warn(QWidget *, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

QTableView *tableOf(FrmResults &window)
{
    return window.findChild<QTableView *>(QStringLiteral("TblResults"));
}

// The teacher's program as infotest-results starts, on `file`; returns once
// the table is painted with its rows, and hands the window to `body` with
// the steady clock at: the application set up, the file read into the
// table, the table painted.
int withWindow(int argc, char **argv, const QString &file,
               const std::function<int(FrmResults &, qint64, qint64, qint64)> &body)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("infotest-results"));
    installRussianTranslations(app);
    const qint64 appReady = nowNs();
    FrmResults window(std::make_unique<BenchDialogs>());
    window.open({QFileInfo(file).absoluteFilePath()});
    const qint64 opened = nowNs();
    QTableView *table = tableOf(window);
    if (!table)
        return 1;
    QEventLoop loop;
    qint64 painted = 0;
    FirstPaint watch([table](QObject *o) { return o == table->viewport(); }, [&] {
        painted = nowNs();
        loop.quit();
    });
    window.show();
    loop.exec();
    return body(window, appReady, opened, painted);
}

// Reports the clock at main(), the application set up, the file read, the
// table painted, and the rows the table shows.
int openChild(int argc, char **argv, qint64 entered, const QString &file)
{
    return withWindow(argc, argv, file, [entered](FrmResults &window, qint64 app, qint64 opened, qint64 painted) {
        report({clockMs(entered), clockMs(app), clockMs(opened), clockMs(painted),
                double(tableOf(window)->model()->rowCount())});
        return 0;
    });
}

// What the teacher does in the open table, `rounds` rounds after one
// uncounted. Reports per round, in ms: the sort by name, the std::sort of
// the same names by precomputed keys, choosing a class, typing a search,
// the CSV export, and the summary with the questions counted.
int opsChild(int argc, char **argv, const QString &file, int rounds)
{
    return withWindow(argc, argv, file, [&](FrmResults &window, qint64, qint64, qint64) {
        QTableView *table = tableOf(window);
        auto *filter = qobject_cast<ResultsFilter *>(table->model());
        auto *classes = window.findChild<QComboBox *>(QStringLiteral("CboClass"));
        auto *search = window.findChild<QLineEdit *>(QStringLiteral("TxtSearch"));
        auto *exportCsv = window.findChild<QAction *>(QStringLiteral("ActExport"));
        if (!filter || !classes || classes->count() < 2 || !search || !exportCsv)
            return 1;
        const auto timed = [table](const std::function<void()> &what) {
            const qint64 start = nowNs();
            what();
            table->viewport()->repaint();
            return ms(start, nowNs());
        };
        QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<double> out;
        qsizetype sink = 0;
        for (int round = -1; round < rounds; ++round) {
            // Freshly read rows, in file order, know no order of names yet.
            table->sortByColumn(ResultsModel::Date, Qt::AscendingOrder);
            window.open(filter->records().files());
            QCoreApplication::processEvents();
            const ResultsModel &model = filter->records();
            QList<QCollatorSortKey> keys;
            keys.reserve(model.rowCount());
            for (int r = 0; r < model.rowCount(); ++r)
                keys.append(collator.sortKey(model.row(r).record.pupil));
            QList<int> order(keys.size());
            std::iota(order.begin(), order.end(), 0);
            const auto floorSort = [&] {
                const qint64 start = nowNs();
                std::sort(order.begin(), order.end(),
                          [&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
                return ms(start, nowNs());
            };
            const bool programFirst = round % 2 == 0;
            const double floorBefore = programFirst ? 0 : floorSort();
            const double sortName = timed([&] { table->sortByColumn(ResultsModel::Pupil, Qt::AscendingOrder); });
            const double floorAfter = programFirst ? floorSort() : 0;
            sink += order.front();

            const double classFilter = timed([&] { classes->setCurrentIndex(classes->count() / 2); });
            classes->setCurrentIndex(0);
            const double searched = timed([&] { search->setText(QStringLiteral("иван")); });
            search->clear();
            const double exported = timed([&] { exportCsv->trigger(); });
            sink += QFileInfo(ExportName).size();
            const qint64 start = nowNs();
            const ResultsSummary summary = ResultsSummary::of(*filter);
            QuestionsModel questions;
            questions.update(*filter);
            const double counted = ms(start, nowNs());
            sink += summary.records;
            if (round >= 0)
                out.insert(out.end(), {sortName, floorBefore + floorAfter, classFilter, searched, exported, counted});
        }
        if (sink == 0)
            return 1;
        report(out);
        return 0;
    });
}

// --- the parent ---------------------------------------------------------------

struct Setup {
    QString self, data, script, locales;
    const char *platform = "offscreen";
};

std::vector<std::string> childEnv(const Setup &s)
{
    return environmentWith({std::string("QT_QPA_PLATFORM=") + s.platform});
}

bool runSelf(const Setup &s, const std::vector<std::string> &args, ChildRun *run, bool quiet = false)
{
    std::vector<std::string> argv = {QFile::encodeName(s.self).toStdString(), "--child"};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawnMeasured(argv, childEnv(s), run, quiet);
}

// Writes `name` of `records` generated records in the current folder.
bool writeFile(const Setup &s, const QString &name, int records)
{
    ChildRun run;
    if (!spawnMeasured({QFile::encodeName(s.data).toStdString(), "--child", "write", std::to_string(records)},
                       environmentWith({"QT_QPA_PLATFORM=offscreen"}), &run))
        return false;
    QFile::remove(name);
    return QDir().mkpath(QFileInfo(name).path()) && QFile::rename(QStringLiteral("res.dt"), name);
}

struct OpenFigures {
    int records = 0;
    double fileMiB = 0;
    Series open[2], peak[2]; // the program, the script
    Series read, paint;      // the program: file read into the table, then shown to painted
};

bool measureOpen(const Setup &s, const QString &file, int records, int rounds, OpenFigures *f)
{
    f->records = records;
    f->fileMiB = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    const std::string path = QFile::encodeName(file).toStdString();
    for (int round = -1; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int which = (k + round + 1) % 2;
            ChildRun run;
            bool ok = false;
            if (which == 0) {
                ok = runSelf(s, {"open", path}, &run) && run.values.size() == 5 && int(run.values[4]) == records;
            } else {
                ok = spawnMeasured({"python3", QFile::encodeName(s.script).toStdString(), path, "floor-out.txt"},
                                   environmentWith({"LOCPATH=" + QFile::encodeName(s.locales).toStdString()}), &run)
                        && run.values.size() == 2 && int(run.values[0]) == records;
            }
            if (!ok) {
                std::fprintf(stderr, "infotest-bench-teacher: the %s failed on %d records\n",
                             which == 0 ? "program" : "script", records);
                return false;
            }
            if (round < 0)
                continue;
            const double done = which == 0 ? run.values[3] : clockMs(run.exited);
            f->open[which].values.push_back(done - clockMs(run.spawned));
            f->peak[which].values.push_back(run.peakMiB);
            if (which == 0) {
                f->read.values.push_back(run.values[2] - run.values[1]);
                f->paint.values.push_back(run.values[3] - run.values[2]);
            }
        }
    }
    return true;
}

QString number(double v, const char *unit)
{
    const int decimals = v < 1 ? 3 : v < 10 ? 2 : 1;
    return QString::number(v, 'f', decimals) + QLatin1String(unit);
}

void row(const char *figure, const char *method, const Series &s, const Series *floor, const char *unit)
{
    const QString ratio = floor ? QString::number(pairedRatio(s, *floor), 'f', 3) + u'x' : QStringLiteral("-");
    std::printf("| %-34s | %-50s | %10s | %10s | %10s | %7s |\n", figure, method, qPrintable(number(s.median(), unit)),
                qPrintable(number(s.min(), unit)), qPrintable(number(s.max(), unit)), qPrintable(ratio));
}

int usage(const char *self)
{
    std::fprintf(stderr, "usage: %s [--rounds N] [--records N[,N...]]\n", self);
    return 2;
}

const char *verdict(bool met) { return met ? "met" : "NOT MET"; }

} // namespace

int main(int argc, char **argv)
{
    const qint64 entered = nowNs();
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        qInstallMessageHandler(quietMessages);
        const std::string what = argv[2];
        const QString file = QFile::decodeName(argv[3]);
        int childArgc = 1;
        int rounds = 0;
        if (what == "open" && argc == 4)
            return openChild(childArgc, argv, entered, file);
        if (what == "ops" && argc == 5 && parseCount(argv[4], &rounds))
            return opsChild(childArgc, argv, file, rounds);
        return 2;
    }

    int rounds = 11;
    std::vector<int> sizes = {100'000, 1'000'000};
    if (!parseOptions(argc, argv, &rounds, &sizes))
        return usage(argv[0]);

    int coreArgc = 1;
    QCoreApplication app(coreArgc, argv);
    Setup s;
    const QString dir = QCoreApplication::applicationDirPath();
    s.self = QCoreApplication::applicationFilePath();
    s.data = dir + QLatin1String("/infotest-bench-data");
    s.script = QStringLiteral(INFOTEST_TEACHER_FLOOR);
    s.locales = dir + QLatin1String("/locale");
    QTemporaryDir folder, runtime;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::fprintf(stderr, "infotest-bench-teacher: no temporary folder\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The empty window: the program on an empty file.
    QFile empty(QStringLiteral("empty.dt"));
    if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    empty.close();
    // On X when a display can be had, as a teacher sees it; else offscreen.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        s.platform = "xcb";
        ChildRun probe;
        if (!runSelf(s, {"open", "empty.dt"}, &probe, true))
            s.platform = "offscreen";
    }
    double load[1] = {0};
    std::printf("infotest-bench-teacher: %d rounds, platform %s, %ld CPUs, load %.2f\n\n", rounds, s.platform,
                ::sysconf(_SC_NPROCESSORS_ONLN), ::getloadavg(load, 1) == 1 ? load[0] : -1.0);
    std::fflush(stdout);

    Series emptyPeak;
    for (int round = 0; round < rounds; ++round) {
        ChildRun run;
        if (!runSelf(s, {"open", "empty.dt"}, &run))
            return 1;
        emptyPeak.values.push_back(run.peakMiB);
    }

    std::vector<OpenFigures> opens;
    std::vector<double> ops;
    int opsRounds = 0;
    for (int records : sizes) {
        const QString file = QStringLiteral("files/res-%1.dt").arg(records);
        if (!writeFile(s, file, records)) {
            std::fprintf(stderr, "infotest-bench-teacher: cannot write %s\n", qPrintable(file));
            return 1;
        }
        OpenFigures f;
        if (!measureOpen(s, file, records, records > 200'000 ? std::max(5, rounds / 2) : rounds, &f))
            return 1;
        opens.push_back(f);
        if (records == OpsRecords) {
            ChildRun run;
            opsRounds = rounds;
            if (!runSelf(s, {"ops", QFile::encodeName(file).toStdString(), std::to_string(rounds)}, &run)
                || run.values.size() != size_t(6 * rounds)) {
                std::fprintf(stderr, "infotest-bench-teacher: the table's operations failed\n");
                return 1;
            }
            ops = run.values;
        }
    }

    std::printf("| %-34s | %-50s | %-10s | %10s | %10s | %7s |\n", "figure", "method", s.platform, "min", "max",
                "ratio");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(52, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(9, '-').c_str());
    row("empty window: peak memory", "infotest-results on an empty file", emptyPeak, nullptr, " MiB");
    for (const OpenFigures &f : opens) {
        const QByteArray size = QLocale(QLocale::English).toString(f.records).toLatin1();
        const QByteArray open = size + " records: usable table";
        const QByteArray peak = size + " records: peak memory";
        const QByteArray fileSize = "file " + QByteArray::number(f.fileMiB, 'f', 1) + " MiB";
        row(open.constData(), "infotest-results: spawn to table painted", f.open[0], &f.open[1], " ms");
        row("", "  of which: file read into the table", f.read, nullptr, " ms");
        row("", "  of which: shown to painted", f.paint, nullptr, " ms");
        row("", "script: spawn to exit (python3, strxfrm)", f.open[1], &f.open[1], " ms");
        row(peak.constData(), "infotest-results", f.peak[0], nullptr, " MiB");
        Series above;
        for (double v : f.peak[0].values)
            above.values.push_back((v - emptyPeak.median()) / f.fileMiB);
        row(fileSize.constData(), "  above the empty window, in file sizes", above, nullptr, "x");
        row("", "script (reference)", f.peak[1], nullptr, " MiB");
    }
    Series sortName, sortFloor, classFilter, search, csv, summary;
    for (size_t i = 0; i + 6 <= ops.size(); i += 6) {
        sortName.values.push_back(ops[i]);
        sortFloor.values.push_back(ops[i + 1]);
        classFilter.values.push_back(ops[i + 2]);
        search.values.push_back(ops[i + 3]);
        csv.values.push_back(ops[i + 4]);
        summary.values.push_back(ops[i + 5]);
    }
    const OpenFigures *ops100k = nullptr;
    for (const OpenFigures &f : opens)
        if (f.records == OpsRecords)
            ops100k = &f;
    if (ops100k) {
        row("100,000 records: sort by name", "the view's sort and repaint, rows fresh", sortName, &sortFloor, " ms");
        row("", "floor: std::sort by precomputed QCollatorSortKey", sortFloor, &sortFloor, " ms");
        row("100,000 records: filter", "one class chosen, repainted", classFilter, nullptr, " ms");
        row("", "a search typed, repainted", search, nullptr, " ms");
        row("100,000 records: CSV export", "the whole table, the menu's action", csv, nullptr, " ms");
        row("100,000 records: summary", "summary and questions of all rows", summary, nullptr, " ms");
    }

    std::printf("\ntargets:\n");
    for (const OpenFigures &f : opens) {
        const double ratio = pairedRatio(f.open[0], f.open[1]);
        std::printf("  usable table of %d records: %.3fx the script (<= %.3fx: %s)\n", f.records, ratio, OpenTarget,
                    verdict(ratio <= OpenTarget));
        const double above = (f.peak[0].median() - emptyPeak.median()) / f.fileMiB;
        std::printf("  peak memory at %d records: %.3fx the file's size above an empty window (aim %.1fx: %s)\n",
                    f.records, above, MemoryAim, verdict(above <= MemoryAim));
    }
    if (ops100k && opsRounds > 0) {
        const double sort = pairedRatio(sortName, sortFloor);
        std::printf("  sort by name of 100,000: %.3fx a std::sort by precomputed keys (<= %.1fx: %s)\n", sort,
                    SortTarget, verdict(sort <= SortTarget));
        const double open = ops100k->open[0].median();
        const double share = summary.median() / (open - summary.median());
        std::printf("  summary at 100,000: %.3f of the rest of the open (%.1f ms of %.1f ms; <= %.2f: %s)\n", share,
                    summary.median(), open, SummaryBound, verdict(share <= SummaryBound));
    }
    return 0;
}
