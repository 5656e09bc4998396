// infotest-bench-data: results files for infotest-bench, made by the
// generator (Generator.h), and the decoding of them timed, each in a process
// of its own so that the bench itself stays small.
//
//   --child write N      writes "res.dt" of N generated records in the
//                        current folder
//   --child decode R     R rounds of ResultsText::decode against
//                        QString::fromUtf8 of the same 100,000 records
//   --child describe     what 100,000 generated records hold, checked
//   --print N            N generated records on stdout, to look at
//
// Reports on stdout as the bench's own children do.

#include "Child.h"
#include "Generator.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "ResultsText.h"

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Bench;

namespace {

// Writes "res.dt" of `records` generated records. Reports the count.
int dataChild(int records)
{
    if (!Bench::writeResultsFile(ResultsLog::fileName(), records))
        return 1;
    report({double(records)});
    return 0;
}

// Times ResultsText::decode against QString::fromUtf8 of the same bytes,
// alternating which goes first, after one uncounted round. Reports per
// round: decode and fromUtf8 of the file with a few Windows-1251 lines, then
// of one that is UTF-8 throughout.
int decodeChild(int rounds)
{
    GeneratorOptions utf8Only;
    utf8Only.windows1251Every = 0;
    const QByteArray files[] = {resultsFile(DecodeRecords), resultsFile(DecodeRecords, utf8Only)};
    qsizetype sink = 0; // keeps the results in use
    auto timed = [&](const QByteArray &bytes, bool viaDecode) {
        const qint64 start = nowNs();
        const QString text = viaDecode ? ResultsText::decode(bytes) : QString::fromUtf8(bytes);
        const qint64 end = nowNs();
        sink += text.size();
        return ms(start, end);
    };
    std::vector<double> out;
    for (int round = -1; round < rounds; ++round) {
        for (const QByteArray &bytes : files) {
            const bool decodeFirst = round % 2 == 0;
            const double a = timed(bytes, decodeFirst);
            const double b = timed(bytes, !decodeFirst);
            if (round >= 0) {
                out.push_back(decodeFirst ? a : b);
                out.push_back(decodeFirst ? b : a);
            }
        }
    }
    if (sink == 0)
        return 1;
    report(out);
    return 0;
}

// Reports what 100,000 generated records hold: their count, the distinct
// pupils, the US-English and the Windows-1251 lines, the lines that read back
// as records, and the lines that differ from the program's own record.
int describeChild()
{
    ResultsGenerator generator;
    QSet<QString> names;
    int windows1251 = 0, usEnglish = 0, notAsWritten = 0;
    QByteArray bytes;
    for (int i = 0; i < DecodeRecords; ++i) {
        const GeneratedRecord r = generator.next();
        const QLocale &locale = ResultsGenerator::locales()[size_t(r.locale)];
        const QByteArray line = generator.line(r);
        names.insert(r.pupil);
        windows1251 += r.windows1251;
        usEnglish += locale.territory() == QLocale::UnitedStates;
        notAsWritten += !r.windows1251
                && line != ResultsRecord::format(r.finished, r.name, ResultsRecord::gradesText(r.grade1, r.grade2), locale);
        bytes += line;
    }
    const QList<ResultsRecord> records = ResultsRecord::parseText(ResultsText::decode(bytes));
    const auto valid = std::count_if(records.begin(), records.end(), [](const ResultsRecord &r) { return r.valid; });
    report({double(DecodeRecords), double(names.size()), double(usEnglish), double(windows1251), double(valid),
            double(notAsWritten)});
    return 0;
}

int count(const char *text)
{
    bool ok = false;
    const int v = QByteArray(text).toInt(&ok);
    return ok && v > 0 && v <= 10'000'000 ? v : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--print") == 0 && count(argv[2])) {
        const QByteArray bytes = resultsFile(count(argv[2]));
        return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const std::string what = argv[2];
        if (what == "write" && argc == 4 && count(argv[3]))
            return dataChild(count(argv[3]));
        if (what == "decode" && argc == 4 && count(argv[3]))
            return decodeChild(count(argv[3]));
        if (what == "describe" && argc == 3)
            return describeChild();
    }
    std::fprintf(stderr, "usage: %s --child write N | --child decode R | --child describe | --print N\n", argv[0]);
    return 2;
}
