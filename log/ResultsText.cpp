#include "ResultsText.h"

#include <QByteArrayView>
#include <QTextBoundaryFinder>

namespace {

// Windows-1251, the single-byte Cyrillic code page of older results files:
// bytes 0x80..0xFF. 0x98 is unassigned.
constexpr char16_t Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};

// The controls of the writing direction: with them a name could show as
// something else than it is, such as fake grades.
bool isDirectionControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
}

// C0 and C1 control characters and DEL.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Printable ASCII and the letters of most alphabets, Cyrillic among them:
// nearly every character of a file, told in two comparisons.
bool isPlainText(char16_t c)
{
    return char16_t(c - 0x20) < 0x5F || char16_t(c - 0xA0) < 0x061C - 0xA0;
}

// What the viewer shows as U+FFFD.
bool isNeutralised(char16_t c)
{
    return (isControl(c) && c != u'\t' && c != u'\n' && c != u'\r') || isDirectionControl(c);
}

// Neutralises the line that starts at `start`, up to its line feed; returns
// where the next line starts. `replacement`: the line holds U+FFFD.
qsizetype neutraliseLine(QString &text, qsizetype start, bool *replacement)
{
    QChar *const data = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = start; i < size; ++i) {
        const char16_t u = data[i].unicode();
        if (isPlainText(u))
            continue;
        if (u == u'\n')
            return i + 1;
        if (u == QChar::ReplacementCharacter)
            *replacement = true;
        else if (isNeutralised(u))
            data[i] = QChar::ReplacementCharacter;
    }
    return size;
}

// Appends `line` read as Windows-1251.
void appendCp1251(QString &text, QByteArrayView line)
{
    for (const char b : line) {
        const auto byte = static_cast<unsigned char>(b);
        text += QChar(byte < 0x80 ? char16_t(byte) : Cp1251High[byte - 0x80]);
    }
}

// The length of a line's text without its line end.
qsizetype withoutLineEnd(QStringView line)
{
    qsizetype length = line.size();
    if (length > 0 && line[length - 1] == u'\n')
        --length;
    if (length > 0 && line[length - 1] == u'\r')
        --length;
    return length;
}

// Appends `line` broken into pieces of at most MaxLineChars characters, none
// ending inside a pair of surrogates, its line end after the last.
void appendBroken(QString &text, QStringView line)
{
    qsizetype length = withoutLineEnd(line);
    while (length > ResultsText::MaxLineChars) {
        qsizetype piece = ResultsText::MaxLineChars;
        if (line[piece - 1].isHighSurrogate())
            --piece;
        text += line.first(piece);
        text += u'\n';
        line = line.sliced(piece);
        length -= piece;
    }
    text += line;
}

// The first line of `text`, its line end included.
QByteArrayView firstLine(QByteArrayView text)
{
    const qsizetype lf = text.indexOf(u'\n');
    return text.first(lf < 0 ? text.size() : lf + 1);
}

} // namespace

namespace ResultsText {

QString decode(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    // A byte-order mark, as some editors leave at the start, is not text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);

    // Decoded in one go, which is fast, then line by line neutralised in
    // place. Line feeds are never part of a character, so the lines of the
    // bytes and of their text pair up. A line that is not UTF-8 (U+FFFD marks
    // its bytes, unless the character itself is in the file) is read as
    // Windows-1251, and a long line is broken: from the first such line on,
    // the text is made anew, the lines between them copied in one piece.
    QString decoded = QString::fromUtf8(data);
    QString remade;
    bool remaking = false;
    qsizetype copied = 0; // decoded text before this is in `remade`
    qsizetype start = 0;
    while (!data.isEmpty()) {
        const QByteArrayView bytesOfLine = firstLine(data);
        data = data.sliced(bytesOfLine.size());
        bool replacement = false;
        const qsizetype end = neutraliseLine(decoded, start, &replacement);
        const QStringView line = QStringView(decoded).sliced(start, end - start);

        const bool cp1251 = replacement && !bytesOfLine.isValidUtf8();
        const bool isLong = withoutLineEnd(line) > MaxLineChars;
        if (cp1251 || isLong) {
            if (!remaking) {
                remaking = true;
                // One character at most per byte, and room for the breaks of long lines.
                remade.reserve(bytes.size() + bytes.size() / MaxLineChars + 1);
            }
            remade.append(QStringView(decoded).sliced(copied, start - copied));
            if (cp1251) {
                QString windows1251;
                appendCp1251(windows1251, bytesOfLine);
                bool unused = false; // its one line feed, if any, ends it
                neutraliseLine(windows1251, 0, &unused);
                appendBroken(remade, windows1251);
            } else {
                appendBroken(remade, line);
            }
            copied = end;
        }
        start = end;
    }
    if (!remaking)
        return decoded;
    remade.append(QStringView(decoded).sliced(copied));
    return remade;
}

QString fieldText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (isControl(u) || u == 0x2028 || u == 0x2029 || isDirectionControl(u))
            c = u' ';
    }
    return result;
}

qsizetype seenLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString cutName(const QString &text, qsizetype characters, qsizetype units)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype seen = 0; seen < characters; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next > units)
            break;
        end = next;
    }
    return end == text.size() ? text : text.left(end);
}

} // namespace ResultsText
