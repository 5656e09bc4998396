#include "ResultsLog.h"

#include "FileProblem.h"
#include "LockedFile.h"
#include "LogTexts.h"
#include "MountLocks.h"
#include "ResultsRecord.h"
#include "ResultsText.h"
#include "SystemCall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ResultsLog::Outcome failed(const QString &text, const FileProblem &problem,
                           const QString &name = ResultsLog::fileName())
{
    return {false, text.arg(ResultsLog::pathOf(name), problem.reason())};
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

} // namespace

ResultsLog::ResultsLog(std::chrono::milliseconds lockWait)
    : m_lockWait(lockWait)
{
    ignoreFileSizeSignal();
}

QString ResultsLog::fileName()
{
    return LogTexts::FileName;
}

QString ResultsLog::backupName()
{
    return LogTexts::BackupName;
}

QString ResultsLog::pathOf(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

ResultsLog::Outcome ResultsLog::append(const QString &name, const QString &grades,
                                       const QDateTime &finished) const
{
    return appendRecord(ResultsRecord::format(finished, name, grades));
}

ResultsLog::Outcome ResultsLog::appendRecord(const QByteArray &bytes, const QString &path) const
{
    const QString name = path.isEmpty() ? fileName() : path;
    // Read access only to see how the file ends; a file that may be written
    // but not read (a class's drop box) takes the record all the same.
    auto file = std::make_unique<LockedFile>(name, O_RDWR | O_APPEND | O_CREAT, F_WRLCK, m_lockWait);
    if (file->problem().kind == FileProblem::System && file->problem().error == EACCES)
        file = std::make_unique<LockedFile>(name, O_WRONLY | O_APPEND | O_CREAT, F_WRLCK, m_lockWait);
    if (file->problem())
        return failed(LogTexts::AppendFailed, file->problem(), name);

    const FileProblem problem =
            file->finishAfter(file->appendOnOwnLine(bytes.size(), [&] { return file->write(bytes); }));
    return problem ? failed(LogTexts::AppendFailed, problem, name) : Outcome{};
}

ResultsLog::Outcome ResultsLog::readAll(QString *text) const
{
    Q_ASSERT(text);
    text->clear();
    QByteArray bytes;
    const FileProblem problem = LockedFile::readWhole(fileName(), m_lockWait, MaxReadBytes, &bytes);
    // No test has been recorded yet.
    if (problem.kind == FileProblem::System && problem.error == ENOENT)
        return {};
    if (problem)
        return failed(LogTexts::ReadFailed, problem);
    *text = ResultsText::decode(bytes);
    return {};
}

ResultsLog::Outcome ResultsLog::readFile(const QString &path, QByteArray *bytes) const
{
    Q_ASSERT(bytes);
    bytes->clear();
    const FileProblem problem = LockedFile::readWhole(path, m_lockWait, MaxReadBytes, bytes);
    if (!problem)
        return {};
    bytes->clear();
    return {false, LogTexts::ReadFailed.arg(QFileInfo(path).absoluteFilePath(), problem.reason())};
}

ResultsLog::Outcome ResultsLog::clear() const
{
    // Where a lock does not reach the other computers that use the folder,
    // one of them may append at any moment, and what its record brings
    // would be cut unsaved: nothing is touched, not even a missing file made.
    const QString path = pathOf(fileName());
    if (const MountLocks::Verdict verdict = MountLocks::forPath(path); !verdict.shared)
        return {false, MountLocks::clearRefusal(path, *verdict.mount)};

    // Not O_TRUNC: the file is cut only once the lock is held, so a record
    // being written by another copy of the program is never cut in half.
    LockedFile file(fileName(), O_RDWR | O_CREAT, F_WRLCK, m_lockWait);
    if (file.problem())
        return failed(LogTexts::ClearFailed, file.problem());
    // The file that was opened, wherever its path led.
    if (const MountLocks::Verdict verdict = MountLocks::forFile(file.fd()); !verdict.shared)
        return {false, MountLocks::clearRefusal(path, *verdict.mount)};
    if (!file.locked())
        return {false, LogTexts::ClearWithoutLock.arg(path)};

    const off_t size = file.size();
    if (size < 0)
        return failed(LogTexts::ClearFailed, FileProblem::system(errno));
    if (size > 0) {
        // The records go to the backup first, under the lock of the file.
        struct stat existing {};
        const bool newBackup = ::lstat(QFile::encodeName(backupName()).constData(), &existing) != 0
                && errno == ENOENT;
        LockedFile backup(backupName(), O_RDWR | O_APPEND | O_CREAT, LockedFile::NoLock, m_lockWait);
        backup.guardedBy(file);
        FileProblem problem = backup.problem();
        // A new backup may be written by whoever may write the file: in a
        // class's shared folder the next clear may come from another account.
        struct stat original {};
        if (!problem && newBackup && ::fstat(file.fd(), &original) == 0)
            ::fchmod(backup.fd(), original.st_mode & 0666);
        if (!problem) {
            problem = backup.appendOnOwnLine(size, [&] {
                return file.readToEnd(MaxReadBytes, [&](QByteArrayView piece) { return backup.write(piece); });
            });
            problem = backup.finishAfter(problem);
        }
        if (problem)
            return {false, LogTexts::BackupFailed.arg(path, pathOf(backupName()), problem.reason())};
    }

    FileProblem problem;
    if (SystemCall::retryOnSignal([&] { return ::ftruncate(file.fd(), 0); }) != 0 || ::fdatasync(file.fd()) != 0)
        problem = FileProblem::system(errno);
    problem = file.finishAfter(problem);
    return problem ? failed(LogTexts::ClearFailed, problem) : Outcome{};
}
