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
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, barHeight(option) + 2);
    }

private:
    static int barHeight(const QStyleOptionViewItem &option) { return std::max(3, option.fontMetrics.height() / 4); }
};
constexpr int EntryKindRole = Qt::UserRole + 1;

} // namespace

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
    connect(&m_reloadTimer, &QTimer::timeout, this, &FrmResults::reload);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FrmResults::scheduleReload);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FrmResults::scheduleReload);
    // A shared folder on NFS or Samba tells nothing of what other computers
    // write: there the files' size and time are looked at every two seconds.
    m_pollTimer.setInterval(2000);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (stamps(m_model->files()) != m_stamps)
            scheduleReload();
    });
    m_pollTimer.start();
}

FrmResults::~FrmResults() = default;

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
    auto *quit = new QAction(ResultsTexts::Quit, this);
    quit->setObjectName(QStringLiteral("ActQuit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *file = menuBar()->addMenu(ResultsTexts::FileMenu);
    file->addActions({open, reload});
    file->addSeparator();
    file->addActions({exportCsv, print, pdf});
    file->addSeparator();
    file->addAction(quit);
    QToolBar *tools = addToolBar(QString(ResultsTexts::FileMenu).remove(u'&'));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({open, reload, exportCsv, print, pdf});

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
    m_cboAttempts->addItem(ResultsTexts::AttemptsAll, int(ResultsFilter::Attempts::All));
    m_cboAttempts->addItem(ResultsTexts::AttemptsLast, int(ResultsFilter::Attempts::Last));
    m_cboAttempts->addItem(ResultsTexts::AttemptsBest, int(ResultsFilter::Attempts::Best));
    attemptsRow->addWidget(m_cboAttempts);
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
    header->setSectionResizeMode(ResultsModel::Pupil, QHeaderView::Stretch);
    const int digitWidth = m_tblResults->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000"));
    header->resizeSection(ResultsModel::Date, digitWidth);
    header->resizeSection(ResultsModel::Time, digitWidth);
    header->resizeSection(ResultsModel::File, digitWidth * 2);
    // Oldest first, as the records were written; any column sorts on a click.
    header->setSortIndicator(ResultsModel::Date, Qt::AscendingOrder);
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
    m_tblQuestions->setItemDelegateForColumn(QuestionsModel::Right, new ShareBarDelegate(m_tblQuestions));
    QHeaderView *questionsHeader = m_tblQuestions->horizontalHeader();
    // The question takes what the number, the right share and the wrong
    // answers leave; long texts wrap.
    questionsHeader->setSectionResizeMode(QHeaderView::Interactive);
    questionsHeader->setSectionResizeMode(QuestionsModel::Number, QHeaderView::ResizeToContents);
    questionsHeader->setSectionResizeMode(QuestionsModel::Text, QHeaderView::Stretch);
    const int charWidth = m_tblQuestions->fontMetrics().averageCharWidth();
    questionsHeader->resizeSection(QuestionsModel::Right, charWidth * 24);
    questionsHeader->resizeSection(QuestionsModel::Wrong, charWidth * 40);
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

    connect(m_cboClass, &QComboBox::currentIndexChanged, this, [this] {
        const int kind = m_cboClass->currentData(EntryKindRole).toInt();
        m_filter->setClassFilter(kind == AllClasses ? std::nullopt
                                 : std::optional<QString>(kind == WithoutClass ? QString()
                                                                               : m_cboClass->currentData().toString()));
        updateStatus();
    });
    connect(m_cboAttempts, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->setAttempts(ResultsFilter::Attempts(m_cboAttempts->currentData().toInt()));
        updateStatus();
    });
    connect(m_chkFrom, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_chkTo, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_dtpFrom, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_dtpTo, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_txtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setNameFilter(text);
        updateStatus();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_cboClass->setCurrentIndex(0);
        m_chkFrom->setChecked(false);
        m_chkTo->setChecked(false);
        m_txtSearch->clear();
        m_cboAttempts->setCurrentIndex(0);
    });
    updateClasses();
    // A teacher's first choice is usually the class.
    m_cboClass->setFocus();
}

void FrmResults::applyDates()
{
    m_dtpFrom->setEnabled(m_chkFrom->isChecked());
    m_dtpTo->setEnabled(m_chkTo->isChecked());
    m_filter->setDateRange(m_chkFrom->isChecked() ? m_dtpFrom->date() : QDate(),
                           m_chkTo->isChecked() ? m_dtpTo->date() : QDate());
    updateStatus();
}

void FrmResults::open(const QStringList &files, bool warn)
{
    // A file named twice (by a link, a hard link, another spelling) shows once.
    QStringList absolute;
    for (const QString &f : files) {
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
    if (warn && !m_problems.isEmpty())
        m_dialogs->warn(this, m_problems.join(u'\n'));
}

void FrmResults::showRows(const QStringList &sources, QList<ResultsModel::Row> rows)
{
    m_followFiles = false;
    m_reloadTimer.stop();
    m_problems.clear();
    setRows(sources, std::move(rows));
    watch();
}

void FrmResults::setRows(const QStringList &sources, QList<ResultsModel::Row> rows)
{
    // The first dates of the range filter: the span of the records.
    QDate first;
    QDate last;
    for (const ResultsModel::Row &r : rows) {
        if (!r.record.valid)
            continue;
        if (!first.isValid() || r.record.date < first)
            first = r.record.date;
        if (!last.isValid() || r.record.date > last)
            last = r.record.date;
    }
    m_model->setRows(sources, std::move(rows));
    // An unticked date narrows nothing: moving it need not filter again,
    // which would count the summary over all rows once more.
    const QSignalBlocker blockFrom(m_dtpFrom);
    const QSignalBlocker blockTo(m_dtpTo);
    if (!m_chkFrom->isChecked() && first.isValid())
        m_dtpFrom->setDate(first);
    if (!m_chkTo->isChecked() && last.isValid())
        m_dtpTo->setDate(last);
    m_tblResults->setColumnHidden(ResultsModel::File, sources.size() < 2);
    updateClasses();
    updateStatus();
}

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
    const qint64 since = m_lastReload ? m_clock->elapsedMs() - *m_lastReload : ReloadGap;
    m_reloadTimer.start(int(std::clamp<qint64>(ReloadGap - since, SettleMs, ReloadGap)));
}

void FrmResults::reload()
{
    if (!m_followFiles)
        return;
    m_lastReload = m_clock->elapsedMs();
    const int scroll = m_tblResults->verticalScrollBar()->value();
    open(m_model->files());
    m_tblResults->verticalScrollBar()->setValue(scroll);
}

QList<std::pair<qint64, QDateTime>> FrmResults::stamps(const QStringList &files)
{
    QList<std::pair<qint64, QDateTime>> list;
    for (const QString &f : files) {
        const QFileInfo info(f);
        list.append(info.exists() ? std::pair{info.size(), info.lastModified()} : std::pair{qint64(-1), QDateTime()});
    }
    return list;
}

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
        if (QFileInfo::exists(f))
            paths.append(f);
        const QString folder = QFileInfo(f).absolutePath();
        if (!paths.contains(folder) && QFileInfo(folder).isDir())
            paths.append(folder);
    }
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

void FrmResults::updateClasses()
{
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
    for (const QString &c : m_model->classes())
        insert(OneClass, c, c);
    if (m_model->hasRecordsWithoutClass() || kind == WithoutClass)
        insert(WithoutClass, ResultsTexts::NoClass);
    // The teacher's choice stays, even while its class has no records.
    int index = 0;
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

QString FrmResults::selectionText() const
{
    QStringList parts;
    const std::optional<QString> cls = m_filter->classFilter();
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
    if (m_filter->attempts() != ResultsFilter::Attempts::All)
        parts.append(m_cboAttempts->currentText().toLower());
    QString text = parts.join(QStringLiteral(", "));
    text[0] = text[0].toUpper();
    return text;
}

void FrmResults::updateStatus()
{
    const int invalid = m_model->invalidCount();
    // The summary counts the records shown: one pass over the rows, not two.
    const ResultsSummary summary = ResultsSummary::of(*m_filter);
    QStringList parts{ResultsTexts::Shown.arg(summary.records).arg(m_model->rowCount() - invalid)};
    if (invalid)
        parts.append(ResultsTexts::NotRecords.arg(invalid));
    const QStringList &files = m_model->files();
    if (files.size() == 1)
        parts.append(ResultsTexts::OneFile.arg(QDir::toNativeSeparators(files.front())));
    else if (files.size() > 1)
        parts.append(ResultsTexts::ManyFiles.arg(files.size()));
    parts.append(m_problems);
    m_lblStatus->setText(parts.join(QStringLiteral(" · ")));
    m_summary->setSummary(summary);
    m_questions->update(*m_filter);
    m_lblQuestions->setText(m_questions->attempts() ? ResultsTexts::AnswersCount.arg(m_questions->attempts())
                                                    : ResultsTexts::NoAnswers);
    m_tblQuestions->setVisible(m_questions->attempts() > 0);
}

QList<int> FrmResults::shownColumns() const
{
    QList<int> columns;
    for (int c = 0; c < ResultsModel::ColumnCount; ++c)
        if (!m_tblResults->isColumnHidden(c))
            columns.append(c);
    return columns;
}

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

QString FrmResults::askSavePath(const QString &action, const QString &suggested, const QString &filter,
                               const QString &suffix)
{
    QString path = m_dialogs->saveFile(this, QString(action).remove(u'…'),
                                       QDir::home().filePath(suggested + u'.' + suffix), filter);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return writable(path) ? path : QString();
}

void FrmResults::ActOpen_Triggered()
{
    const QString folder = m_model->files().isEmpty() ? QDir::currentPath()
                                                      : QFileInfo(m_model->files().front()).absolutePath();
    const QStringList chosen = m_dialogs->openFiles(this, folder);
    if (!chosen.isEmpty())
        open(chosen, true);
}

void FrmResults::ActReload_Triggered()
{
    reload();
}

void FrmResults::ActExport_Triggered()
{
    // On the questions tab, the questions are what is shown and exported.
    const bool questions = m_tabs->currentIndex() == 1;
    QString suggested = questions ? ResultsTexts::QuestionsSuggestedName : ResultsTexts::SuggestedName;
    if (const std::optional<QString> cls = m_filter->classFilter(); cls && !cls->isEmpty())
        suggested += u' ' + *cls;
    const QString path = askSavePath(ResultsTexts::ExportCsv, suggested, ResultsTexts::CsvFilter,
                                     QStringLiteral("csv"));
    if (path.isEmpty())
        return;

    QList<CsvWriter::Column> columns;
    const QAbstractItemModel &rows = questions ? static_cast<const QAbstractItemModel &>(*m_questions) : *m_filter;
    if (questions) {
        for (int c = 0; c < QuestionsModel::ColumnCount; ++c)
            columns.append({c == QuestionsModel::Right ? ResultsTexts::ColumnRightPercent
                                                       : m_questions->headerData(c, Qt::Horizontal).toString(),
                            c, QuestionsModel::RawRole});
    } else {
        for (const int c : shownColumns())
            columns.append({ResultsModel::columnTitle(c), c, ResultsModel::RawRole});
    }
    const QByteArray bytes = CsvWriter(columns).write(rows);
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
    printer.setOutputFormat(QPrinter::PdfFormat);
    preparePrinter(printer);
    printer.setOutputFileName(path);
    printShown(printer);
}
