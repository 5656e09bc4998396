/*
 * Shows attempts from results files or from a classroom server in one window, narrows them by
 * class, dates and name, and exports, prints or archives them. Rows of either source go through
 * setRows() into the model; the filter over it feeds the table, the summary and the questions.
 * m_server tells the two ways apart: while it is null, files are read again when the watcher or
 * the poll sees a change; otherwise requests leave one at a time through nextServerLoad() and the
 * answers come back to serverLoaded().
 */
#include "FrmResults.h"

#include "CsvWriter.h"
#include "ReadyDrawn.h"
#include "QuestionsModel.h"
#include "ResultsDialogs.h"
#include "ResultsFilter.h"
#include "ResultsLog.h"
#include "ResultsModel.h"
#include "ResultsReport.h"
#include "ResultsSummary.h"
#include "ResultsTexts.h"
#include "SameFile.h"
#include "ServerSource.h"
#include "ServiceFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {


// Kinds of entries in the class list, kept as the entries' data.
enum ClassEntry { AllClasses, OneClass, WithoutClass };

// Reloads wait this long after a change, and come at most this often.
constexpr qint64 SettleMs = 250;
constexpr qint64 ReloadGap = 1000;

// The share who answered right as a bar under its text: green for right.
class ShareBarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Splits the cell between the text above and the bar below. In a cell from 0 to 39 with a bar
    // 4 high, the bar covers 34 to 38 and the text ends at 33. The raw value is a whole
    // percentage, so 75 gives a share of 0.75.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const double share = index.data(QuestionsModel::RawRole).toInt() / 100.0;
        const int height = barHeight(option);
        const QRectF bar(option.rect.left() + 2, option.rect.bottom() - height - 1, option.rect.width() - 4, height);
        QStyleOptionViewItem text = option;
        text.rect.setBottom(option.rect.bottom() - height - 2);
        QStyledItemDelegate::paint(painter, text, index);
        ResultsSummary::paintShareBar(*painter, bar, share);
    }
    // Adds the room that paint() takes for the bar. The rows of the questions table are sized to
    // their contents, so without it the bar would cut into the text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, barHeight(option) + 2);
    }

private:
    // A quarter of the font's height, but at least 3: a height of 16 gives 4, a height of 8 gives
    // 3.
    static int barHeight(const QStyleOptionViewItem &option) { return std::max(3, option.fontMetrics.height() / 4); }
};
// Stands beside Qt::UserRole, which holds the class's name, so that the entry for all classes and
// the one for no class are told apart though neither carries a name.
constexpr int EntryKindRole = Qt::UserRole + 1;

} // namespace

// Dialogs and clock can be handed in; null gives the ordinary ones. The model and the filter must
// exist before buildWindow(), which connects the views to them.
FrmResults::FrmResults(std::unique_ptr<ResultsDialogs> dialogs, QWidget *parent, std::unique_ptr<Clock> clock)
    : QMainWindow(parent)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<ResultsDialogs>())
    , m_clock(clock ? std::move(clock) : std::make_unique<SystemClock>())
    , m_model(new ResultsModel(this))
    , m_filter(new ResultsFilter(m_model, this))
    , m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("FrmResults"));
    setWindowTitle(ResultsTexts::Title);
    setWindowIcon(ReadyDrawn::icon(QStringLiteral("itogi")));
    buildWindow();

    // Pupils finish while the teacher watches: any change to a file, or to the
    // folder that holds it (a file replaced or made anew), reloads.
    m_reloadTimer.setParent(this); // a member, so it goes first; found by tests
    m_reloadTimer.setObjectName(QStringLiteral("ReloadTimer"));
    m_reloadTimer.setSingleShot(true);
    // The watcher starts this timer through scheduleReload() instead of reloading itself, so that
    // several signals for one write end in a single reading.
    connect(&m_reloadTimer, &QTimer::timeout, this, &FrmResults::reload);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FrmResults::scheduleReload);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FrmResults::scheduleReload);
    // A shared folder on NFS or Samba tells nothing of what other computers
    // write: there the files' size and time are looked at every two seconds.
    m_pollTimer.setParent(this);
    m_pollTimer.setObjectName(QStringLiteral("PollTimer"));
    m_pollTimer.setInterval(2000);
    // Compares with the stamps that open() took. A difference goes the same way as a watcher's
    // signal, so the two together do not read the files twice for one change.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (stamps(m_model->files()) != m_stamps)
            scheduleReload();
    });
    m_pollTimer.start();
    // The server tells of new attempts itself; only a lost connection is
    // tried again, once, a little later.
    m_retryTimer.setParent(this);
    m_retryTimer.setObjectName(QStringLiteral("RetryTimer"));
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(5000);
    // A whole load, since attempts may have come in unheard while the connection was down.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { loadFromServer(true); });
}

FrmResults::~FrmResults() = default;

// Makes the actions, the filters and the two tabs, and connects the filters' signals near the end:
// giving the widgets their first values then starts no filtering and no request.
void FrmResults::buildWindow()
{
    const auto action = [this](const char *name, const QString &text, const QKeySequence &key,
                               void (FrmResults::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *open = action("ActOpen", ResultsTexts::Open, QKeySequence::Open, &FrmResults::ActOpen_Triggered);
    QAction *reload = action("ActReload", ResultsTexts::Reload, QKeySequence::Refresh, &FrmResults::ActReload_Triggered);
    QAction *exportCsv = action("ActExport", ResultsTexts::ExportCsv, QKeySequence(), &FrmResults::ActExport_Triggered);
    QAction *print = action("ActPrint", ResultsTexts::Print, QKeySequence::Print, &FrmResults::ActPrint_Triggered);
    QAction *pdf = action("ActPdf", ResultsTexts::Pdf, QKeySequence(), &FrmResults::ActPdf_Triggered);
    // The server's entries show where a classroom server is set up.
    m_actServer = action("ActServer", ResultsTexts::ServerAction, QKeySequence(), &FrmResults::ActServer_Triggered);
    m_actServer->setVisible(ServiceFile::has(ServerLink::Service));
    m_actArchive = action("ActArchive", ResultsTexts::Archive, QKeySequence(), &FrmResults::ActArchive_Triggered);
    // Archiving exists on the server alone: openServer() shows this action and closeServer() hides
    // it again.
    m_actArchive->setVisible(false);
    auto *quit = new QAction(ResultsTexts::Quit, this);
    quit->setObjectName(QStringLiteral("ActQuit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *file = menuBar()->addMenu(ResultsTexts::FileMenu);
    file->addActions({open, m_actServer, reload});
    file->addSeparator();
    file->addActions({exportCsv, print, pdf});
    file->addSeparator();
    file->addAction(m_actArchive);
    file->addSeparator();
    file->addAction(quit);
    // The menu's title marks its shortcut letter with an ampersand, which would show as it stands
    // in the toolbar's name.
    QToolBar *tools = addToolBar(QString(ResultsTexts::FileMenu).remove(u'&'));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({open, m_actServer, reload, exportCsv, print, pdf, m_actArchive});

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *filters = new QHBoxLayout;
    layout->addLayout(filters);

    auto *classLabel = new QLabel(ResultsTexts::ClassLabel, central);
    m_cboClass = new QComboBox(central);
    m_cboClass->setObjectName(QStringLiteral("CboClass"));
    m_cboClass->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    classLabel->setBuddy(m_cboClass);
    m_chkFrom = new QCheckBox(ResultsTexts::From, central);
    m_chkFrom->setObjectName(QStringLiteral("ChkFrom"));
    m_dtpFrom = new QDateEdit(central);
    m_dtpFrom->setObjectName(QStringLiteral("DtpFrom"));
    m_chkTo = new QCheckBox(ResultsTexts::To, central);
    m_chkTo->setObjectName(QStringLiteral("ChkTo"));
    m_dtpTo = new QDateEdit(central);
    m_dtpTo->setObjectName(QStringLiteral("DtpTo"));
    // Both dates start disabled, in step with their unticked boxes; applyDates() keeps the pairs
    // in step afterwards.
    for (QDateEdit *edit : {m_dtpFrom, m_dtpTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(ResultsTexts::DateFormat);
        edit->setDate(QDate::currentDate());
        edit->setEnabled(false);
    }
    m_txtSearch = new QLineEdit(central);
    m_txtSearch->setObjectName(QStringLiteral("TxtSearch"));
    m_txtSearch->setPlaceholderText(ResultsTexts::Search);
    m_txtSearch->setClearButtonEnabled(true);
    auto *reset = new QPushButton(ResultsTexts::Reset, central);
    reset->setObjectName(QStringLiteral("CmdReset"));

    filters->addWidget(classLabel);
    filters->addWidget(m_cboClass);
    filters->addSpacing(12);
    filters->addWidget(m_chkFrom);
    filters->addWidget(m_dtpFrom);
    filters->addWidget(m_chkTo);
    filters->addWidget(m_dtpTo);
    filters->addSpacing(12);
    filters->addWidget(m_txtSearch, 1);
    filters->addWidget(reset);

    // One row per pupil, or every attempt; the summary of what shows.
    auto *attemptsRow = new QHBoxLayout;
    layout->addLayout(attemptsRow);
    m_cboAttempts = new QComboBox(central);
    m_cboAttempts->setObjectName(QStringLiteral("CboAttempts"));
    m_cboAttempts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry carries its filter value, which the handler below casts back. The entry for all
    // attempts must stay first, because the reset button chooses index 0.
    m_cboAttempts->addItem(ResultsTexts::AttemptsAll, int(ResultsFilter::Attempts::All));
    m_cboAttempts->addItem(ResultsTexts::AttemptsLast, int(ResultsFilter::Attempts::Last));
    m_cboAttempts->addItem(ResultsTexts::AttemptsBest, int(ResultsFilter::Attempts::Best));
    attemptsRow->addWidget(m_cboAttempts);
    attemptsRow->addSpacing(12);
    m_chkArchived = new QCheckBox(ResultsTexts::ShowArchived, central);
    m_chkArchived->setObjectName(QStringLiteral("ChkArchived"));
    m_chkArchived->setVisible(false);
    attemptsRow->addWidget(m_chkArchived);
    attemptsRow->addStretch(1);
    m_summary = new SummaryView(central);
    layout->addWidget(m_summary);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("TabsResults"));
    m_tblResults = new QTableView(m_tabs);
    m_tblResults->setObjectName(QStringLiteral("TblResults"));
    m_tblResults->setModel(m_filter);
    m_tblResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblResults->setAlternatingRowColors(true);
    m_tblResults->setWordWrap(false);
    m_tblResults->verticalHeader()->setVisible(false);
    // One fixed row height: the view need not measure 100,000 rows.
    m_tblResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tblResults->verticalHeader()->setDefaultSectionSize(m_tblResults->fontMetrics().height() + 6);
    QHeaderView *header = m_tblResults->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Must come after the call that sets one mode for all sections, which would undo it.
    header->setSectionResizeMode(ResultsModel::Pupil, QHeaderView::Stretch);
    const int digitWidth = m_tblResults->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000"));
    header->resizeSection(ResultsModel::Date, digitWidth);
    header->resizeSection(ResultsModel::Time, digitWidth);
    header->resizeSection(ResultsModel::File, digitWidth * 2);
    // Oldest first, as the records were written; any column sorts on a click.
    header->setSortIndicator(ResultsModel::Date, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's indicator, so the indicator has to be set
    // before this.
    m_tblResults->setSortingEnabled(true);
    m_tabs->addTab(m_tblResults, ResultsTexts::TabTable);

    // Which questions the class missed, where the records carry the answers.
    auto *questionsPage = new QWidget(m_tabs);
    auto *questionsLayout = new QVBoxLayout(questionsPage);
    m_lblQuestions = new QLabel(questionsPage);
    m_lblQuestions->setObjectName(QStringLiteral("LblQuestions"));
    m_lblQuestions->setWordWrap(true);
    m_questions = new QuestionsModel(this);
    m_tblQuestions = new QTableView(questionsPage);
    m_tblQuestions->setObjectName(QStringLiteral("TblQuestions"));
    m_tblQuestions->setModel(m_questions);
    m_tblQuestions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblQuestions->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblQuestions->setWordWrap(true);
    m_tblQuestions->verticalHeader()->setVisible(false);
    // The view does not take ownership of a delegate, so the delegate gets the view as its parent.
    m_tblQuestions->setItemDelegateForColumn(QuestionsModel::Right, new ShareBarDelegate(m_tblQuestions));
    QHeaderView *questionsHeader = m_tblQuestions->horizontalHeader();
    // The question takes what the number, the right share and the wrong
    // answers leave; long texts wrap.
    questionsHeader->setSectionResizeMode(QHeaderView::Interactive);
    // The number and the question depart from the mode just set for all sections, so these calls
    // have to follow it.
    questionsHeader->setSectionResizeMode(QuestionsModel::Number, QHeaderView::ResizeToContents);
    questionsHeader->setSectionResizeMode(QuestionsModel::Text, QHeaderView::Stretch);
    const int charWidth = m_tblQuestions->fontMetrics().averageCharWidth();
    questionsHeader->resizeSection(QuestionsModel::Right, charWidth * 24);
    questionsHeader->resizeSection(QuestionsModel::Wrong, charWidth * 40);
    // Wrapped texts need rows of different heights. Measuring them is cheap here, unlike in the
    // attempts table, as there is one row per question.
    m_tblQuestions->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    questionsLayout->addWidget(m_lblQuestions);
    questionsLayout->addWidget(m_tblQuestions, 1);
    m_tabs->addTab(questionsPage, ResultsTexts::TabQuestions);
    layout->addWidget(m_tabs, 1);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("LblStatus"));
    statusBar()->addWidget(m_lblStatus, 1);
    setCentralWidget(central);
    resize(900, 600);

    // The filter knows three cases: no value for all classes, an empty text for attempts without a
    // class, and otherwise the class's name. The rows at hand are narrowed at once; with files the
    // server call below does nothing.
    connect(m_cboClass, &QComboBox::currentIndexChanged, this, [this] {
        const int kind = m_cboClass->currentData(EntryKindRole).toInt();
        m_filter->setClassFilter(kind == AllClasses ? std::nullopt
                                 : std::optional<QString>(kind == WithoutClass ? QString()
                                                                               : m_cboClass->currentData().toString()));
        updateStatus();
        // The server is asked for the class alone.
        loadFromServer(true);
    });
    connect(m_chkArchived, &QCheckBox::toggled, this, [this] { loadFromServer(true); });
    // Choosing all, last or best attempts works on the rows already here, so the server is not
    // asked.
    connect(m_cboAttempts, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->setAttempts(ResultsFilter::Attempts(m_cboAttempts->currentData().toInt()));
        updateStatus();
    });
    // All four signals lead to one method, since it reads both boxes and both dates anew each
    // time.
    connect(m_chkFrom, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_chkTo, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_dtpFrom, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_dtpTo, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_txtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setNameFilter(text);
        updateStatus();
    });
    // Each change runs its own handler. With a server the first one may start a load, and those
    // that follow while it runs are merged into one more. The archive box is hidden with files,
    // and its handler does nothing there.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_cboClass->setCurrentIndex(0);
        m_chkFrom->setChecked(false);
        m_chkTo->setChecked(false);
        m_txtSearch->clear();
        m_cboAttempts->setCurrentIndex(0);
        m_chkArchived->setChecked(false);
    });
    // On this first call the list is still empty, which updateClasses() takes as the choice of all
    // classes.
    updateClasses();
    // A teacher's first choice is usually the class.
    m_cboClass->setFocus();
}

// An unticked end is passed as an invalid date, which stands for no limit. The dates left in the
// two fields then have no effect.
void FrmResults::applyDates()
{
    m_dtpFrom->setEnabled(m_chkFrom->isChecked());
    m_dtpTo->setEnabled(m_chkTo->isChecked());
    m_filter->setDateRange(m_chkFrom->isChecked() ? m_dtpFrom->date() : QDate(),
                           m_chkTo->isChecked() ? m_dtpTo->date() : QDate());
    updateStatus();
    // The server is asked again when the range asked for changes, not when
    // new rows move the dates of an end that is not set.
    if (m_server) {
        // lastQuery() stands for the range asked for before. Ticking a box makes an end valid and
        // so loads; changing the date of an unticked one leaves both sides invalid and loads
        // nothing.
        const AttemptQuery query = serverQuery();
        if (query.from != m_server->lastQuery().from || query.to != m_server->lastQuery().to)
            loadFromServer(true);
    }
}

// Reads the files and makes them the ones the window follows. The order matters: the server goes
// first, the stamps are taken before the reading, and watch() comes last because it looks at
// m_followFiles and at the files the model now holds.
void FrmResults::open(const QStringList &files, bool warn)
{
    // With m_server null, the classes and the status line below are taken from the files' rows
    // again.
    closeServer();
    // A file named twice (by a link, a hard link, another spelling) shows once.
    QStringList absolute;
    for (const QString &f : files) {
        // Made absolute, so that a later change of the current folder does not point a reload
        // elsewhere. Of several names for one file the first is kept.
        const QString path = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        if (std::none_of(absolute.cbegin(), absolute.cend(),
                         [&path](const QString &a) { return SameFile::same(a, path); }))
            absolute.append(path);
    }
    m_problems.clear();
    // Taken before reading: a record written meanwhile shows at the next look.
    m_stamps = stamps(absolute);
    setRows(absolute, ResultsModel::read(absolute, &m_problems));
    m_followFiles = true;
    watch();
    // The status line has the problems already, by way of setRows(). The message box is for files
    // the teacher has just chosen, not for every reload.
    if (warn && !m_problems.isEmpty())
        m_dialogs->warn(this, m_problems.join(u'\n'));
}

// Shows rows that were made elsewhere, with `sources` as the names of where they come from.
// Nothing is followed: a reload that was due is stopped, since it would replace these rows.
void FrmResults::showRows(const QStringList &sources, QList<ResultsModel::Row> rows)
{
    m_followFiles = false;
    m_reloadTimer.stop();
    m_problems.clear();
    setRows(sources, std::move(rows));
    // With m_followFiles false this adds nothing and drops the paths watched so far.
    watch();
}

// The common way in for the rows of files and server: it finds the span of dates, fills the model,
// then brings the date fields, the classes and the status line in line with it.
void FrmResults::setRows(const QStringList &sources, QList<ResultsModel::Row> rows)
{
    // The first dates of the range filter: the span of the records.
    QDate first;
    QDate last;
    for (const ResultsModel::Row &r : rows) {
        // A line that is no record has no date to count.
        if (!r.record.valid)
            continue;
        if (!first.isValid() || r.record.date < first)
            first = r.record.date;
        if (!last.isValid() || r.record.date > last)
            last = r.record.date;
    }
    // The rows are moved away here, so the span had to be found before.
    m_model->setRows(sources, std::move(rows));
    // An unticked date narrows nothing: moving it need not filter again,
    // which would count the summary over all rows once more.
    const QSignalBlocker blockFrom(m_dtpFrom);
    const QSignalBlocker blockTo(m_dtpTo);
    if (!m_chkFrom->isChecked() && first.isValid())
        m_dtpFrom->setDate(first);
    if (!m_chkTo->isChecked() && last.isValid())
        m_dtpTo->setDate(last);
    // With a single source the column would say the same in each row. With the server, a second
    // source stands for the archive.
    m_tblResults->setColumnHidden(ResultsModel::File, sources.size() < 2);
    updateClasses();
    updateStatus();
}

// Without names on the command line, the program's own results file is shown.
QStringList FrmResults::startFiles(const QStringList &named)
{
    return named.isEmpty() ? QStringList{ResultsLog::pathOf(ResultsLog::fileName())} : named;
}

void FrmResults::scheduleReload()
{
    // A quarter of a second lets a record's writing end; a change meanwhile
    // does not put the reload off, or a class finishing one pupil after
    // another would leave the table stale until the last.
    if (m_reloadTimer.isActive() || !m_followFiles)
        return;
    // Before the first reload the gap counts as passed: the timer then gets the shortest wait, 250
    // ms. A change 300 ms after a reload waits 700 ms, so that a full second lies between the two;
    // one after 5 seconds gives a negative rest and waits 250 ms.
    const qint64 since = m_lastReload ? m_clock->elapsedMs() - *m_lastReload : ReloadGap;
    m_reloadTimer.start(int(std::clamp<qint64>(ReloadGap - since, SettleMs, ReloadGap)));
}

// Reads the same files again through open(). The chosen class and the ticked dates stay, because
// updateClasses() and setRows() keep them; the scroll position is put back by hand, as new rows
// may lose it.
void FrmResults::reload()
{
    // Also reached from the menu: rows given by showRows() have no file to be read again.
    if (!m_followFiles)
        return;
    // Noted before the reading, so the gap runs from the start of one reload to the next.
    m_lastReload = m_clock->elapsedMs();
    const int scroll = m_tblResults->verticalScrollBar()->value();
    open(m_model->files());
    m_tblResults->verticalScrollBar()->setValue(scroll);
}

// One pair of size and time for each file, in the files' order, so that two lists can be compared
// as a whole. A missing file gives -1 with no time, which differs from an empty file's 0: a file
// that appears or vanishes is noticed too.
QList<std::pair<qint64, QDateTime>> FrmResults::stamps(const QStringList &files)
{
    QList<std::pair<qint64, QDateTime>> list;
    for (const QString &f : files) {
        const QFileInfo info(f);
        list.append(info.exists() ? std::pair{info.size(), info.lastModified()} : std::pair{qint64(-1), QDateTime()});
    }
    return list;
}

// Starts from nothing each time: all old paths are removed, then those of the present files are
// added. Called after the model has its files.
void FrmResults::watch()
{
    // A file deleted and written anew leaves the watcher: watch it again, and
    // its folder, where the new file appears.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    QStringList paths;
    for (const QString &f : m_followFiles ? m_model->files() : QStringList()) {
        // A file not there yet cannot be watched; its folder can, and tells when the file is made.
        if (QFileInfo::exists(f))
            paths.append(f);
        const QString folder = QFileInfo(f).absolutePath();
        // Two files in one folder add the folder once.
        if (!paths.contains(folder) && QFileInfo(folder).isDir())
            paths.append(folder);
    }
    // Qt prints a warning for an empty list, which is what showRows() leads to.
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

// Builds the class list anew from the rows or from the server's classes and puts the old choice
// back. Signals are blocked throughout: clearing the list would otherwise set the filter to all
// classes, and with a server start a load.
void FrmResults::updateClasses()
{
    // The choice is read before the list is cleared, since it is kept nowhere else in the list.
    const int kind = m_cboClass->count() ? m_cboClass->currentData(EntryKindRole).toInt() : AllClasses;
    const QString current = m_cboClass->currentData().toString();
    const QSignalBlocker block(m_cboClass);
    // An entry of `entry`'s kind at `at` (the end by default), a class's name as its data.
    const auto insert = [this](ClassEntry entry, const QString &text, const QVariant &className = {}, int at = -1) {
        at = at < 0 ? m_cboClass->count() : at;
        m_cboClass->insertItem(at, text, className);
        m_cboClass->setItemData(at, entry, EntryKindRole);
    };
    m_cboClass->clear();
    insert(AllClasses, ResultsTexts::AllClasses);
    // The server's rows are those of the class chosen: it names the others.
    QStringList classes = m_server ? m_serverClasses : m_model->classes();
    // The server names attempts without a class by an empty text. It is taken out of this copy of
    // the list, and becomes an entry of its own at the end.
    const bool withoutClass = m_server ? classes.removeAll(QString()) > 0 : m_model->hasRecordsWithoutClass();
    if (m_server)
        std::sort(classes.begin(), classes.end(),
                  [](const QString &a, const QString &b) { return ResultsModel::compareClasses(a, b) < 0; });
    for (const QString &c : classes)
        insert(OneClass, c, c);
    // Kept while it is chosen, even if no such attempt is left. It is added after the classes, so
    // that it is the last entry, which the choice below relies on.
    if (withoutClass || kind == WithoutClass)
        insert(WithoutClass, ResultsTexts::NoClass);
    // The teacher's choice stays, even while its class has no records.
    int index = 0;
    // A chosen class that is no longer listed is put in again right after the entry for all
    // classes. With 7Б chosen and only 8А left, the list becomes all, 7Б, 8А, and index 1 is
    // chosen.
    if (kind == OneClass) {
        index = m_cboClass->findData(current);
        if (index < 0) {
            index = 1;
            insert(OneClass, current, current, index);
        }
    } else if (kind == WithoutClass) {
        index = m_cboClass->count() - 1;
    }
    m_cboClass->setCurrentIndex(index);
}

// Puts the filters into words for the printed report and the archive question: the class, the
// dates, the search and, if asked for, which attempts are shown. The parts are joined with commas,
// and an unset search or attempts filter adds none.
QString FrmResults::selectionText(bool withAttempts) const
{
    QStringList parts;
    const std::optional<QString> cls = m_filter->classFilter();
    // The same three cases as in the filter: no value, an empty name, a name.
    parts.append(!cls             ? ResultsTexts::AllClasses
                 : cls->isEmpty() ? ResultsTexts::NoClass
                                  : ResultsTexts::ClassSelection.arg(*cls));
    const QDate from = m_filter->dateFrom();
    const QDate to = m_filter->dateTo();
    if (!from.isValid() && !to.isValid())
        parts.append(ResultsTexts::AllDates);
    if (from.isValid())
        parts.append(ResultsTexts::DateFrom.arg(from.toString(ResultsTexts::DateFormat)));
    if (to.isValid())
        parts.append(ResultsTexts::DateTo.arg(to.toString(ResultsTexts::DateFormat)));
    if (!m_txtSearch->text().trimmed().isEmpty())
        parts.append(ResultsTexts::SearchSelection.arg(m_txtSearch->text().trimmed()));
    // The archive question leaves this part out, because archiving does not heed the choice of
    // last or best attempts.
    if (withAttempts && m_filter->attempts() != ResultsFilter::Attempts::All)
        parts.append(m_cboAttempts->currentText().toLower());
    QString text = parts.join(QStringLiteral(", "));
    // The class part is added in every case, so there is a first letter to raise.
    text[0] = text[0].toUpper();
    return text;
}

// Recounts everything that depends on the rows shown: the status line, the summary and the
// questions. Each change of the filter must be followed by this call, or the numbers would belong
// to the rows shown before.
void FrmResults::updateStatus()
{
    const int invalid = m_model->invalidCount();
    // The summary counts the records shown: one pass over the rows, not two.
    const ResultsSummary summary = ResultsSummary::of(*m_filter);
    // Shown records out of all valid ones: with 100 rows, 3 of them invalid and 20 let through,
    // the numbers are 20 and 97.
    QStringList parts{ResultsTexts::Shown.arg(summary.records).arg(m_model->rowCount() - invalid)};
    if (invalid)
        parts.append(ResultsTexts::NotRecords.arg(invalid));
    const QStringList &files = m_model->files();
    if (m_server) {
        parts.append(ResultsTexts::ServerStatus.arg(m_serverName.isEmpty() ? QStringLiteral("…") : m_serverName));
        // Said until the first whole load has arrived; later loads run without it, as the table
        // already has rows.
        if (!m_serverShown && m_serverBusy)
            parts.append(ResultsTexts::ServerLoading);
        // Counted over all attempts loaded, so a conflict is told of even when the filter hides
        // its row.
        const qsizetype conflicts = std::count_if(m_attempts.cbegin(), m_attempts.cend(),
                                                  [](const ServerAttempt::Stored &a) { return a.conflicts > 0; });
        if (conflicts)
            parts.append(ResultsTexts::Conflicts.arg(conflicts));
        if (!m_serverProblem.isEmpty())
            parts.append(m_serverProblem);
    } else if (files.size() == 1) {
        parts.append(ResultsTexts::OneFile.arg(QDir::toNativeSeparators(files.front())));
    } else if (files.size() > 1) {
        parts.append(ResultsTexts::ManyFiles.arg(files.size()));
    }
    // Each problem becomes a part of its own; with none, nothing is added.
    parts.append(m_problems);
    m_lblStatus->setText(parts.join(QStringLiteral(" · ")));
    m_summary->setSummary(summary);
    m_questions->update(*m_filter);
    m_lblQuestions->setText(m_questions->attempts() ? ResultsTexts::AnswersCount.arg(m_questions->attempts())
                                                    : ResultsTexts::NoAnswers);
    // Without a record that carries answers the table would be empty, and the label says so in its
    // place.
    m_tblQuestions->setVisible(m_questions->attempts() > 0);
}

// The columns in the model's order, without the hidden ones. Export and print both take them from
// here, so the column with the source is left out where the table hides it.
QList<int> FrmResults::shownColumns() const
{
    QList<int> columns;
    for (int c = 0; c < ResultsModel::ColumnCount; ++c)
        if (!m_tblResults->isColumnHidden(c))
            columns.append(c);
    return columns;
}

// Keeps an export from overwriting pupils' results. Refused are a file shown at present, under
// whatever name it is reached, and any file named like the results file, in any folder and in any
// case of letters. The teacher is warned here, so a caller just stops.
bool FrmResults::writable(const QString &path)
{
    const QFileInfo target(path);
    const QStringList &files = m_model->files();
    const bool results = target.fileName().compare(ResultsLog::fileName(), Qt::CaseInsensitive) == 0
            || std::any_of(files.cbegin(), files.cend(), [&path](const QString &f) { return SameFile::same(f, path); });
    if (results)
        m_dialogs->warn(this, ResultsTexts::IsResultsFile.arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    return !results;
}

// Asks for the file and returns the final path, or an empty text when the teacher cancels or the
// path is refused. The dialog's title is the menu text without its dots.
QString FrmResults::askSavePath(const QString &action, const QString &suggested, const QString &filter,
                               const QString &suffix)
{
    QString path = m_dialogs->saveFile(this, QString(action).remove(u'…'),
                                       QDir::home().filePath(suggested + u'.' + suffix), filter);
    if (path.isEmpty())
        return {};
    // A name typed without an ending gets one: marks becomes marks.csv, while marks.txt stays.
    // This comes before the check, which must see the path that will be written.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return writable(path) ? path : QString();
}

void FrmResults::ActOpen_Triggered()
{
    // Starts in the folder of the first file shown, or in the current one when there is none.
    const QString folder = m_model->files().isEmpty() ? QDir::currentPath()
                                                      : QFileInfo(m_model->files().front()).absolutePath();
    const QStringList chosen = m_dialogs->openFiles(this, folder);
    // A cancelled dialog gives an empty list and leaves the table as it is, server included.
    if (!chosen.isEmpty())
        open(chosen, true);
}

void FrmResults::ActReload_Triggered()
{
    if (m_server)
        loadFromServer(true);
    else
        reload();
}

void FrmResults::ActExport_Triggered()
{
    // On the questions tab, the questions are what is shown and exported.
    const bool questions = m_tabs->currentIndex() == 1;
    QString suggested = questions ? ResultsTexts::QuestionsSuggestedName : ResultsTexts::SuggestedName;
    // A chosen class goes into the suggested name after a space, for instance 7Б. All classes and
    // no class add nothing.
    if (const std::optional<QString> cls = m_filter->classFilter(); cls && !cls->isEmpty())
        suggested += u' ' + *cls;
    const QString path = askSavePath(ResultsTexts::ExportCsv, suggested, ResultsTexts::CsvFilter,
                                     QStringLiteral("csv"));
    if (path.isEmpty())
        return;

    QList<CsvWriter::Column> columns;
    // The two models have no type in common that the compiler would find by itself, so one is cast
    // to their base.
    const QAbstractItemModel &rows = questions ? static_cast<const QAbstractItemModel &>(*m_questions) : *m_filter;
    if (questions) {
        // Raw values are written, not the texts of the table. The right share is then a bare
        // number, so its title has to name the percent.
        for (int c = 0; c < QuestionsModel::ColumnCount; ++c)
            columns.append({c == QuestionsModel::Right ? ResultsTexts::ColumnRightPercent
                                                       : m_questions->headerData(c, Qt::Horizontal).toString(),
                            c, QuestionsModel::RawRole});
    } else {
        for (const int c : shownColumns())
            columns.append({ResultsModel::columnTitle(c), c, ResultsModel::RawRole});
    }
    // Taken from the filter, so the file holds the rows the table shows and no others.
    const QByteArray bytes = CsvWriter(columns).write(rows);
    // QSaveFile writes to a temporary file and puts it in place at commit(). If opening, writing
    // or committing fails, a file that was there before stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        m_dialogs->warn(this, ResultsTexts::SaveFailed.arg(QDir::toNativeSeparators(path), file.errorString()));
}

namespace {

void preparePrinter(QPrinter &printer)
{
    printer.setDocName(ResultsTexts::Title);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace

// Prints the filtered rows under a line that names the selection. For a PDF a failure has a file
// to name; for a printer there is none, hence the two messages.
void FrmResults::printShown(QPrinter &printer)
{
    if (ResultsReport::print(*m_filter, shownColumns(), selectionText(), &printer))
        return;
    m_dialogs->warn(this, printer.outputFormat() == QPrinter::PdfFormat
                                  ? ResultsTexts::SaveFailed.arg(QDir::toNativeSeparators(printer.outputFileName()),
                                                                 ResultsTexts::NotWritable)
                                  : ResultsTexts::PrintFailed);
}

void FrmResults::ActPrint_Triggered()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    if (!m_dialogs->choosePrinter(this, &printer))
        return;
    // The print dialog can send the output to a file too, and that path has not gone through
    // askSavePath(), so it is checked here.
    if (printer.outputFormat() == QPrinter::PdfFormat && !writable(printer.outputFileName()))
        return;
    printShown(printer);
}

void FrmResults::ActPdf_Triggered()
{
    const QString path = askSavePath(ResultsTexts::Pdf, ResultsTexts::SuggestedName, ResultsTexts::PdfFilter,
                                     QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The format is set before printShown(), which picks its message for a failure by it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    preparePrinter(printer);
    printer.setOutputFileName(path);
    printShown(printer);
}

// The classroom server.

void FrmResults::openServer(ServerLink::Settings settings, const AttemptQuery &start)
{
    // A server opened before goes first, with its pending requests and rows, so that its answers
    // cannot arrive in the new one's place.
    closeServer();
    m_followFiles = false;
    m_reloadTimer.stop();
    // The server tells of changes: no file is watched or looked at.
    m_pollTimer.stop();
    m_problems.clear();
    // Kept for the server action, which opens with the same settings later, and for the user's
    // name in a refusal's message.
    m_serverSettings = settings;
    QString problem;
    m_server = ServerSource::make(settings, this, &problem);
    if (!m_server) {
        m_dialogs->warn(this, ResultsTexts::ServerUnreachable.arg(problem));
        open(startFiles({}));
        return;
    }
    m_server->setObjectName(QStringLiteral("ServerSource"));
    // All three connections have this window as receiver, so closeServer() can cut them with one
    // call.
    connect(m_server, &ServerSource::loaded, this, &FrmResults::serverLoaded);
    connect(m_server, &ServerSource::changed, this, &FrmResults::serverChanged);
    // Loads again after a failure too, so that the table shows what the server holds and not what
    // was asked of it.
    connect(m_server, &ServerSource::archived, this, [this](int count, const ServerError &error) {
        if (error)
            m_dialogs->warn(this, ResultsTexts::ArchiveFailed.arg(error.text));
        else
            statusBar()->showMessage(ResultsTexts::Archived.arg(count), 10000);
        loadFromServer(true);
    });
    setWindowTitle(ResultsTexts::ServerTitle.arg(ResultsTexts::Title));
    m_actArchive->setVisible(true);
    m_chkArchived->setVisible(true);

    // The first filters are the start's, asked for in the first load.
    m_serverClasses.clear();
    // The server has named no class yet. Putting the start's class in the list lets
    // updateClasses() make an entry for it; an empty text stands for no class.
    if (start.withoutClass || !start.className.isEmpty())
        m_serverClasses.append(start.withoutClass ? QString() : start.className);
    {
        // Blocked up to the end of the braces: each of these settings would otherwise ask the
        // server by itself, with the filters half set.
        const QSignalBlocker blockClass(m_cboClass);
        const QSignalBlocker blockFrom(m_chkFrom);
        const QSignalBlocker blockTo(m_chkTo);
        const QSignalBlocker blockFromDate(m_dtpFrom);
        const QSignalBlocker blockToDate(m_dtpTo);
        const QSignalBlocker blockArchived(m_chkArchived);
        updateClasses();
        m_cboClass->setCurrentIndex(m_serverClasses.isEmpty() ? 0 : 1);
        m_chkFrom->setChecked(start.from.isValid());
        m_chkTo->setChecked(start.to.isValid());
        if (start.from.isValid())
            m_dtpFrom->setDate(start.from);
        if (start.to.isValid())
            m_dtpTo->setDate(start.to);
        m_chkArchived->setChecked(start.withArchived);
    }
    // The blocked handlers have not run, so the filter and the enabled states are set here to
    // match the widgets.
    m_filter->setClassFilter(start.withoutClass ? std::optional<QString>(QString())
                             : start.className.isEmpty() ? std::nullopt
                                                         : std::optional<QString>(start.className));
    m_dtpFrom->setEnabled(m_chkFrom->isChecked());
    m_dtpTo->setEnabled(m_chkTo->isChecked());
    m_filter->setDateRange(start.from, start.to);
    // Empties the table of the former rows at once, without waiting for the answer.
    setRows({ResultsTexts::ServerSource}, {});
    loadFromServer(true);
}

// Goes back to the state without a server; does nothing if there is none, so open() can call it
// each time. It shows no rows itself: the caller does.
void FrmResults::closeServer()
{
    if (!m_server)
        return;
    // Possibly from within one of its answers: it goes once that is done,
    // and says nothing more.
    m_server->disconnect(this);
    // Without a parent the object is not deleted along with the window; deleteLater() deletes it
    // once control is back in the event loop.
    m_server->setParent(nullptr);
    m_server->deleteLater();
    // Set to null before the widgets are touched below: unticking the archive box then calls
    // loadFromServer(), which returns at once.
    m_server = nullptr;
    m_retryTimer.stop();
    m_attempts.clear();
    m_serverClasses.clear();
    m_serverName.clear();
    m_serverProblem.clear();
    m_serverShown = false;
    // The answer to a running load will not be heard any more, so nothing else would clear this,
    // and the next server's first load would wait for ever.
    m_serverBusy = false;
    m_wholePending = false;
    m_heardPending.clear();
    setWindowTitle(ResultsTexts::Title);
    m_actArchive->setVisible(false);
    m_chkArchived->setVisible(false);
    m_chkArchived->setChecked(false);
    // Files may be shown next, and their changes are looked for by time again.
    m_pollTimer.start();
}

// Reads the filters off the widgets. The search text is not among them: the name is narrowed here,
// over the rows loaded. `ids` stays empty, which makes it a whole load unless the caller fills it
// in.
AttemptQuery FrmResults::serverQuery() const
{
    AttemptQuery query;
    const int kind = m_cboClass->currentData(EntryKindRole).toInt();
    if (kind == OneClass)
        query.className = m_cboClass->currentData().toString();
    query.withoutClass = kind == WithoutClass;
    if (m_chkFrom->isChecked())
        query.from = m_dtpFrom->date();
    if (m_chkTo->isChecked())
        query.to = m_dtpTo->date();
    query.withArchived = m_chkArchived->isChecked();
    return query;
}

// Notes what is wanted and sends it when the way is free. A whole load brings the new attempts
// along, so the ids heard so far need no request of their own.
void FrmResults::loadFromServer(bool whole)
{
    if (!m_server)
        return;
    if (whole) {
        m_wholePending = true;
        m_heardPending.clear();
    }
    nextServerLoad();
}

void FrmResults::nextServerLoad()
{
    // One load at a time; what is asked meanwhile waits, merged.
    if (!m_server || m_serverBusy || (!m_wholePending && m_heardPending.isEmpty()))
        return;
    // Built when it is sent, not when it was asked for, so a request that waited goes out with the
    // filters as they are by then.
    AttemptQuery query = serverQuery();
    // A whole load goes before the ids. Ids heard after it was asked for stay in the list and
    // follow with the next call; exchange() empties the list as it takes them.
    if (m_wholePending)
        m_wholePending = false;
    else
        query.ids = std::exchange(m_heardPending, {});
    // Cleared by serverLoaded(), whatever the answer, or by closeServer(). Each load must end in
    // one of the two, or no other would follow.
    m_serverBusy = true;
    m_server->load(query);
    updateStatus();
}

// Takes the answer to a load, whole or by ids. A failure before anything was shown leads back to
// the files, a later one keeps the rows and tries again; a success is merged or taken over, shown,
// and followed by what waited.
void FrmResults::serverLoaded(const AttemptQuery &query, const QList<ServerAttempt::Stored> &attempts,
                              const QStringList &classes, const ServerError &error, const QString &server)
{
    m_serverBusy = false;
    if (error) {
        if (!m_serverShown) {
            // Never reached: the teacher is told why, and the files show.
            const QString user = m_serverSettings.user.isEmpty() ? qEnvironmentVariable("USER") : m_serverSettings.user;
            // A refused login names the user, so that it can be allowed on the server. Without one
            // in the settings the system's user name is given.
            m_dialogs->warn(this, error.kind == ServerError::Kind::NotAllowed
                                          ? ResultsTexts::ServerNotAllowed.arg(user, error.text)
                                          : ResultsTexts::ServerUnreachable.arg(error.text));
            // This closes the server while its own signal is being handled, which is why
            // closeServer() puts off the deletion.
            open(startFiles({}));
            return;
        }
        // Lost on the way: the rows read stay, and the server is tried again.
        m_serverProblem = ResultsTexts::ServerLost.arg(error.text.section(u'\n', 0, 0),
                                                       m_serverReadAt.toString(ResultsTexts::TimeFormat));
        // What waits is not sent now: the timer asks for a whole load, which covers it.
        m_retryTimer.start();
        updateStatus();
        return;
    }
    m_serverProblem.clear();
    m_serverName = server;
    // No ids in the query means a whole load: the answer replaces all rows and classes, so
    // attempts archived meanwhile drop out unless they are asked for too.
    if (query.ids.isEmpty()) {
        m_attempts = attempts;
        m_serverClasses = classes;
        m_serverShown = true;
        // Shown in the message if the connection is lost later, to tell how old the rows are.
        m_serverReadAt = QDateTime::currentDateTime();
    } else {
        // New attempts, or ones stored again: merged by id.
        for (const ServerAttempt::Stored &a : attempts) {
            // An attempt that is here already is replaced in its place, so a notification heard
            // twice adds no second row. New ones go to the end.
            const auto same = std::find_if(m_attempts.begin(), m_attempts.end(), [&a](const ServerAttempt::Stored &s) {
                return s.attempt.id == a.attempt.id;
            });
            if (same != m_attempts.end())
                *same = a;
            else
                m_attempts.append(a);
            // The first attempt of a class makes the class known without a whole load. An empty
            // name goes in too, and becomes the entry for no class.
            if (!m_serverClasses.contains(a.attempt.className))
                m_serverClasses.append(a.attempt.className);
        }
    }
    showServerRows();
    nextServerLoad();
}

// Turns m_attempts into the kind of rows the files give, so that filter, summary, export and print
// need not know the source. Runs after each change of m_attempts, because the rows point back into
// it.
void FrmResults::showServerRows()
{
    QList<ResultsModel::Row> rows;
    rows.reserve(m_attempts.size());
    for (qsizetype i = 0; i < m_attempts.size(); ++i) {
        const ServerAttempt::Stored &a = m_attempts.at(i);
        ResultsModel::Row &row = rows.emplace_back();
        ResultsRecord &r = row.record;
        r.valid = true;
        // Counted from 1, as lines are: the attempt at index 0 gets 1, and archiving subtracts it
        // again. Removing or reordering attempts without making the rows anew would archive the
        // wrong ones.
        r.lineNumber = int(i) + 1; // the attempt's place in m_attempts
        r.date = a.attempt.finishedAt.date();
        // Cut to whole seconds: 10:15:30.482 becomes 10:15:30.
        const QTime time = a.attempt.finishedAt.time();
        r.time = QTime(time.hour(), time.minute(), time.second());
        r.pupil = a.attempt.name;
        r.className = a.attempt.className;
        r.grade1 = a.grades.grade1;
        r.grade2 = a.grades.grade2;
        ResultsRecord::Answers answers{};
        // Copied one by one into the record's own array, which must have room for as many answers.
        std::copy(a.attempt.answers.cbegin(), a.attempt.answers.cend(), answers.begin());
        r.answers = answers;
        row.finalGrade = a.grades.finalGrade;
        // An index into the sources below: 1 names the archive, 0 the current attempts. Archiving
        // goes by this number too.
        row.file = a.archivedAt.isValid() ? 1 : 0;
    }
    // The second name is given when archived attempts are asked for, and having two makes
    // setRows() show the column that tells them apart.
    const QStringList sources = m_chkArchived->isChecked()
            ? QStringList{ResultsTexts::ServerSource, ResultsTexts::ServerArchiveSource}
            : QStringList{ResultsTexts::ServerSource};
    // New rows may move the view, and they arrive without the teacher asking; so the position is
    // kept.
    const int scroll = m_tblResults->verticalScrollBar()->value();
    setRows(sources, std::move(rows));
    m_tblResults->verticalScrollBar()->setValue(scroll);
}

// An attempt's id means one new attempt, which is fetched alone. Every other payload, such as
// "archived" or an empty one, gives a null id and a whole load, since rows may have to go or may
// have been missed.
void FrmResults::serverChanged(const QString &payload)
{
    const QUuid id = QUuid::fromString(payload);
    if (id.isNull()) {
        // Attempts archived, by this teacher or another; or the connection
        // lost, so that attempts may have come unheard.
        loadFromServer(true);
        return;
    }
    // An id told of twice before it is fetched is asked for once. While a load runs the ids gather
    // here and go out together.
    if (!m_heardPending.contains(id))
        m_heardPending.append(id);
    nextServerLoad();
}

// Opens the server the first time and asks it again after that, so a second click does not lose
// the filters.
void FrmResults::ActServer_Triggered()
{
    if (m_server)
        loadFromServer(true);
    else
        openServer(m_serverSettings);
}

void FrmResults::ActArchive_Triggered()
{
    if (!m_server)
        return;
    // Every attempt the class, dates and name show, whichever of a pupil's
    // attempts the table shows: none stays behind to take the archived
    // one's place.
    QList<QUuid> ids;
    // Goes over the model's rows, not the filter's: narrowedIn() leaves the choice of last or best
    // attempts aside. If a pupil has three attempts and the table shows the best, all three are
    // taken.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const ResultsModel::Row &row = m_model->row(r);
        // Leaves out rows archived before, and finds the attempt by its place in m_attempts, as
        // showServerRows() numbered it.
        if (row.record.valid && row.file == 0 && m_filter->narrowedIn(r))
            ids.append(m_attempts.at(row.record.lineNumber - 1).attempt.id);
    }
    if (ids.isEmpty()) {
        m_dialogs->warn(this, ResultsTexts::ArchiveNothing);
        return;
    }
    QString selection = selectionText(false);
    // The selection stands inside a sentence here, so the capital that selectionText() gave it is
    // taken back.
    selection[0] = selection[0].toLower();
    if (!m_dialogs->confirm(this, ResultsTexts::ArchiveQuestion.arg(ids.size()).arg(selection)))
        return;
    // The answer comes through the archived signal, which shows the count or the error and loads
    // the rows again; none are removed here.
    m_server->archive(ids);
}
