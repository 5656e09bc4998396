#include "FakeResultsDialogs.h"
#include "FourAttemptsQuestions.h"
#include "FrmResults.h"
#include "NamedChild.h"
#include "ResultsFilter.h"
#include "ResultsModel.h"
#include "ResultsRecord.h"
#include "ResultsSummary.h"
#include "ResultsText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A results file of six lines from computers of three locales: two pupils of
// 7Б (typed two ways), two of 10А, one without a class, and one line that is
// no record.
const char *const Fixture =
        "31.12.2026\t10:00:00\tИванов Сергей, 7б\tоценки: 5, 4\r\n"
        "01.12.2026\t09:00:00\tПетрова Анна, 7 Б\tоценки: 3, 2\r\n"
        "15 Dec 2026\t11:00:00\tЁлкин Пётр, 10 А\tоценки: 5, 5\r\n"
        "20/12/26\t12:00:00\tБорисов Олег, 10а\tоценки: 2, 3\r\n"
        "обрывок строки\r\n"
        "2026-11-30\t08:00:00\tКузнецов\tоценки: 4, 4\r\n";

void writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    QVERIFY(f.open(mode));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList values;
    for (int r = 0; r < model.rowCount(); ++r)
        values.append(model.index(r, column).data().toString());
    return values;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << arguments << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
    qint64 ms = 1'000'000;
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms); }
    qint64 elapsedMs() const override { return ms; }
};

} // namespace

class TestFrmResults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    FrmResults *m_window = nullptr;
    FakeResultsDialogs *m_dialogs = nullptr;

    template <typename T = QWidget>
    T *child(const char *name) const { return namedChild<T>(m_window, name); }
    // The rows as the window's table shows them, and the records behind them.
    const ResultsFilter &shown() const
    {
        return *qobject_cast<const ResultsFilter *>(child<QTableView>("TblResults")->model());
    }
    const ResultsModel &model() const { return *qobject_cast<const ResultsModel *>(shown().sourceModel()); }
    QStringList shownPupils() const { return column(shown(), ResultsModel::Pupil); }

private Q_SLOTS:
    void init();
    void cleanup();

    void proxySortsAndFilters_data();
    void proxySortsAndFilters();
    void summaryAndAttempts_data();
    void summaryAndAttempts();
    void questionsTab();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();

    void tableShowsTypedRecords();
    void filterWidgetsAndHeaderClick();
    void followsTheFile_data();
    void followsTheFile();
    void followsAFileTheSystemDoesNotReport();
    void followsPupilsWhoKeepFinishing();
    void reloadsAtMostOnceASecond();
    void openSeveralFiles();
    void sameFileOpensOnce();
    void exportRoundTrip();
    void exportNeverWritesAResultsFile();
    void printToPdf_data();
    void printToPdf();
    void printoutRepeatsTheHeaderOnEveryPage();
    void printoutCutsNoCell();
    void opensLargeFileQuickly();
    void readsALargeFileAsAWhole();
};

void TestFrmResults::init()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("res.dt"));
    writeFile(m_file, Fixture);
    auto dialogs = std::make_unique<FakeResultsDialogs>();
    m_dialogs = dialogs.get();
    m_window = new FrmResults(std::move(dialogs));
    m_window->open({m_file});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestFrmResults::cleanup()
{
    delete m_window;
    m_window = nullptr;
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

// The proxy alone: each case narrows and sorts the fixture and names the
// pupils shown, in order.
void TestFrmResults::proxySortsAndFilters_data()
{
    QTest::addColumn<QString>("className"); // "*" for every class
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    const QString all = QStringLiteral("*");
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    const auto names = [](const char *list) { return QString::fromUtf8(list).split(u'|'); };

    QTest::newRow("file order") << all << QDate() << QDate() << QString() << -1 << up
        << names("Иванов Сергей|Петрова Анна|Ёлкин Пётр|Борисов Олег|обрывок строки|Кузнецов");
    // "15 Dec 2026" and "20/12/26" sort as the dates they are, not as text.
    QTest::newRow("by date") << all << QDate() << QDate() << QString() << int(ResultsModel::Date) << up
        << names("обрывок строки|Кузнецов|Петрова Анна|Ёлкин Пётр|Борисов Олег|Иванов Сергей");
    // Russian order: Б before Ё before И (code points would put Ё first).
    QTest::newRow("by name") << all << QDate() << QDate() << QString() << int(ResultsModel::Pupil) << up
        << names("обрывок строки|Борисов Олег|Ёлкин Пётр|Иванов Сергей|Кузнецов|Петрова Анна");
    // 7 before 10 (text would put "10А" first); no class last.
    QTest::newRow("by class") << all << QDate() << QDate() << QString() << int(ResultsModel::Class) << up
        << names("обрывок строки|Иванов Сергей|Петрова Анна|Ёлкин Пётр|Борисов Олег|Кузнецов");
    // Final grades 4, 2, 5, 2, -, 4: a half rounds down.
    QTest::newRow("by final, down") << all << QDate() << QDate() << QString() << int(ResultsModel::Final) << down
        << names("Ёлкин Пётр|Иванов Сергей|Кузнецов|Петрова Анна|Борисов Олег|обрывок строки");
    QTest::newRow("class typed two ways") << QStringLiteral("7Б") << QDate() << QDate() << QString() << -1 << up
        << names("Иванов Сергей|Петрова Анна");
    QTest::newRow("without class") << QString() << QDate() << QDate() << QString() << -1 << up
        << names("Кузнецов");
    QTest::newRow("date range, both ends in") << all << QDate(2026, 12, 1) << QDate(2026, 12, 20) << QString()
        << int(ResultsModel::Date) << up << names("Петрова Анна|Ёлкин Пётр|Борисов Олег");
    QTest::newRow("open start") << all << QDate() << QDate(2026, 12, 1) << QString() << -1 << up
        << names("Петрова Анна|Кузнецов");
    QTest::newRow("class and dates") << QStringLiteral("10А") << QDate(2026, 12, 16) << QDate() << QString()
        << -1 << up << names("Борисов Олег");
    QTest::newRow("search, any case") << all << QDate() << QDate() << QStringLiteral("ИВАН") << -1 << up
        << names("Иванов Сергей");
    QTest::newRow("search, е finds ё") << all << QDate() << QDate() << QStringLiteral("елкин") << -1 << up
        << names("Ёлкин Пётр");
    QTest::newRow("search finds a broken line") << all << QDate() << QDate() << QStringLiteral("обрыв") << -1 << up
        << names("обрывок строки");
    QTest::newRow("nothing") << QStringLiteral("9А") << QDate() << QDate() << QString() << -1 << up << QStringList();
}

void TestFrmResults::proxySortsAndFilters()
{
    QFETCH(QString, className);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    QFETCH(int, sortColumn);
    QFETCH(int, order);

    ResultsModel model;
    QStringList problems;
    model.setRows({m_file}, ResultsModel::read({m_file}, &problems));
    QVERIFY(problems.isEmpty());
    ResultsFilter filter(&model);
    filter.setClassFilter(className == u'*' ? std::nullopt : std::optional<QString>(className));
    filter.setDateRange(from, to);
    filter.setNameFilter(name);
    filter.sort(sortColumn, Qt::SortOrder(order));
    QTEST(column(filter, ResultsModel::Pupil), "expected");
}

// Later attempts of the fixture's pupils, typed in other ways: "иванов  сергей, 7Б"
// and "Елкин Петр, 10А" are the pupils they were; Иванов Сергей of 10А is another.
const char *const Retakes =
        "02.12.2026\t10:00:00\tиванов  сергей, 7Б\tоценки: 3, 3\r\n"
        "05.12.2026\t10:00:00\tПетрова Анна, 7б\tоценки: 4, 5\r\n"
        "20.12.2026\t10:00:00\tЕлкин Петр, 10А\tоценки: 4, 4\r\n"
        "01.12.2026\t10:00:00\tИванов Сергей, 10а\tоценки: 2, 2\r\n"
        "21.12.2026\t10:00:00\tБорисов Олег, 10а\tоценки: 3, 2\r\n";

// The summary on the real window, for each choice of attempts, with the
// numbers worked out by hand from the fixture and the retakes.
void TestFrmResults::summaryAndAttempts_data()
{
    QTest::addColumn<int>("attempts"); // the entry of the list: all, latest, best
    QTest::addColumn<int>("classEntry");
    QTest::addColumn<QString>("shownDates"); // of the records, as the table sorts them: by date
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pupils");
    QTest::addColumn<QString>("averages"); // Тема 1, Тема 2, Итог
    QTest::addColumn<QString>("counts");   // of 5, 4, 3, 2, for each

    // All: T1 35/10, T2 34/10, final 32/10.
    QTest::newRow("all attempts") << 0 << 0
        << u"30.11 01.12 01.12 02.12 05.12 15.12 20.12 20.12 21.12 31.12"_s << 10 << 6
        << u"3,50 3,40 3,20"_s << u"2 3 3 2|2 3 2 3|1 4 1 4"_s;
    // Latest: Иванов 31.12 (5,4), Петрова 05.12 (4,5), Ёлкин 20.12 (4,4),
    // Кузнецов (4,4), Иванов 10А (2,2), Борисов 21.12 (3,2; final 2).
    QTest::newRow("latest") << 1 << 0 << u"30.11 01.12 05.12 20.12 21.12 31.12"_s << 6 << 6
        << u"3,67 3,50 3,33"_s << u"1 3 1 1|1 3 0 2|0 4 0 2"_s;
    // Best: Ёлкин's 15.12 (5,5) over 20.12; Петрова's 05.12 (final 4) over
    // 01.12 (2); Борисов's two have final 2 and sum 5: the later.
    QTest::newRow("best") << 2 << 0 << u"30.11 01.12 05.12 15.12 21.12 31.12"_s << 6 << 6
        << u"3,83 3,67 3,50"_s << u"2 2 1 1|2 2 0 2|1 3 0 2"_s;
    QTest::newRow("latest in 7Б") << 1 << 1 << u"05.12 31.12"_s << 2 << 2 << u"4,50 4,50 4,00"_s
        << u"1 1 0 0|1 1 0 0|0 2 0 0"_s;
    QTest::newRow("none shown") << 2 << 3 << QString() << 0 << 0 << u"— — —"_s << u"0 0 0 0|0 0 0 0|0 0 0 0"_s;
}

void TestFrmResults::summaryAndAttempts()
{
    writeFile(m_file, Retakes, QIODevice::Append);
    m_window->open({m_file});
    QFETCH(int, attempts);
    QFETCH(int, classEntry);
    child<QComboBox>("CboAttempts")->setCurrentIndex(attempts);
    if (classEntry == 3) // a class no record has: its entry stays as the teacher's choice
        child<QLineEdit>("TxtSearch")->setText(u"никто"_s);
    else
        child<QComboBox>("CboClass")->setCurrentIndex(classEntry);

    QStringList dates;
    for (int r = 0; r < shown().rowCount(); ++r)
        if (shown().index(r, 0).data(ResultsModel::ValidRole).toBool())
            dates.append(shown().index(r, ResultsModel::Date).data(ResultsModel::RawRole).toDate().toString(u"dd.MM"_s));
    QTEST(dates.join(u' '), "shownDates");

    const ResultsSummary &summary = child<SummaryView>("SummaryView")->summary();
    QTEST(summary.records, "records");
    QTEST(summary.pupils, "pupils");
    QStringList averages;
    QStringList counts;
    for (const ResultsSummary::Grades &g : summary.parts) {
        averages.append(ResultsSummary::averageText(g));
        counts.append(u"%1 %2 %3 %4"_s.arg(g.count(5)).arg(g.count(4)).arg(g.count(3)).arg(g.count(2)));
    }
    QTEST(averages.join(u' '), "averages");
    QTEST(counts.join(u'|'), "counts");
    QVERIFY(child<SummaryView>("SummaryView")->toolTip().startsWith(summary.countsText()));

    // The numbers follow a reload, too: one more record of a new pupil.
    writeFile(m_file, "31.12.2026\t15:00:00\tНовикова Ирина, 7б\tоценки: 5, 5\r\n", QIODevice::Append);
    child<QAction>("ActReload")->trigger();
    QFETCH(int, records);
    QCOMPARE(child<SummaryView>("SummaryView")->summary().records, records + (classEntry < 2 ? 1 : 0));
}

// Attempts that carry the answers, as a classroom server gives them, through
// the window's rows. Four of 7Б with answers, one without; the shares are
// worked out by hand.
void TestFrmResults::questionsTab()
{
    // The right options, as on the pages counted from the top.
    const ResultsRecord::Answers right{2, 2, 3, 3, 2, 4, 2, 4, 3, 4, 1, 3, 3, 1, 2};
    const auto attempt = [](const char *name, std::optional<ResultsRecord::Answers> answers) {
        ResultsModel::Row row;
        row.record.valid = true;
        row.record.date = QDate(2026, 12, 1);
        row.record.time = QTime(10, 0);
        row.record.pupil = QString::fromUtf8(name);
        row.record.className = u"7Б"_s;
        row.record.grade1 = row.record.grade2 = row.finalGrade = 4;
        row.record.answers = answers;
        return row;
    };
    ResultsRecord::Answers b = right; // question 1 untouched: its preset option stays chosen
    b[0] = 0;
    b[8] = 1;
    b[14] = 0;
    ResultsRecord::Answers c = right;
    c[0] = 3;
    c[8] = 2;
    c[9] = 1;
    ResultsRecord::Answers d = right;
    d[0] = 0;
    d[8] = 4;
    d[14] = 4;
    QList<ResultsModel::Row> rows{attempt("А", right), attempt("Б", b), attempt("В", c), attempt("Г", d),
                                  attempt("Д", std::nullopt)};
    rows.back().record.className = u"8А"_s;
    rows.append(attempt("Е", std::nullopt));
    m_window->showRows({u"сервер класса"_s}, rows);

    auto *tabs = child<QTabWidget>("TabsResults");
    QCOMPARE(tabs->tabText(1), u"Вопросы"_s);
    tabs->setCurrentIndex(1);
    QCOMPARE(child<QLabel>("LblQuestions")->text(),
             u"Попыток с ответами: 4. Сначала вопросы, на которые чаще всего отвечали неверно."_s);
    const QAbstractItemModel &questions = *child<QTableView>("TblQuestions")->model();
    QVERIFY(child<QTableView>("TblQuestions")->isVisible());
    QCOMPARE(questions.rowCount(), 15);
    const auto rowText = [&questions](int r) { return questionsRowText(questions, r); };
    for (int r = 0; r < FourAttemptsMostMissed.size(); ++r)
        QCOMPARE(rowText(r), FourAttemptsMostMissed.at(r));
    QStringList rest;
    for (int r = 4; r < 15; ++r)
        rest.append(questions.index(r, 0).data().toString() + u' ' + questions.index(r, 2).data().toString().section(u' ', 0, 1));
    QCOMPARE(rest.join(u", "), u"2 100 %, 3 100 %, 4 100 %, 5 100 %, 6 100 %, 7 100 %, 8 100 %, 11 100 %, 12 100 %, "
                                "13 100 %, 14 100 %"_s);

    // The CSV of this tab is the questions' table, shares as numbers.
    const QString csv = m_dir.filePath(u"questions.csv"_s);
    m_dialogs->fileToSave = csv;
    child<QAction>("ActExport")->trigger();
    QVERIFY(m_dialogs->warnings.isEmpty());
    const QJsonArray table = QJsonDocument::fromJson(run(QStringLiteral(PYTHON3), {QStringLiteral(READ_CSV), csv}).toUtf8()).array();
    QCOMPARE(table.size(), 16);
    QCOMPARE(table.at(0).toArray().at(2).toString(), u"Верно, %"_s);
    QCOMPARE(table.at(1).toArray().at(0).toString(), u"1"_s);
    QCOMPARE(table.at(1).toArray().at(2).toString(), u"25"_s);
    QCOMPARE(table.at(1).toArray().at(3).toString(), u"Аль-Фараби — 50 %, Архимед — 25 %"_s);

    // The printout ends with them.
    const QString pdf = m_dir.filePath(u"questions.pdf"_s);
    m_dialogs->fileToSave = pdf;
    child<QAction>("ActPdf")->trigger();
    const QString text = run(QStringLiteral(PDFTOTEXT), {pdf, QStringLiteral("-")}).simplified();
    for (const QString &expected : {u"Вопросы"_s, u"Попыток с ответами: 4."_s, u"Верно: 25 % (Аль-Хорезми)"_s,
                                    u"Аль-Фараби — 50 %, Архимед — 25 %"_s, u"нет ответа — 25 %, -9 — 25 %"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QVERIFY(text.indexOf(u"Записей: 6, учеников: 6"_s) < text.indexOf(u"Попыток с ответами"_s));

    // A class whose records carry no answers: one line says so.
    child<QComboBox>("CboClass")->setCurrentIndex(2); // 8А
    QCOMPARE(child<QLabel>("LblQuestions")->text(), u"В показанных записях нет ответов на вопросы: "
                                                    "файлы результатов их не хранят, их хранит сервер класса."_s);
    QVERIFY(!child<QTableView>("TblQuestions")->isVisible());
}

// Something that is not a results file at the path a teacher opens: the
// read answers at once with a warning naming it, instead of hanging on a FIFO
// or reading a device without end.
void TestFrmResults::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO") << QStringLiteral("mkfifo") << QStringLiteral("именованный канал");
    QTest::newRow("link to /dev/zero") << QStringLiteral("ln") << QStringLiteral("/dev/zero");
    QTest::newRow("folder") << QStringLiteral("mkdir") << QStringLiteral("каталог");
}

void TestFrmResults::readsOnlyRegularFiles()
{
    QFETCH(QString, make);
    QDir other(m_dir.filePath(QStringLiteral("other")));
    other.removeRecursively();
    QVERIFY(other.mkpath(QStringLiteral(".")));
    const QString path = other.filePath(QStringLiteral("res.dt"));
    const QStringList arguments = make == u"ln" ? QStringList{QStringLiteral("-s"), QStringLiteral("/dev/zero"), path}
                                                : QStringList{path};
    QCOMPARE(QProcess::execute(make, arguments), 0);

    QElapsedTimer timer;
    timer.start();
    QStringList problems;
    const QList<ResultsModel::Row> rows = ResultsModel::read({m_file, path}, &problems);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(rows.size(), 6); // the other file's records are all there
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.front().contains(path), qPrintable(problems.front()));
    QFETCH(QString, what);
    QVERIFY2(problems.front().contains(what), qPrintable(problems.front()));
}

void TestFrmResults::tableShowsTypedRecords()
{
    const ResultsModel &records = model();
    // The model holds the rows in the table's order (here by date).
    const auto rowOf = [&records](const char *pupil) {
        for (int r = 0; r < records.rowCount(); ++r)
            if (records.index(r, ResultsModel::Pupil).data().toString() == QString::fromUtf8(pupil))
                return r;
        return -1;
    };
    const int elkin = rowOf("Ёлкин Пётр");
    QStringList titles;
    for (int c = 0; c < ResultsModel::File; ++c)
        titles.append(records.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, QString::fromUtf8("Дата|Время|Ученик|Класс|Тема 1|Тема 2|Итог").split(u'|'));

    const QModelIndex date = records.index(elkin, ResultsModel::Date);
    QCOMPARE(date.data().toString(), QStringLiteral("15.12.2026"));
    QCOMPARE(date.data(ResultsModel::RawRole), QVariant(QDate(2026, 12, 15)));
    QCOMPARE(records.index(elkin, ResultsModel::Time).data(ResultsModel::RawRole), QVariant(QTime(11, 0)));
    QCOMPARE(records.index(elkin, ResultsModel::Class).data().toString(), QStringLiteral("10А"));
    QCOMPARE(records.index(rowOf("Иванов Сергей"), ResultsModel::Final).data(ResultsModel::RawRole), QVariant(4));
    QCOMPARE(records.index(rowOf("Иванов Сергей"), ResultsModel::Grade1).data().typeId(), QMetaType::Int);
    QCOMPARE(records.index(rowOf("Иванов Сергей"), ResultsModel::Pupil).data(ResultsModel::FilePathRole).toString(), m_file);

    // The broken line is there, marked, with its text and where it stands.
    const QModelIndex broken = records.index(rowOf("обрывок строки"), ResultsModel::Date);
    QCOMPARE(broken.data(ResultsModel::ValidRole).toBool(), false);
    QCOMPARE(broken.data().toString(), QStringLiteral("не запись"));
    QCOMPARE(records.index(rowOf("обрывок строки"), ResultsModel::Pupil).data().toString(), QStringLiteral("обрывок строки"));
    QVERIFY(broken.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Строка 5")));

    auto *table = child<QTableView>("TblResults");
    QVERIFY(table->isColumnHidden(ResultsModel::File));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(ResultsModel::Date));
    const QString status = child<QLabel>("LblStatus")->text();
    // Five records and one line that is none: the count is of records.
    QVERIFY2(status.contains(QStringLiteral("записей: 5 из 5 ")) && status.contains(QStringLiteral("запись: 1 "))
                     && status.contains(m_file),
             qPrintable(status));
}

void TestFrmResults::filterWidgetsAndHeaderClick()
{
    auto *classes = child<QComboBox>("CboClass");
    QStringList entries;
    for (int i = 0; i < classes->count(); ++i)
        entries.append(classes->itemText(i));
    QCOMPARE(entries, QString::fromUtf8("Все классы|7Б|10А|Без класса").split(u'|'));

    classes->setCurrentIndex(2);
    QCOMPARE(shownPupils(), QString::fromUtf8("Ёлкин Пётр|Борисов Олег").split(u'|'));
    QVERIFY(child<QLabel>("LblStatus")->text().contains(QStringLiteral("записей: 2 из 5 ")));

    // Dates: the range starts from the records' own span.
    auto *fromOn = child<QCheckBox>("ChkFrom");
    auto *from = child<QDateEdit>("DtpFrom");
    QVERIFY(!from->isEnabled());
    QCOMPARE(from->date(), QDate(2026, 11, 30));
    QCOMPARE(child<QDateEdit>("DtpTo")->date(), QDate(2026, 12, 31));
    fromOn->click();
    QVERIFY(from->isEnabled());
    from->setDate(QDate(2026, 12, 16));
    QCOMPARE(shownPupils(), QStringList{QStringLiteral("Борисов Олег")});
    QCOMPARE(m_window->selectionText(), QStringLiteral("Класс 10А, с 16.12.2026"));

    child<QPushButton>("CmdReset")->click();
    QCOMPARE(shown().rowCount(), 6);

    // Typing into the search narrows at once.
    auto *search = child<QLineEdit>("TxtSearch");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ov"));
    QCOMPARE(shown().rowCount(), 0);
    search->clear();

    // A click on a header sorts by it; a second click turns the order.
    auto *table = child<QTableView>("TblResults");
    QHeaderView *header = table->horizontalHeader();
    const QPoint grades(header->sectionViewportPosition(ResultsModel::Final) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, grades);
    QCOMPARE(column(shown(), ResultsModel::Final).join(u' '), QStringLiteral(" 2 2 4 4 5"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, grades);
    QCOMPARE(column(shown(), ResultsModel::Final).join(u' '), QStringLiteral("5 4 4 2 2 "));
}

// Pupils finish while the teacher watches: the table follows the file when a
// record is added, when the file is replaced by another, and when it is
// deleted and written anew.
void TestFrmResults::followsTheFile_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("appended") << 0;
    QTest::newRow("replaced") << 1;
    QTest::newRow("deleted and made anew") << 2;
}

void TestFrmResults::followsTheFile()
{
    QFETCH(int, how);
    const QByteArray added = "31.12.2026\t12:30:00\tНовиков, 7б\tоценки: 4, 4\r\n";
    for (int round = 0; round < 2; ++round) { // the second round checks the watch was renewed
        const int before = model().rowCount();
        if (how == 0) {
            writeFile(m_file, added, QIODevice::Append);
        } else if (how == 1) {
            const QString other = m_dir.filePath(QStringLiteral("new.tmp"));
            writeFile(other, fileBytes(m_file) + added);
            QVERIFY(QFile::remove(m_file));
            QVERIFY(QFile::rename(other, m_file));
        } else {
            const QByteArray bytes = fileBytes(m_file);
            QVERIFY(QFile::remove(m_file));
            QTRY_VERIFY(child<QLabel>("LblStatus")->text().contains(QStringLiteral("не найден")));
            writeFile(m_file, bytes + added);
        }
        QTRY_COMPARE(model().rowCount(), before + 1);
    }
    QCOMPARE(model().classes(), QString::fromUtf8("7Б|10А").split(u'|'));
}

void TestFrmResults::followsAFileTheSystemDoesNotReport()
{
    // On a network share the file system says nothing of other computers'
    // writes; the window still notices, by looking.
    m_window->findChild<QFileSystemWatcher *>()->blockSignals(true);
    writeFile(m_file, "31.12.2026\t12:30:00\tНовиков, 7б\tоценки: 4, 4\r\n", QIODevice::Append);
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 7, 6000);
}

void TestFrmResults::followsPupilsWhoKeepFinishing()
{
    // A record every 40 ms for 1.6 s: the table follows while they come, not
    // only once the writing stops.
    QElapsedTimer timer;
    timer.start();
    int seenWhileWriting = 0;
    for (int i = 0; timer.elapsed() < 1600; ++i) {
        writeFile(m_file, "31.12.2026\t12:30:00\tНовиков " + QByteArray::number(i) + ", 7б\tоценки: 4, 4\r\n",
                  QIODevice::Append);
        QTest::qWait(40);
        seenWhileWriting = model().rowCount() - 6;
    }
    QVERIFY2(seenWhileWriting > 0, "the table stayed stale while records kept coming");
}

void TestFrmResults::reloadsAtMostOnceASecond()
{
    auto clock = std::make_unique<FakeClock>();
    FakeClock *time = clock.get();
    FrmResults window(std::make_unique<FakeResultsDialogs>(), nullptr, std::move(clock));
    window.open({m_file});
    auto *timer = window.findChild<QTimer *>(QStringLiteral("ReloadTimer"));
    QVERIFY(timer);

    // The first change of a while reloads a quarter of a second later.
    writeFile(m_file, "31.12.2026\t12:30:00\tА, 7б\tоценки: 4, 4\r\n", QIODevice::Append);
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 250);
    // Further changes do not put it off.
    const int remaining = timer->remainingTime();
    writeFile(m_file, "31.12.2026\t12:30:01\tБ, 7б\tоценки: 4, 4\r\n", QIODevice::Append);
    QTest::qWait(20);
    QVERIFY(timer->remainingTime() <= remaining);
    QTRY_COMPARE(window.findChild<QTableView *>()->model()->rowCount(), 8);

    // A change 300 ms after that reload waits until a second has passed.
    time->ms += 300;
    writeFile(m_file, "31.12.2026\t12:30:02\tВ, 7б\tоценки: 4, 4\r\n", QIODevice::Append);
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 700);
    timer->stop();
    // Long after it, a change again waits only the quarter.
    time->ms += 5000;
    writeFile(m_file, "31.12.2026\t12:30:03\tГ, 7б\tоценки: 4, 4\r\n", QIODevice::Append);
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 250);
}

void TestFrmResults::openSeveralFiles()
{
    // Files gathered from computers without a shared folder: one table, each
    // row knowing its file.
    const QString second = m_dir.filePath(QStringLiteral("computer2.dt"));
    writeFile(second, "31.12.2026\t10:05:00\tНовиков, 7б\tоценки: 4, 4\r\n");
    const QString missing = m_dir.filePath(QStringLiteral("missing.dt"));
    m_dialogs->filesToOpen = {m_file, second, missing};
    child<QAction>("ActOpen")->trigger();

    QCOMPARE(model().files(), (QStringList{m_file, second, missing}));
    QCOMPARE(model().rowCount(), 7);
    auto *table = child<QTableView>("TblResults");
    QVERIFY(!table->isColumnHidden(ResultsModel::File));
    const ResultsFilter &rows = shown();
    int fromSecond = -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.index(r, ResultsModel::Pupil).data().toString() == QStringLiteral("Новиков"))
            fromSecond = r;
    QVERIFY(fromSecond >= 0);
    QCOMPARE(rows.index(fromSecond, ResultsModel::File).data().toString(), QStringLiteral("computer2.dt"));
    QCOMPARE(rows.index(fromSecond, ResultsModel::File).data(ResultsModel::FilePathRole).toString(), second);
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY(m_dialogs->warnings.front().contains(missing));

    // Cancelling the dialog keeps what is open.
    m_dialogs->filesToOpen.clear();
    child<QAction>("ActOpen")->trigger();
    QCOMPARE(model().rowCount(), 7);
}

void TestFrmResults::sameFileOpensOnce()
{
    // A link, a hard link and another spelling of the path are the one file.
    const QString symlink = m_dir.filePath(QStringLiteral("link.dt"));
    const QString hardlink = m_dir.filePath(QStringLiteral("hard.dt"));
    QVERIFY(QFile::link(m_file, symlink));
    QCOMPARE(QProcess::execute(QStringLiteral("ln"), {m_file, hardlink}), 0);
    m_dialogs->filesToOpen = {m_file, symlink, hardlink, m_dir.path() + QStringLiteral("/./res.dt")};
    child<QAction>("ActOpen")->trigger();
    QCOMPARE(model().files(), QStringList{m_file});
    QCOMPARE(model().rowCount(), 6);
    QVERIFY(child<QTableView>("TblResults")->isColumnHidden(ResultsModel::File));
}

void TestFrmResults::exportRoundTrip()
{
    // A name with a comma, quotes and one that a spreadsheet would run as a formula.
    writeFile(m_file, "31.12.2026\t13:00:00\tШарль \"Д'Артаньян\", Гасконь, 7б\tоценки: 4, 5\r\n"
                      "31.12.2026\t13:01:00\t=1+2, 7б\tоценки: 2, 2\r\n",
              QIODevice::Append);
    m_window->open({m_file});
    child<QComboBox>("CboClass")->setCurrentIndex(1); // 7Б
    m_window->findChild<QTableView *>()->sortByColumn(ResultsModel::Pupil, Qt::AscendingOrder);

    const QByteArray before = fileBytes(m_file);
    const QDateTime modified = QFileInfo(m_file).lastModified();
    const QString csv = m_dir.filePath(QStringLiteral("out"));
    m_dialogs->fileToSave = csv;
    child<QAction>("ActExport")->trigger();
    QVERIFY(m_dialogs->warnings.isEmpty());

    const QString json = run(QStringLiteral(PYTHON3), {QStringLiteral(READ_CSV), csv + QStringLiteral(".csv")});
    QVERIFY(!json.isEmpty());
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    QStringList lines;
    for (const QJsonValue &row : rows) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        lines.append(fields.join(u'|'));
    }
    QCOMPARE(lines, QString::fromUtf8(
                            "Дата|Время|Ученик|Класс|Тема 1|Тема 2|Итог\n"
                            "2026-12-31|13:01:00|'=1+2|7Б|2|2|2\n"
                            "2026-12-31|10:00:00|Иванов Сергей|7Б|5|4|4\n"
                            "2026-12-01|09:00:00|Петрова Анна|7Б|3|2|2\n"
                            "2026-12-31|13:00:00|Шарль \"Д'Артаньян\", Гасконь|7Б|4|5|4")
                            .split(u'\n'));
    QVERIFY(fileBytes(csv + QStringLiteral(".csv")).contains("\r\n"));

    // The results file is only read.
    QCOMPARE(fileBytes(m_file), before);
    QCOMPARE(QFileInfo(m_file).lastModified(), modified);
}

void TestFrmResults::exportNeverWritesAResultsFile()
{
    const QByteArray before = fileBytes(m_file);
    const QString elsewhere = m_dir.filePath(QStringLiteral("other/res.dt"));
    for (const QString &target : {m_file, elsewhere}) {
        m_dialogs->warnings.clear();
        m_dialogs->fileToSave = target;
        child<QAction>("ActExport")->trigger();
        QCOMPARE(m_dialogs->warnings.size(), 1);
        QVERIFY(m_dialogs->warnings.front().contains(QStringLiteral("файл результатов")));
    }
    QCOMPARE(fileBytes(m_file), before);

    // A results file of another name, reached by a hard link, or by its
    // name in other case as a share that ignores case would take it.
    const QString class7 = m_dir.filePath(QStringLiteral("class7.dt"));
    writeFile(class7, before);
    m_window->open({class7});
    const QString hardlink = m_dir.filePath(QStringLiteral("copy.csv"));
    QCOMPARE(QProcess::execute(QStringLiteral("ln"), {class7, hardlink}), 0);
    for (const QString &target : {hardlink, m_dir.filePath(QStringLiteral("CLASS7.DT"))}) {
        m_dialogs->warnings.clear();
        m_dialogs->fileToSave = target;
        child<QAction>("ActExport")->trigger();
        QVERIFY2(m_dialogs->warnings.size() == 1 && m_dialogs->warnings.front().contains(QStringLiteral("файл результатов")),
                 qPrintable(target));
    }
    QCOMPARE(fileBytes(class7), before);

    // A folder that cannot be written to is said, with the file's name.
    m_dialogs->warnings.clear();
    m_dialogs->fileToSave = m_dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    child<QAction>("ActExport")->trigger();
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY(m_dialogs->warnings.front().contains(QStringLiteral("out.csv")));
}

// "Печать…" to a PDF printer and "Сохранить в PDF…": the file holds the title,
// what was chosen, and exactly the rows shown.
void TestFrmResults::printToPdf_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("print dialog") << QStringLiteral("ActPrint");
    QTest::newRow("save as PDF") << QStringLiteral("ActPdf");
}

void TestFrmResults::printToPdf()
{
    QFETCH(QString, action);
    child<QComboBox>("CboClass")->setCurrentIndex(1); // 7Б
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    m_dialogs->printToPdf = pdf;
    m_dialogs->fileToSave = pdf;
    m_window->findChild<QAction *>(action)->trigger();
    QVERIFY(m_dialogs->warnings.isEmpty());
    QVERIFY(QFileInfo(pdf).size() > 0);

    const QString text = run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *expected : {"Результаты теста по информатике", "Класс 7Б, все даты", "Ученик", "Итог",
                                 "Иванов Сергей", "Петрова Анна", "31.12.2026", "01.12.2026"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    for (const char *hidden : {"Ёлкин", "Борисов", "Кузнецов", "обрывок"})
        QVERIFY2(!text.contains(QString::fromUtf8(hidden)), hidden);
    QVERIFY(text.contains(QStringLiteral("Записей: 2")));

    // Unfiltered, the line that is no record prints but is not counted.
    child<QComboBox>("CboClass")->setCurrentIndex(0);
    m_window->findChild<QAction *>(action)->trigger();
    const QString all = run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(all.contains(QStringLiteral("обрывок строки")));
    QVERIFY2(all.contains(QStringLiteral("Записей: 5")), qPrintable(all));

    // A PDF that cannot be written is said, also where something already
    // stands at the path (here a folder).
    QDir taken(m_dir.filePath(QStringLiteral("taken.pdf")));
    QVERIFY(taken.mkpath(QStringLiteral(".")));
    m_dialogs->printToPdf = taken.path();
    m_dialogs->fileToSave = taken.path();
    m_window->findChild<QAction *>(action)->trigger();
    taken.removeRecursively();
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY2(m_dialogs->warnings.front().contains(taken.path()), qPrintable(m_dialogs->warnings.front()));
}

void TestFrmResults::printoutRepeatsTheHeaderOnEveryPage()
{
    QByteArray bytes;
    constexpr int Records = 150;
    for (int i = 0; i < Records; ++i)
        bytes += "01.12.2026\t10:00:00\tУченик " + QByteArray::number(1000 + i) + ", 5а\tоценки: 3, 3\r\n";
    writeFile(m_file, bytes);
    m_window->open({m_file});
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    m_dialogs->fileToSave = pdf;
    child<QAction>("ActPdf")->trigger();

    const QString info = run(QStringLiteral(PDFINFO), {pdf});
    const int pages = info.section(QStringLiteral("Pages:"), 1).trimmed().section(u'\n', 0, 0).toInt();
    QVERIFY2(pages >= 3, qPrintable(info));
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString n = QString::number(page);
        const QString text = run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                                             QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Ученик")) && text.contains(QStringLiteral("Итог")), qPrintable(n));
        all += text;
    }
    // Every row once, none lost or doubled at a page break.
    for (int i = 0; i < Records; ++i)
        QCOMPARE(all.count(QStringLiteral("Ученик %1").arg(1000 + i)), 1);
}

void TestFrmResults::printoutCutsNoCell()
{
    // Several files open: the file column takes room too. Every date, time,
    // class and header prints whole, and the summary ends the printout.
    const QString second = m_dir.filePath(QStringLiteral("кабинет 12-3.dt"));
    writeFile(second, "03.09.2026\t09:12:44\tНовиков, 10 «В»\tоценки: 4, 4\r\n"
                      "28.09.2026\t23:58:08\tОрлова, 11б\tоценки: 5, 5\r\n");
    m_dialogs->filesToOpen = {m_file, second};
    child<QAction>("ActOpen")->trigger();
    const QString pdf = m_dir.filePath(QStringLiteral("whole.pdf"));
    m_dialogs->fileToSave = pdf;
    child<QAction>("ActPdf")->trigger();
    QVERIFY(m_dialogs->warnings.isEmpty());

    const QString text = run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(!text.contains(u'…'), qPrintable(text));
    for (const char *whole : {"Дата", "Время", "Ученик", "Класс", "Тема 1", "Тема 2", "Итог", "Файл",
                              "03.09.2026", "09:12:44", "28.09.2026", "23:58:08", "10В", "11Б", "15.12.2026",
                              "30.11.2026", "не запись", "res.dt", "кабинет 12-3.dt",
                              "Записей: 7, учеников: 7", "Средний"})
        QVERIFY2(text.contains(QString::fromUtf8(whole)), whole);
}

void TestFrmResults::opensLargeFileQuickly()
{
    // A year of a whole school is about 10,000 records; ten years must open
    // within a second.
    constexpr int Records = 100000;
    QByteArray bytes;
    bytes.reserve(Records * 64);
    const QDate first(2026, 1, 1);
    for (int i = 0; i < Records; ++i) {
        bytes += first.addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")).toUtf8();
        bytes += "\t10:";
        bytes += QByteArray::number(10 + i % 50);
        bytes += ":00\tУченик ";
        bytes += QByteArray::number(i);
        bytes += ", ";
        bytes += QByteArray::number(1 + i % 11);
        bytes += "\xD0\xB0\tоценки: ";
        bytes += QByteArray::number(2 + i % 4) + ", " + QByteArray::number(2 + (i / 4) % 4) + "\r\n";
    }
    writeFile(m_file, bytes);

    QElapsedTimer timer;
    timer.start();
    m_window->open({m_file});
    m_window->repaint();
    const qint64 ms = timer.elapsed();
    qInfo("opened %d records in %lld ms", Records, ms);
    QCOMPARE(shown().rowCount(), Records);
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));

    timer.restart();
    child<QComboBox>("CboClass")->setCurrentIndex(7);
    const qint64 filterMs = timer.elapsed();
    qInfo("filtered to one class in %lld ms", filterMs);
    QVERIFY2(filterMs < 500, qPrintable(QString::number(filterMs)));
    QCOMPARE(shown().rowCount(), Records / 11 + (7 <= Records % 11 ? 1 : 0));
}

void TestFrmResults::readsALargeFileAsAWhole()
{
    // Megabytes of records whose slash dates only the last line tells the
    // order of (13 cannot be a month), with a Windows-1251 line, lines that
    // begin with a byte-order mark and lines that are no record among them:
    // read into the table, they are the records the whole text holds.
    QByteArray bytes = "\xEF\xBB\xBF";
    constexpr int Records = 60'000;
    int broken = 0;
    for (int i = 0; i < Records; ++i) {
        // Around each megabyte, lines that are no record and begin with a
        // byte-order mark: kept as they stand, as in the middle of a text.
        if (const qsizetype at = bytes.size() % (1 << 20); bytes.size() > 400 && (at > (1 << 20) - 400 || at < 400)) {
            bytes += "\xEF\xBB\xBFобрывок " + QByteArray::number(i) + "\r\n";
            ++broken;
        }
        bytes += QByteArray::number(1 + i % 12) + '/' + QByteArray::number(1 + i * 5 % 12) + "/27\t09:";
        bytes += QByteArray::number(10 + i % 50) + ":00\tУченица " + QByteArray::number(i % 700) + ", 8";
        bytes += i % 2 ? "\xD0\xB1" : "A"; // "б", or a Latin "A" for "А"
        bytes += "\tоценки: 4, 5\r\n";
        if (i == Records / 2)
            bytes += "\xC8\xE2\xE0\xED\xEE\xE2 \xC8\xE2\xE0\xED, 7\xE1\t1/2/27\t10:00:00\t\r\n"; // no grades
        if (i % 20000 == 1)
            bytes += "\r\nобрывок строки\n";
    }
    bytes += "1/13/27\t12:00:00\tПоследний, 9в\tоценки: 3, 3\r\n";
    QVERIFY(bytes.size() > 3 << 20);
    writeFile(m_file, bytes);

    QStringList problems;
    const QList<ResultsModel::Row> rows = ResultsModel::read({m_file}, &problems);
    const QList<ResultsRecord> whole = ResultsRecord::parseText(ResultsText::decode(bytes));
    QVERIFY(problems.isEmpty());
    QCOMPARE(rows.size(), whole.size());
    QCOMPARE(rows.size(), Records + 1 + 1 + 3 + broken);
    QVERIFY(broken > 10);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ResultsRecord &a = rows.at(i).record;
        const ResultsRecord &b = whole.at(i);
        const auto fields = [](const ResultsRecord &r) {
            return std::tuple(r.valid, r.lineNumber, r.line, r.date, r.time, r.pupil, r.className, r.grade1, r.grade2);
        };
        if (fields(a) != fields(b))
            QFAIL(qPrintable(QStringLiteral("row %1, line %2: %3 %4 «%5» against %6 %7 «%8»")
                                     .arg(i).arg(a.lineNumber).arg(a.date.toString(Qt::ISODate), a.className, a.line)
                                     .arg(b.date.toString(Qt::ISODate), b.className, b.line)));
    }
    // Month first, as the last line tells, from the first record on.
    QCOMPARE(rows.at(1).record.date, QDate(2027, 2, 6));
    QCOMPARE(rows.at(1).record.className, u"8б"_s.toUpper());
    QCOMPARE(rows.at(0).record.className, u"8А"_s);
    QCOMPARE(rows.back().record.date, QDate(2027, 1, 13));
    QCOMPARE(rows.back().finalGrade, 3);
}

QTEST_MAIN(TestFrmResults)
#include "tst_frmresults.moc"
