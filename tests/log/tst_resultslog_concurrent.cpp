/*
 * Starts several writer processes in one temporary directory and then checks the results file they
 * filled together. The bytes are checked as a whole for a final line end and valid UTF-8, then
 * line by line, and last against what ResultsLog::readAll() returns.
 */
#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TestResultsLogConcurrent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRecordArrivesIntact();
};

// Eight copies of the program finish 200 tests each into one file at the same
// moment: every record must be there once, whole, on its own line.
void TestResultsLogConcurrent::everyRecordArrivesIntact()
{
    constexpr int Processes = 8;
    constexpr int Records = 200;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Declared after dir, so a failed check that returns early destroys the processes, killing
    // those still running, before the directory is removed.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int p = 0; p < Processes; ++p) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(dir.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(APPENDER_PATH),
                       {QString::number(p), QString::number(Records)});
        QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));
        copies.push_back(std::move(process));
    }
    // Created only once every copy has started, so none can find it while others are still to be
    // launched.
    QFile go(dir.filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    for (auto &process : copies) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    QFile file(dir.filePath(ResultsLog::fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding happens in this conversion to QString, so hasError() must be asked after it.
    const QString text = utf8(bytes);
    QVERIFY2(!utf8.hasError(), "a character is cut");
    // Without chopped(2) the final CR LF would give an empty extra element: 1601 instead of 8 *
    // 200 = 1600.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), Processes * Records);

    // The 400 two-byte letters make the name over 800 bytes long, so a torn or mixed write breaks
    // the pattern.
    const QRegularExpression nameForm(
            QStringLiteral("^процесс (\\d+) запись (\\d+) ж{400}$"));
    const QRegularExpression timeForm(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    QSet<QString> seen;
    // Starting at -1 lets record 0 pass the strict comparison below.
    std::vector<int> last(Processes, -1);
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), qPrintable(line.left(80)));
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4);
        QVERIFY2(timeForm.match(fields.at(1)).hasMatch(), qPrintable(fields.at(1)));
        QCOMPARE(fields.at(3), QStringLiteral("оценки: 5, 4"));
        const QRegularExpressionMatch match = nameForm.match(fields.at(2));
        QVERIFY2(match.hasMatch(), qPrintable(fields.at(2).left(80)));
        const int process = match.captured(1).toInt();
        const int record = match.captured(2).toInt();
        QVERIFY(process >= 0 && process < Processes);
        QVERIFY(record >= 0 && record < Records);
        QVERIFY2(!seen.contains(fields.at(2)), "a record is doubled");
        seen.insert(fields.at(2));
        // Each copy's records stay in the order it wrote them.
        QVERIFY(record > last[process]);
        last[process] = record;
    }
    // With both numbers in range and no name repeated, 1600 names mean that no record is missing.
    QCOMPARE(seen.size(), Processes * Records);

    // The viewer's reading of the same file agrees.
    const QString previous = QDir::currentPath();
    // readAll() looks in the current directory, which is restored before the checks because a
    // failing one returns at once.
    QVERIFY(QDir::setCurrent(dir.path()));
    QString read;
    const ResultsLog::Outcome outcome = ResultsLog().readAll(&read);
    QDir::setCurrent(previous);
    QVERIFY(outcome.ok);
    QCOMPARE(read, text);
}

QTEST_GUILESS_MAIN(TestResultsLogConcurrent)
#include "tst_resultslog_concurrent.moc"
