/*
 * Keeps a test attempt on disk so that a later start can pick it up, and finds the attempts left
 * behind. An entry is checked, turned into JSON, sealed and written under the attempt's id;
 * reading goes the same way back, through the same validity check. A claimed journal owns two
 * descriptors, one holding the lock and one for flushing the folder, until it is removed, set
 * aside or destroyed. find() uses that lock to pass over attempts still in use. findRecord() tells
 * whether a finished test's record reached the results file or its backup.
 */
#include "Journal.h"

#include "DurableFile.h"
#include "SystemCall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QLatin1StringView Suffix(".journal");
constexpr QLatin1StringView TempSuffix(".journal.tmp");
constexpr QLatin1StringView LockSuffix(".lock");
constexpr QLatin1StringView Discarded(".discarded");
constexpr QLatin1StringView Magic("infotest-journal");

using SystemCall::retryOnSignal;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// ---- the format ----

QLatin1StringView stateName(JournalEntry::State state)
{
    switch (state) {
    case JournalEntry::State::Running:
        return QLatin1StringView("running");
    case JournalEntry::State::Finished:
        return QLatin1StringView("finished");
    case JournalEntry::State::Recorded:
        return QLatin1StringView("recorded");
    }
    return {};
}

std::optional<JournalEntry::State> stateOf(const QString &name)
{
    // Goes through stateName() so that both directions share one set of words; an unknown name
    // gives nothing.
    for (const auto state : {JournalEntry::State::Running, JournalEntry::State::Finished,
                             JournalEntry::State::Recorded})
        if (name == stateName(state))
            return state;
    return std::nullopt;
}

bool hasRecord(JournalEntry::State state)
{
    return state != JournalEntry::State::Running;
}

// The fields of an entry that make sense together, whichever way it goes.
bool isValid(const JournalEntry &e)
{
    if (e.attempt.isNull() || e.beginUtcMs <= 0 || e.writtenUtcMs <= 0 || e.elapsedMs < 0)
        return false;
    if (e.minutes < JournalEntry::MinMinutes || e.minutes > JournalEntry::MaxMinutes)
        return false;
    if (e.page < 0 || e.page > QuestionBank::Count)
        return false;
    for (const int s : e.selections)
        if (s < -1 || s >= JournalEntry::OptionsPerQuestion)
            return false;
    // A running test must carry no record and a default file mark, since serialize() would drop
    // them without a word.
    if (!hasRecord(e.state))
        return e.record.isEmpty() && e.resultsFile == ResultsFileMark{};
    return !e.record.isEmpty() && e.record.isValidUtf8() && !e.resultsFile.path.isEmpty()
            && QDir::isAbsolutePath(e.resultsFile.path) && e.resultsFile.sizeBefore >= 0;
}

// A JSON integer, or nothing for anything else (text, a fraction, a number
// beyond 64 bits).
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 n = value.toInteger(LLONG_MIN);
    if (n == LLONG_MIN)
        return std::nullopt;
    return n;
}

// An unsigned 64-bit number written as decimal text (JSON numbers are
// doubles for most readers: a device or inode number would lose digits).
std::optional<quint64> decimal(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    bool ok = false;
    const quint64 n = text.toULongLong(&ok, 10);
    // The round trip admits one spelling per number: "007" converts to 7 but is refused, as 7 is
    // written "7".
    if (!ok || text != QString::number(n))
        return std::nullopt;
    return n;
}

bool hasExactly(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys)
{
    return object.size() == qsizetype(keys.size())
            && std::all_of(keys.begin(), keys.end(), [&](QLatin1StringView key) { return object.contains(key); });
}

// ---- the folder ----

// mkdir -p with mode 0700 for what it creates.
int makeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // Starting at 1 passes over the leading slash: for "/a/b" the first part is "/a", the second
    // "/a/b", and then no slash is left.
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = clean.indexOf(u'/', from);
        const QString part = slash < 0 ? clean : clean.left(slash);
        if (::mkdir(encoded(part).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            break;
        from = slash + 1;
    }
    struct stat info {};
    // EEXIST was accepted above, even for a plain file; one in the last place is caught here.
    // stat() follows links, so a link to a folder will do.
    if (::stat(encoded(clean).constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

using DurableFile::syncFolder;

int openFolder(const QString &folder)
{
    return retryOnSignal([&] {
        return ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
}

// Opens and locks "<id>.lock"; -1 with errno when another copy holds it. The
// lock file stays behind only while its journal does: the holder removes
// both.
int lockAttempt(const QString &folder, const QString &id)
{
    const QByteArray path = encoded(folder + u'/' + id + LockSuffix);
    const int fd = retryOnSignal([&] { return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); });
    if (fd < 0)
        return -1;
    // LOCK_NB answers at once instead of waiting for the other copy. The lock goes when the
    // descriptor is closed, also when the process dies, so a crash leaves its attempt free to be
    // claimed.
    if (retryOnSignal([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether a running copy of the program holds the attempt, without taking it.
bool heldElsewhere(const QString &folder, const QString &id)
{
    const QByteArray path = encoded(folder + u'/' + id + LockSuffix);
    // No O_CREAT: looking must leave no lock file behind, and where there is none nobody holds the
    // attempt.
    const int fd = retryOnSignal([&] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // lets go of the lock if it was taken
    return held;
}

// rename() that never replaces `to`: -1 with EEXIST when it is taken.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link fails on a taken name.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    // Linking first and unlinking second keeps the file reachable under at least one name
    // throughout.
    return ::unlink(from.constData());
}

std::optional<QUuid> attemptOfFileName(const QString &fileName, QLatin1StringView suffix)
{
    if (!fileName.endsWith(suffix))
        return std::nullopt;
    const QString id = fileName.chopped(suffix.size());
    const QUuid attempt = QUuid::fromString(id);
    // The name must be spelled as toString() writes it, so an id in braces or capitals is passed
    // over; a path built from the id would name another file.
    if (attempt.isNull() || attempt.toString(QUuid::WithoutBraces) != id)
        return std::nullopt;
    return attempt;
}

QByteArray readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    // Far beyond any journal: a file this large is not one.
    constexpr qint64 Limit = 1 << 20;
    // One byte past the limit is enough to tell a larger file without reading it whole.
    QByteArray bytes = file.read(Limit + 1);
    *ok = bytes.size() <= Limit;
    return bytes;
}

// ---- the record search ----

enum class Search { Found, NotFound, Unreadable };

// `record` at the start of a line at or after `from` in the file at `path`,
// read a piece at a time so that a backup of many years does not fill the
// memory.
Search searchFile(const QString &path, const QByteArray &record, qint64 from)
{
    const int fd = retryOnSignal([&] { return ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC); });
    // A missing file holds no record; one that cannot be opened for another reason might, so the
    // two are kept apart.
    if (fd < 0)
        return errno == ENOENT ? Search::NotFound : Search::Unreadable;
    // A match is a line end and the record: the file's start counts as one,
    // and elsewhere the byte before `from` is read with the rest.
    const QByteArray needle = '\n' + record;
    QByteArray window = from == 0 ? QByteArray("\n") : QByteArray();
    // With `from` 500 reading begins at 499, and a record at 500 matches if byte 499 is a line
    // end. From 0, the newline put into the window stands for that byte.
    qint64 at = std::max<qint64>(from - 1, 0);
    constexpr qsizetype Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    Search result = Search::NotFound;
    for (;;) {
        const ssize_t got = retryOnSignal([&] { return ::pread(fd, piece.data(), size_t(Piece), at); });
        if (got < 0) {
            result = Search::Unreadable;
            break;
        }
        if (got == 0)
            break;
        at += got;
        window.append(piece.constData(), got);
        // The window is the tail of the earlier pieces plus the new one, so a record lying across
        // the border is found. With a needle of 41 bytes, 40 are carried over: an unfinished match
        // cannot be longer.
        if (window.indexOf(needle) >= 0) {
            result = Search::Found;
            break;
        }
        // What the next piece may complete.
        if (window.size() >= needle.size())
            window.remove(0, window.size() - needle.size() + 1);
    }
    ::close(fd);
    return result;
}

} // namespace

// ---- ResultsFileMark ----

bool ResultsFileMark::of(const QString &path, ResultsFileMark *mark)
{
    *mark = {};
    // The absolute path lets a later run started in another folder look at the same file. It is
    // set before stat(), and ENOENT counts as success, so a results file that does not exist yet
    // still gives a usable mark: its path, with the other fields at their defaults.
    mark->path = QFileInfo(path).absoluteFilePath();
    struct stat info {};
    if (::stat(encoded(mark->path).constData(), &info) != 0)
        return errno == ENOENT;
    mark->device = quint64(info.st_dev);
    mark->inode = quint64(info.st_ino);
    mark->sizeBefore = qint64(info.st_size);
    return true;
}

// ---- JournalFormat ----

namespace JournalFormat {

QByteArray serialize(const JournalEntry &e)
{
    // An invalid entry gives empty bytes, which write() turns into EINVAL, instead of a file that
    // could not be read back.
    if (!isValid(e))
        return {};
    QJsonArray selections;
    for (const int s : e.selections)
        selections.append(s);
    // parse() counts the fields: these ten, or twelve with the two below. A field added here needs
    // the count changed there.
    QJsonObject object{
        {QLatin1StringView("state"), QString(stateName(e.state))},
        {QLatin1StringView("attempt"), e.attempt.toString(QUuid::WithoutBraces)},
        {QLatin1StringView("nameTyped"), e.nameTyped},
        {QLatin1StringView("nameRecorded"), e.nameRecorded},
        {QLatin1StringView("beginUtcMs"), e.beginUtcMs},
        {QLatin1StringView("elapsedMs"), e.elapsedMs},
        {QLatin1StringView("writtenUtcMs"), e.writtenUtcMs},
        {QLatin1StringView("minutes"), e.minutes},
        {QLatin1StringView("page"), e.page},
        {QLatin1StringView("selections"), selections},
    };
    if (hasRecord(e.state)) {
        // isValid() has refused bytes that are not UTF-8: the conversion to text would replace
        // them, and findRecord() would then look for something other than the record written.
        object.insert(QLatin1StringView("record"), QString::fromUtf8(e.record));
        object.insert(QLatin1StringView("resultsFile"), QJsonObject{
            {QLatin1StringView("device"), QString::number(e.resultsFile.device)},
            {QLatin1StringView("inode"), QString::number(e.resultsFile.inode)},
            {QLatin1StringView("path"), e.resultsFile.path},
            {QLatin1StringView("sizeBefore"), e.resultsFile.sizeBefore},
        });
    }
    return DurableFile::sealed(Magic, JournalFormat::Version, object);
}

std::optional<JournalEntry> parse(QByteArrayView bytes)
{
    const std::optional<QJsonObject> sealedObject = DurableFile::unsealed(Magic, JournalFormat::Version, bytes);
    if (!sealedObject)
        return std::nullopt;
    const QJsonObject &o = *sealedObject;

    JournalEntry e;
    const std::optional<JournalEntry::State> state = stateOf(o.value(QLatin1StringView("state")).toString());
    if (!state)
        return std::nullopt;
    e.state = *state;
    const bool withRecord = hasRecord(e.state);
    // Every field there, and nothing else: a file of another layout is not
    // read half.
    const qsizetype fields = withRecord ? 12 : 10;
    // The count refuses extra fields. A missing one reads as undefined below, and the checks there
    // refuse it.
    if (o.size() != fields || (withRecord && !(o.contains(QLatin1StringView("record"))
                                              && o.contains(QLatin1StringView("resultsFile")))))
        return std::nullopt;

    const QString attempt = o.value(QLatin1StringView("attempt")).toString();
    e.attempt = QUuid::fromString(attempt);
    if (e.attempt.toString(QUuid::WithoutBraces) != attempt)
        return std::nullopt;
    const QJsonValue typed = o.value(QLatin1StringView("nameTyped"));
    const QJsonValue recorded = o.value(QLatin1StringView("nameRecorded"));
    if (!typed.isString() || !recorded.isString())
        return std::nullopt;
    e.nameTyped = typed.toString();
    e.nameRecorded = recorded.toString();

    const auto begin = integer(o.value(QLatin1StringView("beginUtcMs")));
    const auto elapsed = integer(o.value(QLatin1StringView("elapsedMs")));
    const auto written = integer(o.value(QLatin1StringView("writtenUtcMs")));
    const auto minutes = integer(o.value(QLatin1StringView("minutes")));
    const auto page = integer(o.value(QLatin1StringView("page")));
    if (!begin || !elapsed || !written || !minutes || !page || *minutes > INT_MAX || *page > INT_MAX)
        return std::nullopt;
    e.beginUtcMs = *begin;
    e.elapsedMs = *elapsed;
    e.writtenUtcMs = *written;
    e.minutes = int(*minutes);
    e.page = int(*page);

    const QJsonValue selectionsValue = o.value(QLatin1StringView("selections"));
    const QJsonArray selections = selectionsValue.toArray();
    // The loop below reads by index, so the array must have one number for each question.
    if (!selectionsValue.isArray() || selections.size() != QuestionBank::Count)
        return std::nullopt;
    for (int i = 0; i < QuestionBank::Count; ++i) {
        const auto s = integer(selections.at(i));
        // Checked before the cast, which could otherwise turn a large number into one in range;
        // the range of options is left to isValid().
        if (!s || *s > INT_MAX || *s < INT_MIN)
            return std::nullopt;
        e.selections[size_t(i)] = int(*s);
    }

    if (withRecord) {
        const QJsonValue record = o.value(QLatin1StringView("record"));
        const QJsonValue fileValue = o.value(QLatin1StringView("resultsFile"));
        const QJsonObject file = fileValue.toObject();
        if (!record.isString() || !fileValue.isObject()
            || !hasExactly(file, {QLatin1StringView("device"), QLatin1StringView("inode"),
                                  QLatin1StringView("path"), QLatin1StringView("sizeBefore")}))
            return std::nullopt;
        e.record = record.toString().toUtf8();
        const auto device = decimal(file.value(QLatin1StringView("device")));
        const auto inode = decimal(file.value(QLatin1StringView("inode")));
        const auto size = integer(file.value(QLatin1StringView("sizeBefore")));
        const QJsonValue path = file.value(QLatin1StringView("path"));
        if (!device || !inode || !size || !path.isString())
            return std::nullopt;
        e.resultsFile = {*device, *inode, path.toString(), *size};
    }
    // The check serialize() makes before writing is made again: a matching hash shows that the
    // bytes are whole, not that the values make sense.
    if (!isValid(e))
        return std::nullopt;
    return e;
}

} // namespace JournalFormat

// ---- Journal ----

QString Journal::defaultFolder()
{
    // A relative XDG_STATE_HOME is ignored like an empty one, since the folder would then depend
    // on where the program was started.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
            ? state
            : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/infotest"));
}

std::unique_ptr<Journal> Journal::claim(const QString &folder, const QUuid &attempt)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folder must exist before it can be opened or a lock file made in it. A failure returns
    // null with the reason in errno, put back where close() might have changed it, and leaves no
    // descriptor open.
    if (const int error = makeFolder(clean)) {
        errno = error;
        return nullptr;
    }
    const QString id = attempt.toString(QUuid::WithoutBraces);
    const int folderFd = openFolder(clean);
    if (folderFd < 0)
        return nullptr;
    const int lockFd = lockAttempt(clean, id);
    if (lockFd < 0) {
        const int error = errno;
        ::close(folderFd);
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<Journal>(new Journal(clean, attempt, lockFd, folderFd));
}

Journal::Journal(QString folder, const QUuid &attempt, int lockFd, int folderFd)
    : m_folder(std::move(folder)), m_id(attempt.toString(QUuid::WithoutBraces)),
      m_lockFd(lockFd), m_folderFd(folderFd)
{
}

Journal::~Journal()
{
    release();
}

void Journal::release()
{
    // exchange() leaves -1 behind, so the destructor finds nothing to close after remove() or
    // setAside(); a second close could hit a descriptor number the process has since reused.
    // Closing the lock file lets go of the lock.
    if (m_lockFd >= 0)
        ::close(std::exchange(m_lockFd, -1));
    if (m_folderFd >= 0)
        ::close(std::exchange(m_folderFd, -1));
}

QString Journal::path() const
{
    return m_folder + u'/' + m_id + Suffix;
}

int Journal::write(const JournalEntry &entry)
{
    if (m_lockFd < 0)
        return EBADF;
    const QByteArray bytes = JournalFormat::serialize(entry);
    // An entry of another attempt would land under this id, where find() would not accept it.
    if (bytes.isEmpty() || entry.attempt.toString(QUuid::WithoutBraces) != m_id)
        return EINVAL;
    // One fixed temporary name is enough, as the lock is held by one writer; a leftover from a
    // crash is cut and reused.
    const QByteArray temp = encoded(m_folder + u'/' + m_id + TempSuffix);
    return DurableFile::write(m_folderFd, temp, encoded(path()), bytes);
}

int Journal::remove()
{
    if (m_lockFd < 0)
        return EBADF;
    // A journal that was not written yet or is already gone counts as removed.
    if (::unlink(encoded(path()).constData()) != 0 && errno != ENOENT)
        return errno;
    ::unlink(encoded(m_folder + u'/' + m_id + LockSuffix).constData());
    const int error = syncFolder(m_folderFd);
    // The lock is let go last, and also when the flush failed: the file is unlinked by then, and
    // later calls on this object get EBADF.
    release();
    return error;
}

int Journal::setAside(QString *newPath)
{
    if (m_lockFd < 0)
        return EBADF;
    // On an error the lock is kept, and with it the claim.
    if (const int error = setAside(path(), newPath))
        return error;
    ::unlink(encoded(m_folder + u'/' + m_id + LockSuffix).constData());
    release();
    return 0;
}

int Journal::setAside(const QString &path, QString *newPath)
{
    const QByteArray from = encoded(path);
    for (int n = 0; n < 10000; ++n) {
        // Tries ".journal.discarded", then ".journal.discarded.1" up to ".9999", so journals set
        // aside earlier are kept. These names do not end in ".journal", so find() passes them
        // over.
        const QString to = path + Discarded + (n == 0 ? QString() : u'.' + QString::number(n));
        if (renameNoReplace(from, encoded(to)) == 0) {
            // Told before the flush, so the caller learns the new name even if flushing fails.
            if (newPath)
                *newPath = to;
            const int folderFd = openFolder(QFileInfo(path).absolutePath());
            if (folderFd < 0)
                return errno;
            const int error = syncFolder(folderFd);
            ::close(folderFd);
            return error;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// ---- Journals ----

namespace Journals {

std::vector<FoundJournal> find(const QString &folder)
{
    std::vector<FoundJournal> found;
    const QDir dir(folder);
    // Time sorts the newest first and Reversed turns that round, so the oldest journal leads the
    // result.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        const QString name = info.fileName();
        if (const auto attempt = attemptOfFileName(name, TempSuffix)) {
            // A temporary file without a held lock was left by a write cut short; with one, it may
            // be about to be renamed.
            if (!heldElsewhere(folder, attempt->toString(QUuid::WithoutBraces)))
                QFile::remove(info.filePath());
            continue;
        }
        const auto attempt = attemptOfFileName(name, Suffix);
        if (!attempt || heldElsewhere(folder, attempt->toString(QUuid::WithoutBraces)))
            continue;
        // A file that is too large, damaged or holds another attempt's entry, such as a renamed
        // copy, is still reported: with its path and id, but with kind and entry at their
        // defaults.
        FoundJournal journal;
        journal.path = info.filePath();
        journal.attempt = *attempt;
        bool ok = false;
        const QByteArray bytes = readFile(journal.path, &ok);
        const std::optional<JournalEntry> entry = ok ? JournalFormat::parse(bytes) : std::nullopt;
        if (entry && entry->attempt == *attempt) {
            journal.entry = *entry;
            switch (entry->state) {
            case JournalEntry::State::Running:
                journal.kind = FoundJournal::Kind::Running;
                break;
            case JournalEntry::State::Finished:
                journal.kind = FoundJournal::Kind::Finished;
                break;
            case JournalEntry::State::Recorded:
                journal.kind = FoundJournal::Kind::Recorded;
                break;
            }
        }
        found.push_back(journal);
    }
    return found;
}

qint64 elapsedMs(const JournalEntry &entry, qint64 nowUtcMs)
{
    // The time the program was down counts too, and a clock set back since the write gives 0
    // rather than a negative time. With 200 000 ms elapsed and 60 000 ms down the result is 260
    // 000, or the test's length if that is shorter.
    const qint64 down = nowUtcMs >= entry.writtenUtcMs ? nowUtcMs - entry.writtenUtcMs : 0;
    return std::clamp<qint64>(entry.elapsedMs + std::min(down, entry.lengthMs()), 0, entry.lengthMs());
}

qint64 remainingMs(const JournalEntry &entry, qint64 nowUtcMs)
{
    return entry.lengthMs() - elapsedMs(entry, nowUtcMs);
}

RecordSearch findRecord(const JournalEntry &entry, const QString &backupPath)
{
    const ResultsFileMark &before = entry.resultsFile;
    ResultsFileMark now;
    const bool looked = ResultsFileMark::of(before.path, &now);
    // Another file in its place, or cut by a Clear: look from its start.
    const bool sameFile = looked && now.device == before.device && now.inode == before.inode
            && (before.device != 0 || before.inode != 0);
    // A file that has grown is searched from its old end, so an equal record from before the mark
    // does not count: 500 bytes then and 560 now means from 500, while 300 now means it was cut,
    // and from 0.
    const qint64 from = sameFile && now.sizeBefore >= before.sizeBefore ? before.sizeBefore : 0;
    const Search inFile = looked ? searchFile(before.path, entry.record, from) : Search::Unreadable;
    if (inFile == Search::Found)
        return RecordSearch::Found;
    // There is no mark for the backup, so it is read from its start.
    const Search inBackup = searchFile(backupPath, entry.record, 0);
    if (inBackup == Search::Found)
        return RecordSearch::Found;
    // NotFound needs an answer from both files, since the record may sit in the one that could not
    // be read.
    return inFile == Search::Unreadable || inBackup == Search::Unreadable ? RecordSearch::Unknown
                                                                          : RecordSearch::NotFound;
}

} // namespace Journals
