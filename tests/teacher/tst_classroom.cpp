#include "CommandLine.h"
#include "DialogAnswer.h"
#include "FrmMain.h"
#include "FrmResults.h"
#include "NamedChild.h"
#include "PupilAtTheWindow.h"
#include "ResultsModel.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The arguments of a desktop entry's Exec value, read as desktops read them:
// the string escapes first (\\ \s \n \t \r), then words split at blanks, with
// double quotes around a word in which \ escapes " ` $ and \; "%%" is a
// percent sign and a field code such as %F, standing alone, is dropped.
QStringList execArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            c = next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        }
        unescaped += c;
    }
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < unescaped.size())
                word += unescaped.at(++i);
            else
                word += c;
        } else if (c == u' ') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"')
                quoted = true;
            else
                word += c;
        }
    }
    if (inWord)
        words.append(word);
    QStringList arguments;
    for (QString w : words) {
        if (w.size() == 2 && w.front() == u'%' && w.back() != u'%')
            continue;
        arguments.append(w.replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return arguments;
}

QString desktopKey(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = key + u'=';
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

// The menu entries a teacher writes with infotest-classroom, started as a
// desktop starts them: the test records in the classroom folder, and the
// results program opens that folder's file.
class TestClassroom : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_startDir;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuEntriesPointAtTheFolder();
};

void TestClassroom::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_startDir = QDir::currentPath();
}

void TestClassroom::init()
{
    // A desktop starts programs in the user's home folder.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("home"))));
}

void TestClassroom::cleanup()
{
    QDir::setCurrent(m_startDir);
}

void TestClassroom::menuEntriesPointAtTheFolder()
{
    // The installed layout: the command in bin/, the entries in share/applications.
    const QString root = m_dir.filePath(QStringLiteral("usr"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/share/applications")));
    const QString command = root + QStringLiteral("/bin/infotest-classroom");
    QVERIFY(QFile::copy(QStringLiteral(PACKAGING_DIR "/infotest-classroom"), command));
    for (const char *id : {"ru.school.infotest", "ru.school.infotest.results"}) {
        const QString name = QString::fromLatin1(id) + QStringLiteral(".desktop");
        QVERIFY(QFile::copy(QStringLiteral(PACKAGING_DIR "/") + name,
                            root + QStringLiteral("/share/applications/") + name));
    }

    // A folder name with everything an Exec line must quote.
    const QString folder = m_dir.filePath(QStringLiteral("Класс 7 \"Б\" $HOME `x` \\ 100%"));
    QVERIFY(QDir().mkpath(folder));
    const QString overrides = m_dir.filePath(QStringLiteral("local/share/applications"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INFOTEST_APPLICATIONS_DIR"), overrides);
    const Run written = run(QStringLiteral("sh"), {command, folder}, env);
    QVERIFY2(written.exitCode == 0, qPrintable(written.output));
    QVERIFY2(written.output.contains(folder), qPrintable(written.output));

    const QString pupilEntry = overrides + QStringLiteral("/ru.school.infotest.desktop");
    const QString teacherEntry = overrides + QStringLiteral("/ru.school.infotest.results.desktop");
    for (const QString &entry : {pupilEntry, teacherEntry}) {
        const Run valid = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(valid.exitCode == 0, qPrintable(valid.output));
    }
    // The same entry to the pupil: same name, same icon.
    QCOMPARE(desktopKey(pupilEntry, QStringLiteral("Name")), QStringLiteral("Тест по Информатике"));
    QCOMPARE(desktopKey(pupilEntry, QStringLiteral("Icon")), QStringLiteral("ru.school.infotest"));

    QStringList pupilArgs = execArguments(desktopKey(pupilEntry, QStringLiteral("Exec")));
    QCOMPARE(pupilArgs, (QStringList{QStringLiteral("infotest"), QStringLiteral("--dir"), folder}));

    // GLib's launcher, which most desktops use, reads the line the same way:
    // a stand-in program records what it was given.
    const QString fakeBin = m_dir.filePath(QStringLiteral("fakebin"));
    QVERIFY(QDir().mkpath(fakeBin));
    const QString record = m_dir.filePath(QStringLiteral("launched"));
    {
        QFile fake(fakeBin + QStringLiteral("/infotest"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);
    }
    QProcessEnvironment launchEnv = env;
    launchEnv.insert(QStringLiteral("PATH"), fakeBin + u':' + env.value(QStringLiteral("PATH")));
    const Run launched = run(QStringLiteral(GIO), {QStringLiteral("launch"), pupilEntry}, launchEnv);
    QVERIFY2(launched.exitCode == 0, qPrintable(launched.output));
    QFile args(fakeBin + QStringLiteral("/infotest.args"));
    QTRY_VERIFY(args.exists() && args.size() > 0);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts), pupilArgs.mid(1));

    // The pupil's program, started with those arguments, records there.
    const QString home = QDir::currentPath();
    const CommandLine start = CommandLine::apply(pupilArgs, ResultsFolder::Access::ReadWrite);
    QVERIFY2(start.problem.isEmpty(), qPrintable(start.problem));
    QCOMPARE(QDir::currentPath(), folder);
    {
        FrmMain window;
        PupilAtTheWindow::show(window);
        PupilAtTheWindow::begin(window, QStringLiteral("Иванов Сергей, 7б"));
        PupilAtTheWindow::endTest(window);
    }
    QVERIFY(QFile::exists(folder + QStringLiteral("/res.dt")));
    QVERIFY(!QFile::exists(home + QStringLiteral("/res.dt")));

    // The teacher's program, from its entry, opens the same file.
    QVERIFY(QDir::setCurrent(home));
    const QStringList teacherArgs = execArguments(desktopKey(teacherEntry, QStringLiteral("Exec")));
    QCOMPARE(teacherArgs, (QStringList{QStringLiteral("infotest-results"), QStringLiteral("--dir"), folder}));
    const CommandLine teacher = CommandLine::apply(teacherArgs, ResultsFolder::Access::Read, true);
    QVERIFY2(teacher.problem.isEmpty(), qPrintable(teacher.problem));
    FrmResults results;
    QCOMPARE(teacher.files, QStringList());
    results.open(FrmResults::startFiles(teacher.files));
    const auto *shown = namedChild<QTableView>(&results, "TblResults")->model();
    const auto *model = qobject_cast<const ResultsModel *>(qobject_cast<const QSortFilterProxyModel *>(shown)->sourceModel());
    QVERIFY(model);
    QCOMPARE(model->files(), QStringList{folder + QStringLiteral("/res.dt")});
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->row(0).record.pupil, QStringLiteral("Иванов Сергей"));
    QCOMPARE(model->row(0).record.className, QStringLiteral("7Б"));

    // A folder that is not there is refused; --remove goes back to the installed entries.
    const Run refused = run(QStringLiteral("sh"), {command, m_dir.filePath(QStringLiteral("nowhere"))}, env);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.output.contains(QStringLiteral("nowhere")), qPrintable(refused.output));
    QCOMPARE(execArguments(desktopKey(pupilEntry, QStringLiteral("Exec"))), pupilArgs);
    QCOMPARE(run(QStringLiteral("sh"), {command, QStringLiteral("--remove")}, env).exitCode, 0);
    QVERIFY(!QFile::exists(pupilEntry));
    QVERIFY(!QFile::exists(teacherEntry));
}

QTEST_MAIN(TestClassroom)
#include "tst_classroom.moc"
