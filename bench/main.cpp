// infotest-bench: how fast the program starts, opens the results viewer,
// switches pages and records a finished test, each figure beside a floor
// measured in the same run, alternating with it round by round.
//
//   infotest-bench [--rounds N] [--records N[,N...]]
//
// N rounds (default 15) of each figure; start-up gets 3N, the viewer on files
// over 200,000 records max(5, N/3).
// Everything that a pupil or a teacher waits for is measured in fresh
// processes: the bench runs itself again as a child (--child ...), which
// starts as the program starts (Startup, FrmMain) or as a floor does and
// reports its times on stdout; the bench reaps it and takes its peak memory
// from the kernel. The floors:
//   text floor  a bare 690 x 555 window with the program's title and one
//               QLabel in the title page's font: what any window that shows
//               text costs;
//   empty       the same window with no title and no text, for reference;
//   viewer floor a modal QDialog of the viewer's size with a bare
//               QPlainTextEdit of its box, opened by a click on a painted
//               window in a fresh process; reads the same file and decodes it
//               (QString::fromUtf8) inside the clock, and puts the text in once
//               the box has its size.
// Each is measured on the X platform when a display is set, and offscreen.
// Appending a record runs in this process against a bare QFile append that
// is flushed to the disk as the program's is; decoding 100,000 records, in a
// child, against QString::fromUtf8 of the same bytes. The results files are
// made by the generator (Generator.h), in a child too (infotest-bench-data):
// the kernel counts a spawned child's peak memory from its parent's, so the
// bench stays small.

#include "Child.h"
#include "Spawn.h"
#include "FrmMain.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "Startup.h"
#include "TestRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Bench;

constexpr int Pages = TestRun::ResultPage; // the 15 question pages

// The targets, each a ratio to a floor measured in the same run.
constexpr double FirstPaintTarget = 1.10; // on X; offscreen leaves out the X set-up
constexpr double PeakMemoryTarget = 1.10;
constexpr double ViewerOpenTarget = 1.2;  // the first open of 100,000 records
// Decoding 100,000 records for the viewer against QString::fromUtf8 of the
// same bytes: the ratios measured with the decoding of 2026-12-31 (one
// QString::fromUtf8 and a check for files that are UTF-8 throughout, a second
// pass for the others), medians of five runs of 45 rounds, which a rewrite
// may exceed by half at most.
constexpr double DecodeBaseline = 2.31;     // a few Windows-1251 lines
constexpr double DecodeUtf8Baseline = 1.95; // UTF-8 throughout
constexpr double DecodeGrowth = 1.5;

// --- children -----------------------------------------------------------------

// The program's start-up. Reports the steady clock in ms at: main() entered,
// QApplication ready, window built, first paint done, and its other pages
// built after that paint.
int startupChild(int argc, char **argv, qint64 entered)
{
    QApplication app(argc, argv);
    Startup::setUp(app);
    const qint64 appReady = nowNs();
    auto *window = new FrmMain;
    const qint64 built = nowNs();
    FirstPaint watch([window](QObject *o) { return o == window; }, [&] {
        const qint64 painted = nowNs();
        // The program builds its other pages straight after; the process is
        // not done until it has.
        window->ensurePagesBuilt();
        const qint64 ready = nowNs();
        report({clockMs(entered), clockMs(appReady), clockMs(built), clockMs(painted), clockMs(ready)});
        app.quit();
    });
    window->show();
    const int rc = app.exec();
    delete window;
    return rc;
}

// Starts the program as it starts for a pupil, waits until its title page
// is painted and its pages are built, and hands the window to `body`.
int withProgram(int argc, char **argv, const std::function<int(FrmMain &)> &body)
{
    QApplication app(argc, argv);
    Startup::setUp(app);
    FrmMain window;
    showAndWaitPainted(&window);
    window.ensurePagesBuilt();
    return body(window);
}

// The viewer, first open in a fresh process: a click on "Результаты" of a
// painted main window. Reports ms to the text painted and ms to the viewer
// gone again.
int viewerChild(FrmMain &window)
{
    auto *results = window.findChild<QAbstractButton *>(QStringLiteral("CmdResult"));
    if (!results)
        return 1;
    qint64 shown = 0, closeStart = 0, closed = 0;
    FirstPaint watch(isViewerText, [&] {
        shown = closeStart = nowNs();
        if (QWidget *viewer = QApplication::activeModalWidget()) {
            QObject::connect(viewer, &QObject::destroyed, [&] { closed = nowNs(); });
            viewer->close();
        }
    });
    const qint64 start = nowNs();
    // The file is read on the results store's worker; the viewer opens when
    // its answer arrives, and is closed and destroyed in its own event loop.
    results->click();
    QDeadlineTimer deadline(60'000);
    while (!closed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!shown || !closed)
        return 1;
    report({ms(start, shown), ms(closeStart, closed)});
    return 0;
}

// Page switches in a fresh process: the first visit of each question page
// (question 1: from the registration dialog's OK to the page painted; the
// others: "Следующий"), then warm visits, Next and Back over all pages.
// Reports the 15 first visits, then the median warm visit of each page.
int pagesChild(FrmMain &window, int warmRounds)
{
    // Delivers the repaint that a page switch asked for, now rather than on
    // the next turn of the event loop, so that drawing the new page is timed.
    auto paintNow = [&] { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); };

    std::vector<double> first(size_t(Pages), 0.0);
    qint64 accepted = 0;
    QTimer answer;
    answer.setInterval(2);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            answer.stop();
            dialog->setTextValue(QStringLiteral("Бенчмарк Иван, 9а"));
            accepted = nowNs();
            dialog->accept();
        }
    });
    answer.start();
    window.CmdBegin_Click();
    paintNow();
    first[0] = ms(accepted, nowNs());
    if (window.run().state() != RunState::Running)
        return 1;
    QCoreApplication::processEvents();

    auto timed = [&](void (FrmMain::*slot)(), int expected) {
        const qint64 start = nowNs();
        (window.*slot)();
        paintNow();
        const double took = ms(start, nowNs());
        QCoreApplication::processEvents();
        return window.run().currentQuestion() == expected ? took : -1.0;
    };
    for (int page = 1; page < Pages; ++page) {
        first[size_t(page)] = timed(&FrmMain::CmdNext_Click, page);
        if (first[size_t(page)] < 0)
            return 1;
    }
    auto warm = std::vector<std::vector<double>>(size_t(Pages));
    for (int round = 0; round < warmRounds; ++round) {
        for (int page = Pages - 2; page >= 0; --page)
            warm[size_t(page)].push_back(timed(&FrmMain::CmdBack_Click, page));
        for (int page = 1; page < Pages; ++page)
            warm[size_t(page)].push_back(timed(&FrmMain::CmdNext_Click, page));
    }
    std::vector<double> out = first;
    for (std::vector<double> &w : warm) {
        if (std::any_of(w.begin(), w.end(), [](double v) { return v < 0; }))
            return 1;
        std::sort(w.begin(), w.end());
        out.push_back(w[w.size() / 2]);
    }
    report(out);
    return 0;
}

// --- the parent: spawning and reaping children --------------------------------

// The bench itself, for the program's children; the floors' own small
// program, which links nothing but Qt Widgets; and the data's, which makes
// and decodes results files, so that the program's children link only what
// the program links.
QByteArray childProgram(const std::string &which)
{
    const QString dir = QCoreApplication::applicationDirPath();
    if (which == "floor")
        return QFile::encodeName(dir + QLatin1String("/infotest-bench-floor"));
    if (which == "data")
        return QFile::encodeName(dir + QLatin1String("/infotest-bench-data"));
    return QFile::encodeName(QCoreApplication::applicationFilePath());
}

// Runs `args` (first word "floor" for the floors' program, "data" for the
// data's) as a child on `platform`, reads its report and reaps it; a `quiet`
// child's complaints are not shown.
bool spawnChild(std::vector<std::string> args, const char *platform, ChildRun *run, bool quiet = false)
{
    std::string which;
    if (!args.empty() && (args.front() == "floor" || args.front() == "data")) {
        which = args.front();
        args.erase(args.begin());
    }
    std::vector<std::string> argv = {childProgram(which).toStdString(), "--child"};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawnMeasured(std::move(argv), environmentWith({std::string("QT_QPA_PLATFORM=") + platform}),
                                run, quiet);
}

// --- figures ----------------------------------------------------------------


// Runs `kinds` children in alternating order, `rounds` counted rounds after
// one warm-up round that brings libraries and fonts into the cache; each
// child's run goes to `take` with the kind's index.
bool alternate(int rounds, const std::vector<std::vector<std::string>> &kinds, const char *platform,
               const std::function<void(size_t, const ChildRun &)> &take)
{
    const size_t n = kinds.size();
    for (int round = -1; round < rounds; ++round) {
        for (size_t k = 0; k < n; ++k) {
            const size_t which = (k + size_t(round + 1)) % n; // no kind always first
            ChildRun run;
            if (!spawnChild(kinds[which], platform, &run)) {
                std::fprintf(stderr, "infotest-bench: child '%s' failed on %s\n",
                             kinds[which].front().c_str(), platform);
                return false;
            }
            if (round >= 0)
                take(which, run);
        }
    }
    return true;
}

// Start-up, by kind: 0 the program, 1 the text floor, 2 the empty window.
struct StartupFigures {
    Series paint[3], exit[3], peak[3];
    Series load[3], app[3], build[3], show[3], close[3]; // phases
    Series pages;                                        // the program's, after its first paint
};

bool measureStartup(int rounds, const char *platform, StartupFigures *f)
{
    const std::vector<std::vector<std::string>> kinds = {
        {"startup"}, {"floor", "startup", "text"}, {"floor", "startup", "empty"}};
    return alternate(rounds, kinds, platform, [f](size_t k, const ChildRun &run) {
        const std::vector<double> &t = run.values; // main, app, built, painted, ready
        if (t.size() != 5)
            return;
        const double spawned = clockMs(run.spawned), exited = clockMs(run.exited);
        f->paint[k].values.push_back(t[3] - spawned);
        f->exit[k].values.push_back(exited - spawned);
        f->peak[k].values.push_back(run.peakMiB);
        f->load[k].values.push_back(t[0] - spawned);
        f->app[k].values.push_back(t[1] - t[0]);
        f->build[k].values.push_back(t[2] - t[1]);
        f->show[k].values.push_back(t[3] - t[2]);
        f->close[k].values.push_back(exited - t[4]);
        if (k == 0)
            f->pages.values.push_back(t[4] - t[3]);
    });
}

// The viewer, by kind: 0 FrmItogi, 1 the floor's bare dialog.
struct ViewerFigures {
    int records = 0;
    int rounds = 0;
    Series open[2], close[2], peak[2];
};

bool measureViewer(int rounds, const char *platform, ViewerFigures *f)
{
    const std::vector<std::vector<std::string>> kinds = {{"viewer"}, {"floor", "viewer"}};
    f->rounds = rounds;
    return alternate(rounds, kinds, platform, [f](size_t k, const ChildRun &run) {
        if (run.values.size() != 2)
            return;
        f->open[k].values.push_back(run.values[0]);
        f->close[k].values.push_back(run.values[1]);
        f->peak[k].values.push_back(run.peakMiB);
    });
}

struct PageFigures {
    Series first[Pages];
    Series warm[Pages];
    Series firstOther, warmAll; // every first visit after question 1; every warm visit
};

bool measurePages(int rounds, const char *platform, PageFigures *f)
{
    return alternate(rounds, {{"pages"}}, platform, [f](size_t, const ChildRun &run) {
        if (run.values.size() != size_t(2 * Pages))
            return;
        for (int page = 0; page < Pages; ++page) {
            f->first[page].values.push_back(run.values[size_t(page)]);
            f->warm[page].values.push_back(run.values[size_t(Pages + page)]);
            if (page > 0)
                f->firstOther.values.push_back(run.values[size_t(page)]);
            f->warmAll.values.push_back(run.values[size_t(Pages + page)]);
        }
    });
}

// --- the results file ---------------------------------------------------------

const QString SampleGrades = QStringLiteral("оценки: 4, 5");

// Writes a "res.dt" of `records` records in the current folder, as real
// files look, in a child: the kernel counts a spawned child's peak memory
// from the parent's, so the bench itself stays small.
bool writeResultsFile(int records)
{
    ChildRun run;
    return spawnChild({"data", "write", std::to_string(records)}, "offscreen", &run);
}

// Decoding 100,000 records for the viewer, ResultsText::decode (0), against
// QString::fromUtf8 of the same bytes (1), in ms; the generated file with
// its few Windows-1251 lines and one UTF-8 throughout.
struct DecodeFigures {
    Series mixed[2], utf8[2];
};

bool measureDecode(int rounds, DecodeFigures *f)
{
    ChildRun run;
    if (!spawnChild({"data", "decode", std::to_string(rounds)}, "offscreen", &run)
        || run.values.size() != size_t(4 * rounds))
        return false;
    for (size_t i = 0; i < run.values.size(); i += 4) {
        for (size_t k = 0; k < 2; ++k) {
            f->mixed[k].values.push_back(run.values[i + k]);
            f->utf8[k].values.push_back(run.values[i + 2 + k]);
        }
    }
    return true;
}

// What the generated data holds, checked in a child (see writeResultsFile):
// each line is the program's own record of it, and reads back as a record.
bool describeData()
{
    ChildRun run;
    if (!spawnChild({"data", "describe"}, "offscreen", &run) || run.values.size() != 6)
        return false;
    const std::vector<double> &v = run.values;
    std::printf("data: %.0f generated records, %.0f distinct pupils, %.0f US-English lines, %.0f "
                "Windows-1251 lines, %.0f read back as records, %.0f not as the program writes them\n\n",
                v[0], v[1], v[2], v[3], v[4], v[5]);
    return v[5] == 0;
}

// Microseconds per append to a file of `records` records, through
// ResultsLog (0) and through a bare QFile append of the same bytes, flushed
// to the disk as the program flushes its records (1),
// alternating in batches.
bool measureAppend(int rounds, int records, Series out[2])
{
    if (!writeResultsFile(records))
        return false;
    const ResultsLog log;
    constexpr int Batch = 20;
    const QString name = QStringLiteral("Бенчмарк Иван, 9а");
    const QDateTime finished = QDateTime::currentDateTime();
    const QByteArray bytes = ResultsRecord::format(finished, name, SampleGrades);
    auto viaLog = [&] {
        const qint64 start = nowNs();
        for (int i = 0; i < Batch; ++i) {
            if (!log.append(name, SampleGrades, finished))
                return -1.0;
        }
        return double(nowNs() - start) / 1e3 / Batch;
    };
    auto bare = [&] {
        const qint64 start = nowNs();
        for (int i = 0; i < Batch; ++i) {
            // As durable as the program's record: on the disk before it counts.
            QFile file(ResultsLog::fileName());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()
                || !file.flush() || ::fdatasync(file.handle()) != 0)
                return -1.0;
        }
        return double(nowNs() - start) / 1e3 / Batch;
    };
    for (int round = -1; round < rounds; ++round) {
        const bool logFirst = round % 2 == 0;
        const double a = logFirst ? viaLog() : bare();
        const double b = logFirst ? bare() : viaLog();
        if (a < 0 || b < 0)
            return false;
        if (round >= 0) {
            out[0].values.push_back(logFirst ? a : b);
            out[1].values.push_back(logFirst ? b : a);
        }
    }
    return true;
}

// --- the table ----------------------------------------------------------------

struct Platform {
    const char *name;  // QT_QPA_PLATFORM
    const char *title; // column heading
    StartupFigures startup;
    std::vector<ViewerFigures> viewers;
    PageFigures pages;
};

QString number(double v, const char *unit)
{
    const int decimals = v < 1 ? 3 : v < 10 ? 2 : 1;
    return QString::number(v, 'f', decimals) + QLatin1String(unit);
}

// One cell group: median, min, max of `s` and its ratio to `floor`.
struct Cells {
    QString median, min, max, ratio;
};

Cells cells(const Series &s, const Series *floor, const char *unit)
{
    if (s.values.empty())
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    const QString ratio = floor ? QString::number(pairedRatio(s, *floor), 'f', 3) + u'x' : QStringLiteral("-");
    return {number(s.median(), unit), number(s.min(), unit), number(s.max(), unit), ratio};
}

void printRow(const char *figure, const char *method, const std::vector<Cells> &columns)
{
    std::printf("| %-34s | %-44s |", figure, method);
    for (const Cells &c : columns)
        std::printf(" %10s | %10s | %10s | %6s |", qPrintable(c.median), qPrintable(c.min),
                    qPrintable(c.max), qPrintable(c.ratio));
    std::printf("\n");
}

// A figure measured in the bench's own process, on no platform: a method and
// its floor, in the last column.
void printInProcess(size_t columns, const char *figure, const std::array<const char *, 2> &methods,
                    const Series series[2], const char *unit)
{
    for (int k = 0; k < 2; ++k) {
        std::vector<Cells> row;
        for (size_t i = 0; i < columns; ++i)
            row.push_back(i + 1 == columns ? cells(series[k], &series[1], unit)
                                           : Cells{QStringLiteral("-"), {}, {}, {}});
        printRow(k == 0 ? figure : "", methods[size_t(k)], row);
    }
}

void printTable(const std::vector<Platform> &platforms, const Series append[2], int appendRecords,
                const Series decode[2], const Series decodeUtf8[2])
{
    std::printf("| %-34s | %-44s |", "figure", "method");
    for (const Platform &p : platforms)
        std::printf(" %-10s | %10s | %10s | %6s |", p.title, "min", "max", "ratio");
    std::printf("\n|%s|%s|", std::string(36, '-').c_str(), std::string(46, '-').c_str());
    for (size_t i = 0; i < platforms.size(); ++i)
        std::printf("%s|%s|%s|%s|", std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                    std::string(12, '-').c_str(), std::string(8, '-').c_str());
    std::printf("\n");

    auto each = [&](const std::function<Cells(const Platform &)> &cell) {
        std::vector<Cells> out;
        for (const Platform &p : platforms)
            out.push_back(cell(p));
        return out;
    };
    const char *startupMethods[] = {"program: title page", "text floor: window, title, one QLabel",
                                    "empty window (reference)"};
    struct StartupRow {
        const char *figure;
        Series StartupFigures::*series;
        const char *unit;
    };
    const StartupRow startupRows[] = {
        {"start-up: spawn to first paint", nullptr, " ms"},
        {"start-up: spawn to process exit", nullptr, " ms"},
        {"start-up: peak memory", nullptr, " MiB"},
    };
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            printRow(k == 0 ? startupRows[r].figure : "", startupMethods[k], each([&](const Platform &p) {
                const Series *s = r == 0 ? p.startup.paint : r == 1 ? p.startup.exit : p.startup.peak;
                return cells(s[k], &s[1], startupRows[r].unit);
            }));
        }
    }

    for (size_t v = 0; v < platforms.front().viewers.size(); ++v) {
        const ViewerFigures &first = platforms.front().viewers[v];
        const QByteArray size = QLocale(QLocale::English).toString(first.records).toLatin1();
        const QByteArray open = "viewer, " + size + " records: open";
        const QByteArray close = "viewer, " + size + ": close";
        const QByteArray peak = "viewer, " + size + ": peak memory";
        const char *methods[] = {"FrmItogi, first open in a fresh process",
                                 "viewer floor: modal QDialog, reads on click"};
        const std::pair<const char *, int> rows[] = {{open.constData(), 0}, {close.constData(), 1},
                                                     {peak.constData(), 2}};
        for (const auto &[figure, which] : rows) {
            for (int k = 0; k < 2; ++k) {
                printRow(k == 0 ? figure : "", methods[k], each([&](const Platform &p) {
                    const ViewerFigures &f = p.viewers[v];
                    const Series *s = which == 0 ? f.open : which == 1 ? f.close : f.peak;
                    return cells(s[k], &s[1], which == 2 ? " MiB" : " ms");
                }));
            }
        }
    }

    printRow("page switch: first visit", "question 1 (OK in registration to painted)",
             each([](const Platform &p) { return cells(p.pages.first[0], nullptr, " ms"); }));
    printRow("", "questions 2 to 15 (Next), all visits",
             each([](const Platform &p) { return cells(p.pages.firstOther, nullptr, " ms"); }));
    printRow("page switch: warm", "Next or Back, all pages",
             each([](const Platform &p) { return cells(p.pages.warmAll, nullptr, " ms"); }));

    const QByteArray appendFigure =
            "append, " + QLocale(QLocale::English).toString(appendRecords).toLatin1() + " records";
    printInProcess(platforms.size(), appendFigure.constData(),
                   {"ResultsLog::append (lock, write, fdatasync)", "floor: bare QFile append + fdatasync"},
                   append, " us");
    const QByteArray decodeFigure =
            "decode, " + QLocale(QLocale::English).toString(DecodeRecords).toLatin1() + " records";
    printInProcess(platforms.size(), decodeFigure.constData(),
                   {"ResultsText::decode, a few Windows-1251 lines", "floor: QString::fromUtf8, same bytes"},
                   decode, " ms");
    printInProcess(platforms.size(), "",
                   {"ResultsText::decode, UTF-8 throughout", "floor: QString::fromUtf8, same bytes"},
                   decodeUtf8, " ms");
}

void printDetails(const Platform &p)
{
    const StartupFigures &s = p.startup;
    const char *kinds[] = {"program", "text floor", "empty window"};
    std::printf("\n%s: start-up phases, medians (ms): spawn to main(), QApplication set up, window "
                "built, shown to first paint, [program: other pages built,] exit\n", p.title);
    for (int k = 0; k < 3; ++k) {
        std::printf("  %-12s %6.2f %6.2f %6.2f %6.2f", kinds[k], s.load[k].median(), s.app[k].median(),
                    s.build[k].median(), s.show[k].median());
        if (k == 0)
            std::printf(" %6.2f", s.pages.median());
        std::printf(" %6.2f\n", s.close[k].median());
    }
    std::printf("%s: first visit by question (median ms):", p.title);
    for (int page = 0; page < Pages; ++page)
        std::printf(" %d: %.2f", page + 1, p.pages.first[page].median());
    std::printf("\n%s: warm visit by question (median ms):", p.title);
    for (int page = 0; page < Pages; ++page)
        std::printf(" %d: %.2f", page + 1, p.pages.warm[page].median());
    std::printf("\n");
}

// The targets: start-up on the X platform (offscreen leaves out the X set-up
// and is shown for reference), the viewer's first open on every platform.
void printTargets(const std::vector<Platform> &platforms, const Series decode[2], const Series decodeUtf8[2])
{
    auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::printf("\ntargets:\n");
    for (const Platform &p : platforms) {
        const double paint = pairedRatio(p.startup.paint[0], p.startup.paint[1]);
        const double peak = pairedRatio(p.startup.peak[0], p.startup.peak[1]);
        if (std::strcmp(p.name, "xcb") == 0)
            std::printf("  %s: first paint %.3fx the text floor (<= %.2fx: %s), peak memory %.3fx (<= %.2fx: %s)\n",
                        p.title, paint, FirstPaintTarget, verdict(paint <= FirstPaintTarget), peak,
                        PeakMemoryTarget, verdict(peak <= PeakMemoryTarget));
        else
            std::printf("  %s: first paint %.3fx the text floor, peak memory %.3fx (no target: no X set-up)\n",
                        p.title, paint, peak);
        for (const ViewerFigures &v : p.viewers) {
            if (v.records != 100'000)
                continue;
            const double open = pairedRatio(v.open[0], v.open[1]);
            std::printf("  %s: viewer's first open of 100,000 records %.3fx its floor (<= %.2fx: %s)\n",
                        p.title, open, ViewerOpenTarget, verdict(open <= ViewerOpenTarget));
        }
    }
    const std::pair<const char *, double> decodes[] = {{"a few Windows-1251 lines", DecodeBaseline},
                                                       {"UTF-8 throughout", DecodeUtf8Baseline}};
    for (int k = 0; k < 2; ++k) {
        const Series *s = k == 0 ? decode : decodeUtf8;
        const double ratio = pairedRatio(s[0], s[1]);
        const double limit = DecodeGrowth * decodes[k].second;
        std::printf("  decode of 100,000 records, %s: %.3fx QString::fromUtf8 (<= %.1f x %.3fx = %.3fx: %s)\n",
                    decodes[k].first, ratio, DecodeGrowth, decodes[k].second, limit, verdict(ratio <= limit));
    }
}

int usage(const char *self)
{
    std::fprintf(stderr, "usage: %s [--rounds N] [--records N[,N...]]\n", self);
    return 2;
}

// Can a child open a window on the X display?
bool xAvailable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    ChildRun run;
    return spawnChild({"floor", "startup", "empty"}, "xcb", &run, true);
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 entered = nowNs();
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        qInstallMessageHandler(quietMessages);
        const std::string what = argv[2];
        int childArgc = 1;
        if (what == "startup")
            return startupChild(childArgc, argv, entered);
        if (what == "viewer")
            return withProgram(childArgc, argv, viewerChild);
        if (what == "pages")
            return withProgram(childArgc, argv, [](FrmMain &window) { return pagesChild(window, 5); });
        return 2;
    }

    int rounds = 15;
    std::vector<int> sizes = {100'000, 1'000'000};
    if (!parseOptions(argc, argv, &rounds, &sizes))
        return usage(argv[0]);

    int coreArgc = 1;
    QCoreApplication app(coreArgc, argv);
    // The bench's own folder: the user's "res.dt" stays untouched. A session
    // without a runtime folder gets a private one, as a desktop session has,
    // rather than a warning from every child.
    QTemporaryDir folder, runtime;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::fprintf(stderr, "infotest-bench: no temporary folder\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    std::vector<Platform> platforms;
    if (xAvailable())
        platforms.push_back({"xcb", "X11", {}, {}, {}});
    else
        std::printf("infotest-bench: no X display (DISPLAY unset or unusable): offscreen only\n");
    platforms.push_back({"offscreen", "offscreen", {}, {}, {}});

    std::printf("infotest-bench: %d rounds, records %s, DISPLAY=%s, %ld CPUs, load %.2f\n\n", rounds,
                qPrintable(QStringList([&] {
                               QStringList l;
                               for (int s : sizes)
                                   l << QString::number(s);
                               return l;
                           }()).join(u',')),
                qgetenv("DISPLAY").constData(), ::sysconf(_SC_NPROCESSORS_ONLN), [] {
                    double load[1] = {0};
                    return ::getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    std::fflush(stdout);
    if (!describeData()) {
        std::fprintf(stderr, "infotest-bench: the generated records are not as the program writes them\n");
        return 1;
    }

    // Start-up is the noisiest figure and the cheapest to repeat: three times
    // the rounds.
    for (Platform &p : platforms) {
        if (!measureStartup(3 * rounds, p.name, &p.startup) || !measurePages(rounds, p.name, &p.pages))
            return 1;
    }
    // The viewer: one file of each size, both platforms; the largest files
    // take seconds a round, so they get fewer rounds.
    for (int records : sizes) {
        if (!writeResultsFile(records)) {
            std::fprintf(stderr, "infotest-bench: cannot write res.dt\n");
            return 1;
        }
        const int viewerRounds = records > 200'000 ? std::max(5, rounds / 3) : rounds;
        for (Platform &p : platforms) {
            ViewerFigures f;
            f.records = records;
            if (!measureViewer(viewerRounds, p.name, &f))
                return 1;
            p.viewers.push_back(f);
        }
    }
    Series append[2];
    const int appendRecords = sizes.front();
    if (!measureAppend(rounds, appendRecords, append)) {
        std::fprintf(stderr, "infotest-bench: appending to res.dt failed\n");
        return 1;
    }

    DecodeFigures decode;
    if (!measureDecode(3 * rounds, &decode)) {
        std::fprintf(stderr, "infotest-bench: decoding failed\n");
        return 1;
    }

    printTable(platforms, append, appendRecords, decode.mixed, decode.utf8);
    for (const Platform &p : platforms)
        printDetails(p);
    printTargets(platforms, decode.mixed, decode.utf8);
    return 0;
}
