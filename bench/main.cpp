// infotest-bench: how fast the program starts, switches pages, records a
// finished test and opens the results viewer, each figure next to a floor
// measured in the same run, as medians over repeated rounds.
//
//   infotest-bench [--rounds N] [--records N]
//
// Start-up is measured in fresh processes: the bench runs itself again with
// --child main|bare|text, and the child reports back on stdout when its window
// has been painted. Everything else runs in this process, inside a temporary
// folder that holds the bench's own "res.dt".

#include "Fonts.h"
#include "FrmMain.h"
#include "ResultsLog.h"
#include "TestRun.h"
#include "Translations.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The program's window and the bare floor it is measured against: 10350 x 8325 twips.
constexpr int WindowWidth = 690;
constexpr int WindowHeight = 555;

// Steady clock in nanoseconds: CLOCK_MONOTONIC, shared by parent and children.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak resident set of this process in KiB.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The offscreen platform says so whenever a window gets a fixed size; it
// means nothing here and would only bury the table.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The application as the program sets it up, so that fonts and dialogs cost
// what they cost there.
void setUpLikeTheProgram(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("infotest"));
    QApplication::setFont(Fonts::dialog());
    installRussianTranslations(app);
}

// Calls `done` once, from the event loop, after the first paint event of a
// widget that `matches`: the rest of that repaint (the children and the flush
// to the window) has finished by then.
class FirstPaint final : public QObject {
public:
    FirstPaint(std::function<bool(QObject *)> matches, std::function<void()> done)
        : m_matches(std::move(matches)), m_done(std::move(done))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && m_matches(watched)) {
            m_seen = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { m_done(); });
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_matches;
    std::function<void()> m_done;
    bool m_seen = false;
};

// Sees every paint event of the application.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(std::function<void(QObject *)> seen) : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen(watched);
        return false;
    }

private:
    std::function<void(QObject *)> m_seen;
};

// --- start-up, in the child ---------------------------------------------------

// What a child reports, all times on the steady clock.
struct ChildReport {
    qint64 spawned = 0;   // parent, just before the spawn
    qint64 entered = 0;   // main() reached: loading and static set-up done
    qint64 appReady = 0;  // QApplication constructed and set up
    qint64 built = 0;     // window constructed
    qint64 painted = 0;   // first paint finished
    long peakKiB = 0;
};

int runChild(int argc, char **argv, const std::string &mode, qint64 entered)
{
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    const bool program = mode == "main";
    if (program)
        setUpLikeTheProgram(app);
    const qint64 appReady = nowNs();

    QWidget *window = nullptr;
    if (program) {
        window = new FrmMain;
    } else {
        window = new QWidget;
        window->resize(WindowWidth, WindowHeight);
        // "text": the same bare window with one line of text in the
        // program's face, to tell what the font system alone costs.
        if (mode == "text") {
            auto *label = new QLabel(QStringLiteral("Тест по Информатике"), window);
            label->setFont(Fonts::dialog());
            label->move(8, 8);
        }
    }
    const qint64 built = nowNs();

    FirstPaint watch([window](QObject *o) { return o == window; }, [&] {
        const qint64 painted = nowNs();
        std::printf("%lld %lld %lld %lld %ld\n", static_cast<long long>(entered),
                    static_cast<long long>(appReady), static_cast<long long>(built),
                    static_cast<long long>(painted), peakResidentKiB());
        std::fflush(stdout);
        app.quit();
    });
    window->show();
    const int rc = app.exec();
    delete window;
    return rc;
}

// --- start-up, in the parent --------------------------------------------------

bool spawnChild(const char *mode, ChildReport *report)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    static const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    char childFlag[] = "--child";
    std::string modeArg = mode;
    char *args[] = {const_cast<char *>(self.constData()), childFlag, modeArg.data(), nullptr};

    pid_t pid = 0;
    report->spawned = nowNs();
    const int spawned = posix_spawn(&pid, self.constData(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return false;
    }

    std::string out;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    long long entered, appReady, built, painted;
    long peak;
    if (std::sscanf(out.c_str(), "%lld %lld %lld %lld %ld", &entered, &appReady, &built,
                    &painted, &peak) != 5)
        return false;
    report->entered = entered;
    report->appReady = appReady;
    report->built = built;
    report->painted = painted;
    report->peakKiB = peak;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct StartupFigures {
    double totalMs = 0, loadMs = 0, appMs = 0, buildMs = 0, paintMs = 0;
    double peakMiB = 0;
};

StartupFigures summarise(const std::vector<ChildReport> &reports)
{
    std::vector<double> total, load, app, build, paint, peak;
    for (const ChildReport &r : reports) {
        total.push_back((r.painted - r.spawned) / 1e6);
        load.push_back((r.entered - r.spawned) / 1e6);
        app.push_back((r.appReady - r.entered) / 1e6);
        build.push_back((r.built - r.appReady) / 1e6);
        paint.push_back((r.painted - r.built) / 1e6);
        peak.push_back(r.peakKiB / 1024.0);
    }
    return {median(total), median(load), median(app), median(build), median(paint), median(peak)};
}

bool measureStartup(int rounds, StartupFigures *program, StartupFigures *bare,
                    StartupFigures *text)
{
    const char *modes[] = {"main", "bare", "text"};
    std::vector<ChildReport> reports[3];
    // One round first, not counted: it brings the libraries and fonts into the cache.
    for (int round = -1; round < rounds; ++round) {
        // Rotate the order so that no kind always runs first.
        for (int k = 0; k < 3; ++k) {
            const int which = (k + round + 3) % 3;
            ChildReport report;
            if (!spawnChild(modes[which], &report))
                return false;
            if (round >= 0)
                reports[which].push_back(report);
        }
    }
    *program = summarise(reports[0]);
    *bare = summarise(reports[1]);
    *text = summarise(reports[2]);
    return true;
}

// --- page switching -----------------------------------------------------------

// Shows `widget` and returns once its first paint has finished.
void showAndWaitPainted(QWidget *widget)
{
    QEventLoop loop;
    FirstPaint watch([widget](QObject *o) { return o == widget; }, [&] { loop.quit(); });
    widget->show();
    loop.exec();
}

struct SwitchFigures {
    double medianMs = 0;
    std::vector<double> byPageMs; // median of the switches that showed each page
    int samples = 0;
};

// Delivers the repaint that a page switch asked for, now rather than on the
// next turn of the event loop, so that drawing the new page is timed too.
void paintNow(QWidget *window)
{
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

bool measureSwitching(int rounds, SwitchFigures *figures)
{
    FrmMain window;
    showAndWaitPainted(&window);

    // Answer the registration dialog as soon as it is open.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            answer.stop();
            dialog->setTextValue(QStringLiteral("Бенчмарк Иван, 9а"));
            dialog->accept();
        }
    });
    answer.start();
    window.CmdBegin_Click();
    if (window.run().state() != RunState::Running)
        return false;
    paintNow(&window);

    // Count the paints of the page a switch shows, to be sure the timed
    // repaint really drew it.
    int pagePaints = 0;
    QString shownPage;
    PaintCounter counter([&](QObject *o) {
        if (o->objectName() == shownPage)
            ++pagePaints;
    });

    const int last = TestRun::ResultPage - 1; // Next on the last question ends the test
    std::vector<std::vector<double>> byPage(size_t(TestRun::ResultPage));
    std::vector<double> roundMedians;
    int samples = 0;
    auto timed = [&](void (FrmMain::*slot)(), int expectedPage, std::vector<double> *into) {
        shownPage = QStringLiteral("FraVopros_%1").arg(expectedPage);
        const int paintsBefore = pagePaints;
        const qint64 start = nowNs();
        (window.*slot)();
        paintNow(&window);
        const double ms = (nowNs() - start) / 1e6;
        QCoreApplication::processEvents();
        if (window.run().currentQuestion() != expectedPage || pagePaints == paintsBefore)
            return false;
        if (into) {
            into->push_back(ms);
            byPage[size_t(expectedPage)].push_back(ms);
            ++samples;
        }
        return true;
    };

    // Round -1 draws every page once and is not counted.
    for (int round = -1; round < rounds; ++round) {
        std::vector<double> switches;
        std::vector<double> *into = round >= 0 ? &switches : nullptr;
        for (int page = 0; page < last; ++page) {
            if (!timed(&FrmMain::CmdNext_Click, page + 1, into)
                || !timed(&FrmMain::CmdBack_Click, page, into)
                || !timed(&FrmMain::CmdNext_Click, page + 1, nullptr))
                return false;
        }
        for (int page = last; page > 0; --page) {
            if (!timed(&FrmMain::CmdBack_Click, page - 1, nullptr))
                return false;
        }
        if (into)
            roundMedians.push_back(median(switches));
    }

    figures->medianMs = median(roundMedians);
    figures->samples = samples;
    for (const std::vector<double> &page : byPage) {
        if (!page.empty())
            figures->byPageMs.push_back(median(page));
    }
    return true;
}

// --- the results file ---------------------------------------------------------

const QString SampleGrades = QStringLiteral("оценки: 4, 5");

QDateTime sampleTime(int i)
{
    // Records a few minutes apart over the school years, as a real file grows.
    return QDateTime(QDate(2019, 9, 2), QTime(8, 30)).addSecs(qint64(i) * 701);
}

QString sampleName(int i)
{
    static const QString names[] = {
        QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("Петрова Анна, 8а"),
        QStringLiteral("Сидоров Пётр, 9в"), QStringLiteral("Кузнецова Мария, 7а"),
        QStringLiteral("Смирнов Алексей, 10б"),
    };
    return names[i % 5] + u' ' + QString::number(i);
}

// Writes a "res.dt" of `records` records in the current folder.
bool writeResultsFile(int records)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(records) * 64);
    for (int i = 0; i < records; ++i)
        bytes += ResultsLog::record(sampleTime(i), sampleName(i), SampleGrades);
    QFile file(ResultsLog::fileName());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct PairFigures {
    double program = 0; // medians
    double floor = 0;
};

// Microseconds per append, each round a batch of appends by each side.
// Times the program's way and the floor in alternating order, one warm-up
// round first; a negative time is a failure.
bool alternateRounds(int rounds, const std::function<double()> &ours,
                     const std::function<double()> &floor, PairFigures *figures)
{
    std::vector<double> program, floors;
    for (int round = -1; round < rounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        const double a = oursFirst ? ours() : floor();
        const double b = oursFirst ? floor() : ours();
        const double o = oursFirst ? a : b, f = oursFirst ? b : a;
        if (o < 0 || f < 0)
            return false;
        if (round >= 0) {
            program.push_back(o);
            floors.push_back(f);
        }
    }
    figures->program = median(program);
    figures->floor = median(floors);
    return true;
}

bool measureAppend(int rounds, int records, PairFigures *figures)
{
    if (!writeResultsFile(records))
        return false;
    const ResultsLog log;
    constexpr int Batch = 20;
    const QString name = QStringLiteral("Бенчмарк Иван, 9а");
    const QDateTime finished = QDateTime::currentDateTime();
    const QByteArray bytes = ResultsLog::record(finished, name, SampleGrades);

    auto viaLog = [&] {
        const qint64 start = nowNs();
        for (int i = 0; i < Batch; ++i) {
            if (!log.append(name, SampleGrades, finished))
                return -1.0;
        }
        return (nowNs() - start) / 1e3 / Batch;
    };
    auto bare = [&] {
        const qint64 start = nowNs();
        for (int i = 0; i < Batch; ++i) {
            QFile file(ResultsLog::fileName());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
                return -1.0;
            file.close();
        }
        return (nowNs() - start) / 1e3 / Batch;
    };

    return alternateRounds(rounds, viaLog, bare, figures);
}

// --- the viewer ---------------------------------------------------------------

// Milliseconds from the click on "Результаты" to the viewer's text painted.
double openViewerOnce(FrmMain &window)
{
    qint64 start = 0, shown = 0;
    FirstPaint watch([](QObject *o) {
        auto *w = qobject_cast<QWidget *>(o);
        return w && w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("TxtBox");
    }, [&] {
        shown = nowNs();
        if (QWidget *viewer = QApplication::activeModalWidget())
            viewer->close();
    });
    start = nowNs();
    window.CmdResult_Click(); // returns once the viewer is closed and gone
    return shown ? (shown - start) / 1e6 : -1;
}

// Milliseconds for the floor: a bare text box of the viewer's text box size
// given the same, already decoded text, shown and painted.
double bareTextOnce(const QString &text)
{
    QEventLoop loop;
    qint64 start = 0, shown = 0;
    QPlainTextEdit *edit = nullptr;
    FirstPaint watch([&edit](QObject *o) { return edit && o == edit->viewport(); }, [&] {
        shown = nowNs();
        loop.quit();
    });
    start = nowNs();
    edit = new QPlainTextEdit;
    edit->resize(521, 305); // 7815 x 4575 twips, as in the viewer
    edit->setPlainText(text);
    edit->show();
    loop.exec();
    delete edit;
    return (shown - start) / 1e6;
}

bool measureViewer(int rounds, int records, PairFigures *figures)
{
    if (!writeResultsFile(records))
        return false;
    QString text;
    if (!ResultsLog().readAll(&text) || text.isEmpty())
        return false;

    FrmMain window;
    showAndWaitPainted(&window);

    return alternateRounds(rounds, [&] { return openViewerOnce(window); },
                           [&] { return bareTextOnce(text); }, figures);
}

// --- the table ----------------------------------------------------------------

void row(const char *what, const QString &program, const QString &floor, double ratio,
         const char *target, bool met)
{
    const QString r = ratio > 0 ? QString::number(ratio, 'f', 2) + u'x' : QStringLiteral("-");
    std::printf("| %-34s | %12s | %12s | %6s | %-9s | %-4s |\n", what, qPrintable(program),
                qPrintable(floor), qPrintable(r), target, met ? "yes" : "NO");
}

QString ms(double v) { return QString::number(v, 'f', v < 10 ? 3 : 1) + QStringLiteral(" ms"); }
QString us(double v) { return QString::number(v, 'f', 1) + QStringLiteral(" us"); }
QString mib(double v) { return QString::number(v, 'f', 1) + QStringLiteral(" MiB"); }

int usage(const char *self)
{
    std::fprintf(stderr, "usage: %s [--rounds N] [--records N]\n", self);
    return 2;
}

bool parseCount(const char *text, int *value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 1 || v > 100'000'000)
        return false;
    *value = int(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 entered = nowNs();
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0
        && (std::strcmp(argv[2], "main") == 0 || std::strcmp(argv[2], "bare") == 0
            || std::strcmp(argv[2], "text") == 0))
        return runChild(argc, argv, argv[2], entered);

    int rounds = 15;
    int records = 100'000;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rounds") == 0 && hasValue && parseCount(argv[i + 1], &rounds))
            ++i;
        else if (std::strcmp(argv[i], "--records") == 0 && hasValue && parseCount(argv[i + 1], &records))
            ++i;
        else
            return usage(argv[0]);
    }

    // The bench's own folder: the user's "res.dt" stays untouched.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::fprintf(stderr, "infotest-bench: no temporary folder\n");
        return 1;
    }

    // Headless unless told otherwise; the children inherit the platform. A
    // session without a runtime folder gets a private one, as a desktop
    // session has, rather than a warning from every child.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qInstallMessageHandler(quietMessages);

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setUpLikeTheProgram(app);

    std::printf("infotest-bench: %d rounds, %d records, QT_QPA_PLATFORM=%s, %ld CPUs\n\n", rounds,
                records, qgetenv("QT_QPA_PLATFORM").constData(), ::sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    StartupFigures startMain, startBare, startText;
    SwitchFigures switching;
    PairFigures append, viewer;
    if (!measureStartup(rounds, &startMain, &startBare, &startText)) {
        std::fprintf(stderr, "infotest-bench: a start-up child failed\n");
        return 1;
    }
    if (!measureSwitching(rounds, &switching)) {
        std::fprintf(stderr, "infotest-bench: page switching did not go as expected\n");
        return 1;
    }
    if (!measureAppend(rounds, records, &append)) {
        std::fprintf(stderr, "infotest-bench: appending to res.dt failed\n");
        return 1;
    }
    if (!measureViewer(rounds, records, &viewer)) {
        std::fprintf(stderr, "infotest-bench: the viewer did not show its text\n");
        return 1;
    }

    const double startRatio = startMain.totalMs / startBare.totalMs;
    const double memRatio = startMain.peakMiB / startBare.peakMiB;
    const double appendRatio = append.program / append.floor;
    const double viewerRatio = viewer.program / viewer.floor;
    const QByteArray appendWhat = QByteArray("append to ") + QByteArray::number(records) + " records";
    const QByteArray viewerWhat = QByteArray("viewer on ") + QByteArray::number(records) + " records";

    std::printf("| %-34s | %12s | %12s | %6s | %-9s | %-4s |\n", "figure (median)", "program",
                "floor", "ratio", "target", "met");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(8, '-').c_str(),
                std::string(11, '-').c_str(), std::string(6, '-').c_str());
    row("start-up to painted title page", ms(startMain.totalMs), ms(startBare.totalMs), startRatio,
        "<= 1.25x", startRatio <= 1.25);
    row("peak resident memory (VmHWM)", mib(startMain.peakMiB), mib(startBare.peakMiB), memRatio,
        "<= 1.3x", memRatio <= 1.3);
    row("page switch, Next or Back", ms(switching.medianMs), QStringLiteral("-"), 0, "< 1 ms",
        switching.medianMs < 1);
    row(appendWhat.constData(), us(append.program), us(append.floor), appendRatio, "<= 3x",
        appendRatio <= 3);
    row(viewerWhat.constData(), ms(viewer.program), ms(viewer.floor), viewerRatio, "<= 1.5x",
        viewerRatio <= 1.5);

    std::printf("\nstart-up parts (program / floor): spawn to main %s / %s, QApplication %s / %s, "
                "window built %s / %s, shown to painted %s / %s\n",
                qPrintable(ms(startMain.loadMs)), qPrintable(ms(startBare.loadMs)),
                qPrintable(ms(startMain.appMs)), qPrintable(ms(startBare.appMs)),
                qPrintable(ms(startMain.buildMs)), qPrintable(ms(startBare.buildMs)),
                qPrintable(ms(startMain.paintMs)), qPrintable(ms(startBare.paintMs)));
    std::printf("bare window with one label of text: start-up %s (%.2fx bare), peak memory %s "
                "(%.2fx bare)\n",
                qPrintable(ms(startText.totalMs)), startText.totalMs / startBare.totalMs,
                qPrintable(mib(startText.peakMiB)), startText.peakMiB / startBare.peakMiB);
    std::printf("page switches: %d timed; median by question shown:", switching.samples);
    for (size_t page = 0; page < switching.byPageMs.size(); ++page)
        std::printf("%s %zu: %.3f", page ? "," : "", page + 1, switching.byPageMs[page]);
    std::printf(" ms\n");
    return 0;
}
