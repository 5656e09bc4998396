#include "ResultsLog.h"

#include "LogTexts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why an operation on the file did not go through.
struct Problem {
    enum Kind { None, System, NotRegular, Busy, TooLarge };
    Kind kind = None;
    int error = 0; // System: the errno value
    QString what;  // NotRegular: what stands there
    explicit operator bool() const { return kind != None; }
};

Problem systemProblem(int error) { return {Problem::System, error, {}}; }

QString reason(const Problem &problem)
{
    switch (problem.kind) {
    case Problem::System:
        return ResultsLog::systemReason(problem.error);
    case Problem::NotRegular:
        return LogTexts::NotRegular.arg(problem.what);
    case Problem::Busy:
        return LogTexts::Busy.toString();
    case Problem::TooLarge:
        return LogTexts::TooLarge.arg(QString::number(ResultsLog::MaxReadBytes >> 20));
    case Problem::None:
        break;
    }
    return {};
}

ResultsLog::Outcome failed(QStringView text, const Problem &problem)
{
    return {false, text.arg(ResultsLog::pathOf(ResultsLog::fileName()), reason(problem))};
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

QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return LogTexts::Folder.toString();
    if (S_ISFIFO(mode))
        return LogTexts::Fifo.toString();
    if (S_ISCHR(mode))
        return LogTexts::CharDevice.toString();
    if (S_ISBLK(mode))
        return LogTexts::BlockDevice.toString();
    if (S_ISSOCK(mode))
        return LogTexts::Socket.toString();
    return LogTexts::Special.toString();
}

Problem notRegular(const QString &name, mode_t mode)
{
    QString what = kindOfFile(mode);
    const QFileInfo info(name);
    if (info.isSymLink())
        what = LogTexts::LinkTo.arg(what, info.symLinkTarget());
    return {Problem::NotRegular, 0, what};
}

// For a file that another lock already guards (F_RDLCK is 0).
constexpr short NoLock = -1;

// The file, open and locked for one operation; unlocked and closed when it
// goes out of scope, or by finish(), which also reports a failed close.
class LockedFile {
public:
    // Opens `name` without blocking and refuses anything but a regular file:
    // a FIFO or a device could hang the window or feed it without end.
    // Then waits at most `wait` for an advisory lock of the whole file
    // (`lockType` F_RDLCK, F_WRLCK or NoLock). Where the file system offers
    // no locks the operation goes on without one: a record is worth more
    // than the lock.
    LockedFile(const QString &name, int flags, short lockType, std::chrono::milliseconds wait)
    {
        const QByteArray path = QFile::encodeName(name);
        struct stat info {};
        if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
            m_problem = notRegular(name, info.st_mode);
            return;
        }
        m_fd = retryOnSignal([&] {
            return ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        });
        if (m_fd < 0) {
            const int error = errno;
            // Replaced by something else meanwhile.
            if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
                m_problem = notRegular(name, info.st_mode);
            else
                m_problem = systemProblem(error);
            return;
        }
        if (::fstat(m_fd, &info) != 0) {
            m_problem = systemProblem(errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            m_problem = notRegular(name, info.st_mode);
            return;
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        if (lockType != NoLock)
            lock(lockType, wait);
    }

    ~LockedFile() { finish(); }

    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    const Problem &problem() const { return m_problem; }
    int fd() const { return m_fd; }

    // Unlocks and closes. Network file systems may report a failed write
    // only when the file is closed.
    Problem finish()
    {
        if (m_fd < 0)
            return {};
        if (m_locked) {
            struct flock lock {};
            lock.l_type = F_UNLCK;
            lock.l_whence = SEEK_SET;
            ::fcntl(m_fd, F_SETLK, &lock);
            m_locked = false;
        }
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) == 0 || errno == EINTR)
            return {};
        return systemProblem(errno);
    }

    // finish() after an operation that came to `problem`: that problem, else
    // a failed close.
    Problem finishAfter(const Problem &problem)
    {
        const Problem closed = finish();
        return problem ? problem : closed;
    }

private:
    void lock(short type, std::chrono::milliseconds wait)
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        const QDeadlineTimer deadline(wait);
        // Polled rather than waited for, so that a lock that is never
        // released cannot freeze the window; the pause grows from 1 ms.
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (retryOnSignal([&] { return ::fcntl(m_fd, F_SETLK, &lock); }) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EAGAIN && errno != EACCES)
                return; // no locks here
            if (deadline.hasExpired()) {
                m_problem = {Problem::Busy, 0, {}};
                return;
            }
            std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(deadline.remainingTime())));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

    int m_fd = -1;
    bool m_locked = false;
    Problem m_problem;
};

off_t sizeOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

// Writes all of `bytes`, going on after short writes; counts what was written.
int writeAll(int fd, QByteArrayView bytes, qint64 &written)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retryOnSignal([&] { return ::write(fd, p, size_t(left)); });
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
        written += n;
    }
    return 0;
}

// What must come first so that the next line stands on its own: nothing, or
// the rest of a line end (a record cut by a crash, a hand-edited file). A
// file that cannot be read is taken as ending well.
QByteArrayView missingLineEnd(int fd, off_t size)
{
    char last = '\n';
    if (size <= 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n')
        return {};
    return last == '\r' ? QByteArrayView("\n") : QByteArrayView("\r\n");
}

// Appends on a line of its own whatever `body` writes, and flushes it to the
// disk. On failure takes back what was written, unless the file's size shows
// that something else was written after it (no lock kept the others out);
// then the next record's line end keeps it whole.
Problem appendOnOwnLine(int fd, const std::function<int(qint64 &written)> &body)
{
    const off_t before = sizeOf(fd);
    if (before < 0)
        return systemProblem(errno);
    qint64 written = 0;
    int error = writeAll(fd, missingLineEnd(fd, before), written);
    if (error == 0)
        error = body(written);
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    if (error == 0)
        return {};
    if (sizeOf(fd) == before + written)
        retryOnSignal([&] { return ::ftruncate(fd, before); });
    return systemProblem(error);
}

// SIGXFSZ, by default, ends the program on a write past the file-size limit
// (ulimit -f, some quotas); ignored, the write fails with EFBIG instead.
void ignoreFileSizeSignal()
{
    static const bool ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    Q_UNUSED(ignored);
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

bool isNeutralised(char16_t c)
{
    if (isPlainText(c))
        return false;
    return (isControl(c) && c != u'\t' && c != u'\n' && c != u'\r') || isDirectionControl(c);
}

// A character as the viewer gets it.
QChar shown(QChar c)
{
    return isNeutralised(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c;
}

// Neutralises a text decoded as UTF-8 in place. False when it must be made
// anew: a line of it is longer than ResultsLog::MaxLineChars, or it holds
// U+FFFD, the mark of bytes that were not UTF-8 (or, rarely, the character
// itself, which the making anew keeps).
bool neutraliseShortLines(QChar *begin, QChar *end)
{
    const QChar *lineStart = begin;
    for (QChar *c = begin; c != end; ++c) {
        const char16_t u = c->unicode();
        if (isPlainText(u))
            continue;
        if (u == u'\n') {
            const qsizetype length = c - lineStart - (c != lineStart && c[-1] == u'\r' ? 1 : 0);
            if (length > ResultsLog::MaxLineChars)
                return false;
            lineStart = c + 1;
        } else if (u == QChar::ReplacementCharacter) {
            return false;
        } else if (isNeutralised(u)) {
            *c = QChar::ReplacementCharacter;
        }
    }
    return end - lineStart - (end != lineStart && end[-1] == u'\r' ? 1 : 0) <= ResultsLog::MaxLineChars;
}

// Appends `bytes` read as Windows-1251, neutralised.
QChar *appendCp1251(QChar *out, QByteArrayView bytes)
{
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = shown(QChar(byte < 0x80 ? char16_t(byte) : Cp1251High[byte - 0x80]));
    }
    return out;
}

// Appends one line of text, its line end included, neutralised and broken
// into pieces of at most ResultsLog::MaxLineChars characters, none ending
// inside a pair of surrogates. `out` has room for the breaks.
QChar *appendLine(QChar *out, const QChar *line, const QChar *end)
{
    const QChar *textEnd = end; // before the line end
    if (textEnd != line && textEnd[-1] == u'\n')
        --textEnd;
    if (textEnd != line && textEnd[-1] == u'\r')
        --textEnd;
    auto copy = [&out](const QChar *from, const QChar *to) {
        for (; from != to; ++from)
            *out++ = shown(*from);
    };
    while (textEnd - line > ResultsLog::MaxLineChars) {
        qsizetype piece = ResultsLog::MaxLineChars;
        if (line[piece - 1].isHighSurrogate())
            --piece;
        copy(line, line + piece);
        *out++ = u'\n';
        line += piece;
    }
    copy(line, end);
    return out;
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

// The bytes of the file at `name`: regular files only, under a read lock, at
// most MaxReadBytes.
Problem readWhole(const QString &name, std::chrono::milliseconds lockWait, QByteArray *bytes)
{
    LockedFile file(name, O_RDONLY, F_RDLCK, lockWait);
    if (file.problem())
        return file.problem();
    const off_t size = sizeOf(file.fd());
    if (size > ResultsLog::MaxReadBytes)
        return {Problem::TooLarge, 0, {}};
    bytes->reserve(qsizetype(size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t got = retryOnSignal([&] { return ::read(file.fd(), buffer, sizeof buffer); });
        if (got < 0)
            return systemProblem(errno);
        if (got == 0)
            break;
        // The file grows while it is read (something keeps writing to it).
        if (bytes->size() + got > ResultsLog::MaxReadBytes)
            return {Problem::TooLarge, 0, {}};
        bytes->append(buffer, qsizetype(got));
    }
    return {};
}

} // namespace

ResultsLog::ResultsLog(std::chrono::milliseconds lockWait)
    : m_lockWait(lockWait)
{
    ignoreFileSizeSignal();
}

QString ResultsLog::fileName()
{
    return LogTexts::FileName.toString();
}

QString ResultsLog::backupName()
{
    return LogTexts::BackupName.toString();
}

QString ResultsLog::gradesText(int grade1, int grade2)
{
    return QStringLiteral("%1 %2, %3").arg(LogTexts::GradesLabel, QString::number(grade1), QString::number(grade2));
}

QString ResultsLog::systemReason(int error)
{
    for (const LogTexts::SystemReason &known : LogTexts::SystemReasons)
        if (known.error == error)
            return known.text.toString();
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ResultsLog::pathOf(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

QByteArray ResultsLog::record(const QDateTime &finished, const QString &name,
                              const QString &grades, const QLocale &locale)
{
    const QString line = locale.toString(finished.date(), QLocale::ShortFormat) + FieldSeparator
            + locale.toString(finished.time(), longTimeWithoutZone(locale)) + FieldSeparator
            + fieldText(name) + FieldSeparator + fieldText(grades) + QStringLiteral("\r\n");
    return line.toUtf8();
}

QString ResultsLog::fieldText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (isControl(u) || u == 0x2028 || u == 0x2029 || isDirectionControl(u))
            c = u' ';
    }
    return result;
}

QString ResultsLog::decode(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    // A byte-order mark, as some editors leave at the start, is not text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);

    // Most files are UTF-8 throughout, in lines of a record each: decoded in
    // one go and checked in one pass.
    QString utf8 = QString::fromUtf8(data);
    if (neutraliseShortLines(utf8.data(), utf8.data() + utf8.size()))
        return utf8;

    // Else made anew, line by line, from the same decoding: bytes that are
    // not UTF-8 left U+FFFD in their line, which is then read as
    // Windows-1251 unless it is UTF-8 after all (U+FFFD itself). Line feeds
    // are never part of a character, so lines of bytes and of text pair up.
    // One character at most per byte, and room for the breaks of long lines.
    QString text(data.size() + data.size() / MaxLineChars + 1, Qt::Uninitialized);
    QChar *out = text.data();
    const QChar *u = utf8.cbegin();
    const QChar *const uStop = utf8.cend();
    qsizetype start = 0;
    while (start < data.size()) {
        const void *lf = std::memchr(data.data() + start, '\n', size_t(data.size() - start));
        const qsizetype end = lf ? static_cast<const char *>(lf) - data.data() + 1 : data.size();
        const QByteArrayView line = data.sliced(start, end - start);
        start = end;

        // The line's text, copied and neutralised in the same pass.
        QChar *const lineOut = out;
        const QChar *const lineText = u;
        bool isUtf8 = true;
        bool checked = false; // whether the bytes were checked to be UTF-8
        // A line's text is never longer than its bytes: so bounded, the
        // copy keeps within the room of the text whatever the bytes are.
        const QChar *const uLimit = u + std::min<qsizetype>(line.size(), uStop - u);
        while (u != uLimit) {
            const QChar c = *u++;
            const char16_t code = c.unicode();
            if (isPlainText(code)) {
                *out++ = c;
                continue;
            }
            if (code == u'\n') {
                *out++ = c;
                break;
            }
            if (code == QChar::ReplacementCharacter && !checked && !(checked = true, line.isValidUtf8())) {
                isUtf8 = false;
                u = std::find(u, uLimit, QChar(u'\n'));
                if (u != uLimit)
                    ++u;
                break;
            }
            *out++ = shown(c);
        }
        if (isUtf8 && out - lineOut <= MaxLineChars)
            continue;
        out = lineOut;
        if (isUtf8) {
            out = appendLine(out, lineText, u);
        } else if (line.size() <= MaxLineChars) {
            out = appendCp1251(out, line);
        } else {
            QString old(line.size(), Qt::Uninitialized);
            appendCp1251(old.data(), line);
            out = appendLine(out, old.cbegin(), old.cend());
        }
    }
    text.truncate(out - text.constData());
    return text;
}

ResultsLog::Outcome ResultsLog::append(const QString &name, const QString &grades,
                                       const QDateTime &finished) const
{
    const QByteArray bytes = record(finished, name, grades);
    // Read access only to see how the file ends; a file that may be written
    // but not read (a class's drop box) takes the record all the same.
    auto file = std::make_unique<LockedFile>(fileName(), O_RDWR | O_APPEND | O_CREAT, F_WRLCK, m_lockWait);
    if (file->problem().kind == Problem::System && file->problem().error == EACCES)
        file = std::make_unique<LockedFile>(fileName(), O_WRONLY | O_APPEND | O_CREAT, F_WRLCK, m_lockWait);
    if (file->problem())
        return failed(LogTexts::AppendFailed, file->problem());

    const Problem problem = file->finishAfter(appendOnOwnLine(file->fd(), [&](qint64 &written) {
        return writeAll(file->fd(), bytes, written);
    }));
    return problem ? failed(LogTexts::AppendFailed, problem) : Outcome{};
}

ResultsLog::Outcome ResultsLog::readAll(QString *text) const
{
    Q_ASSERT(text);
    text->clear();
    QByteArray bytes;
    const Problem problem = readWhole(fileName(), m_lockWait, &bytes);
    // No test has been recorded yet.
    if (problem.kind == Problem::System && problem.error == ENOENT)
        return {};
    if (problem)
        return failed(LogTexts::ReadFailed, problem);
    *text = decode(bytes);
    return {};
}

ResultsLog::Outcome ResultsLog::readFile(const QString &path, QByteArray *bytes) const
{
    Q_ASSERT(bytes);
    bytes->clear();
    const Problem problem = readWhole(path, m_lockWait, bytes);
    if (!problem)
        return {};
    bytes->clear();
    return {false, LogTexts::ReadFailed.arg(QFileInfo(path).absoluteFilePath(), reason(problem))};
}

ResultsLog::Outcome ResultsLog::clear() const
{
    // Not O_TRUNC: the file is cut only once the lock is held, so a record
    // being written by another copy of the program is never cut in half.
    LockedFile file(fileName(), O_RDWR | O_CREAT, F_WRLCK, m_lockWait);
    if (file.problem())
        return failed(LogTexts::ClearFailed, file.problem());

    const off_t size = sizeOf(file.fd());
    if (size < 0)
        return failed(LogTexts::ClearFailed, systemProblem(errno));
    if (size > 0) {
        // The records go to the backup first, under the lock of the file.
        struct stat existing {};
        const bool newBackup = ::stat(QFile::encodeName(backupName()).constData(), &existing) != 0
                && errno == ENOENT;
        LockedFile backup(backupName(), O_RDWR | O_APPEND | O_CREAT, NoLock, m_lockWait);
        Problem problem = backup.problem();
        // A new backup may be written by whoever may write the file: in a
        // class's shared folder the next clear may come from another account.
        struct stat original {};
        if (!problem && newBackup && ::fstat(file.fd(), &original) == 0)
            ::fchmod(backup.fd(), original.st_mode & 0666);
        if (!problem) {
            problem = appendOnOwnLine(backup.fd(), [&](qint64 &written) {
                char buffer[65536];
                for (off_t at = 0; at < size;) {
                    const ssize_t got = retryOnSignal([&] {
                        return ::pread(file.fd(), buffer, size_t(std::min<off_t>(sizeof buffer, size - at)), at);
                    });
                    if (got <= 0)
                        return got < 0 ? errno : EIO;
                    if (const int error = writeAll(backup.fd(), QByteArrayView(buffer, got), written))
                        return error;
                    at += got;
                }
                return 0;
            });
            problem = backup.finishAfter(problem);
        }
        if (problem)
            return {false, LogTexts::BackupFailed.arg(pathOf(fileName()), pathOf(backupName()), reason(problem))};
    }

    Problem problem;
    if (retryOnSignal([&] { return ::ftruncate(file.fd(), 0); }) != 0 || ::fdatasync(file.fd()) != 0)
        problem = systemProblem(errno);
    problem = file.finishAfter(problem);
    return problem ? failed(LogTexts::ClearFailed, problem) : Outcome{};
}
