#pragma once

#include "Clock.h"
#include "ResultsDialogs.h"
#include "ResultsModel.h"
#include "ServerAttempt.h"
#include "ServerLink.h"
#include "TeacherReader.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPrinter;
class QTableView;
class ResultsFilter;
class ServerSource;
class SummaryView;
class QuestionsModel;
class QTabWidget;

// The teacher's window: the records of one or more results files as a table
// that sorts by any column, filters by class, dates and name, follows the
// files as pupils finish, and exports or prints what it shows. It only ever
// reads the results files.
class FrmResults final : public QMainWindow {
    Q_OBJECT
public:
    // `dialogs` answers the file and print dialogs (tests); the window owns it.
    // Without one the standard dialogs ask the user. `clock` (tests) spaces
    // the reloads; without one the system's.
    explicit FrmResults(std::unique_ptr<ResultsDialogs> dialogs = nullptr, QWidget *parent = nullptr,
                        std::unique_ptr<Clock> clock = nullptr);
    ~FrmResults() override;

    // Shows the records of `files` (full paths) and follows their changes.
    // Files that cannot be read are named in the status line and, when
    // `warn` is set, in a warning.
    void open(const QStringList &files, bool warn = false);
    // Shows rows read elsewhere (a classroom server's attempts, whose records
    // may carry the answers), under the names of their sources.
    void showRows(const QStringList &sources, QList<ResultsModel::Row> rows);
    // Shows the attempts of the classroom server (the libpq service
    // "infotest") and follows them as pupils finish, `start` choosing the
    // class and dates first. The talk with the server runs on a thread of
    // its own; a server that cannot be reached is said and the results
    // files of the current directory show instead.
    void openServer(ServerLink::Settings settings = teacherLogin(), const AttemptQuery &start = {});
    // The teacher's login as this computer's account. A statement may run
    // for a minute: the window does not wait for it, and a whole school's
    // attempts take seconds to read.
    static ServerLink::Settings teacherLogin()
    {
        ServerLink::Settings settings;
        settings.role = ServerLink::Role::Teacher;
        settings.statementTimeoutMs = 60000;
        return settings;
    }
    // Whether the rows are the server's.
    bool showsServer() const { return m_server != nullptr; }
    // The files to show at start: those named, else the results file of the
    // current directory.
    static QStringList startFiles(const QStringList &named);

    // Which rows are shown, in words: "Класс 7Б, с 01.12.2026 по 31.12.2026".
    // Without the choice of attempts when `withAttempts` is off.
    QString selectionText(bool withAttempts = true) const;

public Q_SLOTS:
    void ActOpen_Triggered();
    void ActReload_Triggered();
    void ActExport_Triggered();
    void ActPrint_Triggered();
    void ActPdf_Triggered();
    void ActServer_Triggered();
    void ActArchive_Triggered();

private:
    void buildWindow();
    void reload();
    void setRows(const QStringList &sources, QList<ResultsModel::Row> rows);
    // A file changed: reloads soon, and at most once a second while pupils
    // keep finishing.
    void scheduleReload();
    void watch();
    static QList<std::pair<qint64, QDateTime>> stamps(const QStringList &files);
    void updateClasses();
    void updateStatus();
    void applyDates();
    QList<int> shownColumns() const;
    // A file name the export may write to: not one of the results files.
    bool writable(const QString &path);
    // Asks where to save what `action` (a menu text) makes; a name without a
    // suffix gets `suffix`. Empty when cancelled or when writable() refuses it.
    QString askSavePath(const QString &action, const QString &suggested, const QString &filter,
                        const QString &suffix);
    // Prints the rows shown to `printer`; a printer or a PDF file that fails is said.
    void printShown(QPrinter &printer);

    // The server's side: the filters as a query, the loads asked for (all
    // the rows, or the attempts a notification named), what came back.
    AttemptQuery serverQuery() const;
    void loadFromServer(bool whole);
    void nextServerLoad();
    void serverLoaded(const AttemptQuery &query, const QList<ServerAttempt::Stored> &attempts,
                      const QStringList &classes, const ServerError &error, const QString &server);
    void serverChanged(const QString &payload);
    void showServerRows();
    // Back to files, after the server failed at the start or the teacher
    // opened files.
    void closeServer();

    std::unique_ptr<ResultsDialogs> m_dialogs;
    std::unique_ptr<Clock> m_clock;
    ResultsModel *m_model;
    ResultsFilter *m_filter;
    QFileSystemWatcher *m_watcher;
    std::optional<qint64> m_lastReload; // on m_clock, ms
    QTimer m_reloadTimer;
    QTimer m_pollTimer;
    QList<std::pair<qint64, QDateTime>> m_stamps; // size and time of each file when read
    QStringList m_problems;
    bool m_followFiles = false; // the rows are the files' and follow them

    ServerSource *m_server = nullptr; // the rows are the server's
    ServerLink::Settings m_serverSettings;
    QList<ServerAttempt::Stored> m_attempts; // in the order the server gave them
    QStringList m_serverClasses;              // "" for attempts without a class
    QString m_serverName;
    QString m_serverProblem;      // the last load's failure, for the status line
    QDateTime m_serverReadAt;     // when the rows were last read whole
    bool m_serverShown = false;   // a load has succeeded since openServer()
    bool m_serverBusy = false;    // a load or an archive is on its way
    bool m_wholePending = false;  // a load of all rows waits
    QList<QUuid> m_heardPending;  // attempts heard of, to read
    QTimer m_retryTimer;          // after a lost connection, once

    QTableView *m_tblResults = nullptr;
    QComboBox *m_cboClass = nullptr;
    QCheckBox *m_chkFrom = nullptr;
    QDateEdit *m_dtpFrom = nullptr;
    QCheckBox *m_chkTo = nullptr;
    QDateEdit *m_dtpTo = nullptr;
    QLineEdit *m_txtSearch = nullptr;
    QComboBox *m_cboAttempts = nullptr;
    SummaryView *m_summary = nullptr;
    QuestionsModel *m_questions = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_lblQuestions = nullptr;
    QTableView *m_tblQuestions = nullptr;
    QLabel *m_lblStatus = nullptr;
    QCheckBox *m_chkArchived = nullptr;
    QAction *m_actServer = nullptr;
    QAction *m_actArchive = nullptr;
};
