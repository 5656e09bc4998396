/*
 * Feeds byte sequences to ResultsText::decode() and names to ResultsText::cutName(), and compares
 * what comes back with text written out by hand. The work is table-driven: Qt Test runs a _data()
 * function first, then calls the slot of the same name once per row, where QFETCH picks the row's
 * columns by name. Raw bytes are given as hex escapes, so the two encodings in play stay visible.
 * One slot without a table measures time as well as content, on a megabyte of NUL bytes.
 */
#include "ResultsText.h"

#include <QElapsedTimer>
#include <QTest>

// How the bytes of a results file become the viewer's text, and how long a
// pupil's name may be.
class TestResultsText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void nulBytesDecodeToShortLines();
    void nameLimit_data();
    void nameLimit();
};

void TestResultsText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8 with CR LF")
            << QStringLiteral("Иванов Сергей, 7б\tоценки: 5, 4\r\nЁлкин\r\n").toUtf8()
            << QStringLiteral("Иванов Сергей, 7б\tоценки: 5, 4\r\nЁлкин\r\n");
    // C8 opens a two-byte UTF-8 sequence, but the E2 after it is no continuation byte (80 to BF),
    // so the line cannot be UTF-8 and is read as Windows-1251.
    QTest::newRow("Windows-1251 line")
            << QByteArray("\xC8\xE2\xE0\xED\xEE\xE2 \xD1\xE5\xF0\xE3\xE5\xE9, 7\xE1 \xB8\xA8 \xB9\r\n")
            << QStringLiteral("Иванов Сергей, 7б ёЁ №\r\n");
    // The encoding is settled line by line: the first and third lines are Windows-1251, the second
    // UTF-8. One choice for the whole file would garble one kind or the other.
    QTest::newRow("mixed lines")
            << QByteArray("\xCF\xE5\xF2\xF0\xEE\xE2\t\xEE\xF6\xE5\xED\xEA\xE8: 5, 4\r\n")
                       + QStringLiteral("Пётр\tоценки: 3, 3\r\n").toUtf8()
                       + QByteArray("\xDF\xF9\xE8\xEA \xFF\xF9\xE8\xEA\r\n")
            << QStringLiteral("Петров\tоценки: 5, 4\r\nПётр\tоценки: 3, 3\r\nЯщик ящик\r\n");
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    // The 128 bytes have no line break and begin with 80, a bare continuation byte, so they form
    // one Windows-1251 line. Byte 98 has no character in that code page and is expected as U+FFFD.
    QTest::newRow("Windows-1251 upper half")
            << high
            << QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\uFFFD™љ›њќћџ"
                              "\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
                              "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                              "абвгдежзийклмнопрстуфхцчшщъыьэюя");
    // A lenient decoder would turn C0 AF into a slash (2F). Strict UTF-8 refuses it, and the bytes
    // come out as two Windows-1251 letters.
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF\r\n") << QStringLiteral("АЇ\r\n");
    QTest::newRow("surrogate is not UTF-8")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("н\u00A0Ђ");
    // D0 wants a continuation byte and meets CR, so this line alone falls back; the next is still
    // read as UTF-8.
    QTest::newRow("UTF-8 cut at the line end")
            << QByteArray("\xD0\r\n") + QStringLiteral("Я\r\n").toUtf8() << QStringLiteral("Р\r\nЯ\r\n");
    QTest::newRow("astral UTF-8") << QStringLiteral("\U0001F600 ok").toUtf8() << QStringLiteral("\U0001F600 ok");
    QTest::newRow("byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Иванов\r\n").toUtf8() << QStringLiteral("Иванов\r\n");
    QTest::newRow("byte-order mark inside the file kept")
            << QByteArray("a\r\n\xEF\xBB\xBF") + QStringLiteral("Я\r\n").toUtf8() << QStringLiteral("a\r\n\uFEFFЯ\r\n");
    QTest::newRow("LF and lone CR kept") << QByteArray("a\nb\rc\r\n") << QStringLiteral("a\nb\rc\r\n");
    // Nothing reaches a text box or a terminal that acts on it.
    QTest::newRow("control characters")
            << QByteArray("a\0b\x1B[2Jc\x7F\td\f\r\n", 14) << QStringLiteral("a\uFFFDb\uFFFD[2Jc\uFFFD\td\uFFFD\r\n");
    // The literal is split because a hex escape takes in the hex digits that follow it, and 2 is
    // one.
    QTest::newRow("C1 control in UTF-8") << QByteArray("\xC2\x9B" "2J") << QStringLiteral("\uFFFD" "2J");
    QTest::newRow("controls of the writing direction")
            << QStringLiteral("Иванов\u202Eоценки: 5, 5\u202C\u2066\u200F\u061C").toUtf8()
            << QStringLiteral("Иванов\uFFFDоценки: 5, 5\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("controls in UTF-8 lines around a Windows-1251 line")
            << QStringLiteral("Пётр\x1B\r\n").toUtf8() + QByteArray("\xCF\r\n") + QStringLiteral("Ёж\u202E\x07\r\n").toUtf8()
            << QStringLiteral("Пётр\uFFFD\r\nП\r\nЁж\uFFFD\uFFFD\r\n");
    // A decoder that spotted bad UTF-8 by looking for U+FFFD in its output would mistake this line
    // for Windows-1251.
    QTest::newRow("U+FFFD written as UTF-8 stays")
            << QStringLiteral("Пётр \uFFFD\r\nЁж\r\n").toUtf8() << QStringLiteral("Пётр \uFFFD\r\nЁж\r\n");
    QTest::newRow("controls in a Windows-1251 line")
            << QByteArray("\xC8\x1B\x7F\xE2\r\n") << QStringLiteral("И\uFFFD\uFFFDв\r\n");
    // No line longer than a text box lays out quickly.
    const QByteArray x(ResultsText::MaxLineChars, 'x');
    const QString xs(ResultsText::MaxLineChars, u'x');
    QTest::newRow("line of the longest length") << x + "\r\n" << xs + QStringLiteral("\r\n");
    QTest::newRow("long line broken")
            << x + x + "yyy\r\nz" << xs + u'\n' + xs + QStringLiteral("\nyyy\r\nz");
    // One place is left on the line and the emoji needs two code units, so the break comes one
    // unit early.
    QTest::newRow("long line not broken inside a pair of surrogates")
            << x.chopped(1) + QStringLiteral("\U0001F600y").toUtf8()
            << xs.chopped(1) + QStringLiteral("\n\U0001F600y");
    // DF alone is not UTF-8, so the whole line is read as Windows-1251, where the limit must hold
    // too.
    QTest::newRow("long Windows-1251 line") << x + "\xDF" << xs + QStringLiteral("\nЯ");
}

void TestResultsText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(ResultsText::decode(bytes), expected);
}

// A file that is not a results file, 1 MB of NUL bytes: no line of the text
// is longer than a text box lays out quickly, and the bytes still show.
void TestResultsText::nulBytesDecodeToShortLines()
{
    const QByteArray bytes(1 << 20, '\0');
    QElapsedTimer took;
    took.start();
    const QString text = ResultsText::decode(bytes);
    QVERIFY(took.elapsed() < 500);
    const QStringList lines = text.split(u'\n');
    // Division rounded up: with a limit of 1000, say, 1048576 bytes would make 1049 lines.
    QCOMPARE(lines.size(), (bytes.size() + ResultsText::MaxLineChars - 1) / ResultsText::MaxLineChars);
    for (const QString &line : lines) {
        QVERIFY(line.size() <= ResultsText::MaxLineChars);
        QVERIFY(line == QString(line.size(), QChar::ReplacementCharacter));
    }
    // n lines are joined by n - 1 breaks; without those, one character is left for each byte.
    QCOMPARE(text.size() - lines.size() + 1, bytes.size());
}

void TestResultsText::nameLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");

    const QString accented = QStringLiteral("е\u0301"); // е with an acute: one character as seen
    // Eight code units: three surrogate pairs and two joiners.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one emoji
    const QString piled = QStringLiteral("a") + QString(99, QChar(0x0301)); // a letter under 99 accents
    QTest::newRow("short") << QStringLiteral("Иванов Сергей, 7б") << QStringLiteral("Иванов Сергей, 7б");
    QTest::newRow("at the limit") << QString(200, u'я') << QString(200, u'я');
    QTest::newRow("beyond") << QString(250, u'я') << QString(200, u'я');
    QTest::newRow("accents counted as seen") << accented.repeated(200) << accented.repeated(200);
    QTest::newRow("accents, beyond") << accented.repeated(201) << accented.repeated(200);
    QTest::newRow("emoji, never split") << family.repeated(30) << family.repeated(30);
    // 150 × 8 = 1200 code units are cut to 800, though 150 characters are fewer than the 200
    // allowed. The piled accents below, 100 units each, also stop at 800.
    QTest::newRow("emoji, within the code units") << family.repeated(150) << family.repeated(100);
    QTest::newRow("surrogate pairs") << QStringLiteral("\U0001D400").repeated(300)
                                     << QStringLiteral("\U0001D400").repeated(200);
    // However many marks a character carries, the name stays well under a
    // page of the file, cut between characters.
    QTest::newRow("piled accents") << piled.repeated(20) << piled.repeated(8);
}

void TestResultsText::nameLimit()
{
    QFETCH(QString, name);
    QFETCH(QString, kept);
    const QString cut = ResultsText::cutName(name);
    QCOMPARE(cut, kept);
    QVERIFY(ResultsText::seenLength(cut) <= ResultsText::NameLimit);
    QVERIFY(cut.toUtf8().size() < 4096 - 100); // with the date, the time and the grades
    // Cutting must settle at once: a name already cut passes through unchanged.
    QCOMPARE(ResultsText::cutName(cut), cut);
}

QTEST_GUILESS_MAIN(TestResultsText)
#include "tst_resultstext.moc"
