#include "ResultsLog.h"

#include <QByteArrayView>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The warnings shown when the file cannot be used: %1 is the file's name,
// %2 the system's reason.
QString appendFailedText() { return QStringLiteral("Не удалось записать результат в файл \"%1\": %2."); }
QString readFailedText() { return QStringLiteral("Не удалось прочитать файл результатов \"%1\": %2."); }
QString clearFailedText() { return QStringLiteral("Не удалось очистить файл результатов \"%1\": %2."); }

ResultsLog::Outcome failed(const QString &text, int error)
{
    return {false, text.arg(ResultsLog::fileName(), QString::fromLocal8Bit(std::strerror(error)))};
}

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

void appendCp1251(QString &text, QByteArrayView bytes)
{
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        text += byte < 0x80 ? QChar(char16_t(byte)) : QChar(Cp1251High[byte - 0x80]);
    }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t least;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            least = 0x10000;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned next = p[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A record is one line of four fields: whatever would break a line or a field
// becomes a blank.
QString oneField(QString text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u'\t': case u'\n': case u'\v': case u'\f': case u'\r':
        case 0x0085: case 0x2028: case 0x2029:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

// The locale's long time format without its time-zone part: hours, minutes,
// seconds (and AM/PM where the locale has them) remain. The zone goes with the
// brackets around it and the blank or comma before it.
QString longTimeWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    const qsizetype size = format.size();
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < size && format.at(i + 1) == u't')
            ++i;
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (!result.isEmpty() && i + 1 < size) {
            const QChar open = result.back();
            const QChar close = format.at(i + 1);
            if ((open == u'(' && close == u')') || (open == u'[' && close == u']')) {
                result.chop(1);
                ++i;
            }
        }
        while (!result.isEmpty() && (result.back().isSpace() || result.back() == u','))
            result.chop(1);
    }
    return result.trimmed();
}

template <typename Call>
auto retryOnSignal(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Waits for an advisory lock of the whole file (F_RDLCK or F_WRLCK), which
// other copies of the program take too. Where the file system offers no
// locks the operation goes ahead without one: a record is worth more than the
// lock, and an appending write goes to the end of the file in any case.
bool lockWhole(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return retryOnSignal([&] { return ::fcntl(fd, F_SETLKW, &lock); }) == 0;
}

void unlockWhole(int fd)
{
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &lock);
}

// 0 on success, else the error. Network file systems may report a failed
// write only when the file is closed.
int closeFile(int fd)
{
    if (::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

// Writes all of `bytes`, going on after short writes; 0 or the error.
int writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = retryOnSignal([&] { return ::write(fd, p, size_t(left)); });
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        p += written;
        left -= written;
    }
    return 0;
}

// Reads from the current position to the end; 0 or the error.
int readToEnd(int fd, QByteArray *bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    bytes->clear();
    bytes->reserve(qsizetype(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t got = retryOnSignal([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        bytes->append(buffer, qsizetype(got));
    }
}

int openFile(int flags)
{
    const QByteArray path = QFile::encodeName(ResultsLog::fileName());
    return retryOnSignal([&] { return ::open(path.constData(), flags | O_CLOEXEC, 0666); });
}

} // namespace

QString ResultsLog::fileName()
{
    return QStringLiteral("res.dt");
}

QByteArray ResultsLog::record(const QDateTime &finished, const QString &name,
                              const QString &grades, const QLocale &locale)
{
    const QString line = locale.toString(finished.date(), QLocale::ShortFormat) + u'\t'
            + locale.toString(finished.time(), longTimeWithoutZone(locale)) + u'\t'
            + oneField(name) + u'\t' + oneField(grades) + QStringLiteral("\r\n");
    return line.toUtf8();
}

QString ResultsLog::decode(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    // A byte-order mark, as some editors leave at the start, is not text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    if (isUtf8(data))
        return QString::fromUtf8(data);

    QString text;
    text.reserve(data.size());
    qsizetype start = 0;
    while (start < data.size()) {
        const void *lf = std::memchr(data.data() + start, '\n', size_t(data.size() - start));
        const qsizetype end = lf ? static_cast<const char *>(lf) - data.data() + 1 : data.size();
        const QByteArrayView line = data.sliced(start, end - start);
        if (isUtf8(line))
            text += QString::fromUtf8(line);
        else
            appendCp1251(text, line);
        start = end;
    }
    return text;
}

ResultsLog::Outcome ResultsLog::append(const QString &name, const QString &grades,
                                       const QDateTime &finished) const
{
    const QByteArray bytes = record(finished, name, grades);
    const int fd = openFile(O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        const int error = errno;
        return failed(appendFailedText(), error);
    }

    const bool locked = lockWhole(fd, F_WRLCK);
    struct stat info {};
    const off_t before = locked && ::fstat(fd, &info) == 0 ? info.st_size : -1;
    int error = writeAll(fd, bytes);
    // A record cut short (a full disk) would run into the next one: take it
    // back, which is safe while the lock keeps the others out.
    if (error != 0 && before >= 0)
        retryOnSignal([&] { return ::ftruncate(fd, before); });
    if (locked)
        unlockWhole(fd);
    const int closeError = closeFile(fd);
    if (error == 0)
        error = closeError;
    return error == 0 ? Outcome{} : failed(appendFailedText(), error);
}

ResultsLog::Outcome ResultsLog::readAll(QString *text) const
{
    Q_ASSERT(text);
    text->clear();
    const int fd = openFile(O_RDONLY);
    if (fd < 0) {
        const int error = errno;
        // No test has been recorded yet.
        if (error == ENOENT)
            return {};
        return failed(readFailedText(), error);
    }

    const bool locked = lockWhole(fd, F_RDLCK);
    QByteArray bytes;
    const int error = readToEnd(fd, &bytes);
    if (locked)
        unlockWhole(fd);
    ::close(fd);
    if (error != 0)
        return failed(readFailedText(), error);
    *text = decode(bytes);
    return {};
}

ResultsLog::Outcome ResultsLog::clear() const
{
    // Not O_TRUNC: the file is cut only once the lock is held, so a record
    // being written by another copy of the program is never cut in half.
    const int fd = openFile(O_WRONLY | O_CREAT);
    if (fd < 0) {
        const int error = errno;
        return failed(clearFailedText(), error);
    }

    const bool locked = lockWhole(fd, F_WRLCK);
    int error = 0;
    if (retryOnSignal([&] { return ::ftruncate(fd, 0); }) != 0)
        error = errno;
    if (locked)
        unlockWhole(fd);
    const int closeError = closeFile(fd);
    if (error == 0)
        error = closeError;
    return error == 0 ? Outcome{} : failed(clearFailedText(), error);
}
