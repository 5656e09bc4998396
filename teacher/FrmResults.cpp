#include "FrmResults.h"

#include "CsvWriter.h"
#include "ResultsDialogs.h"
#include "ResultsFilter.h"
#include "ResultsLog.h"
#include "ResultsModel.h"
#include "ResultsReport.h"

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
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The window's fixed texts.
namespace Text {
QString allClasses() { return QStringLiteral("Все классы"); }
QString noClass() { return QStringLiteral("Без класса"); }
QString classLabel() { return QStringLiteral("Класс:"); }
QString from() { return QStringLiteral("с"); }
QString to() { return QStringLiteral("по"); }
QString search() { return QStringLiteral("Поиск по фамилии"); }
QString reset() { return QStringLiteral("Сбросить"); }
QString open() { return QStringLiteral("Открыть…"); }
QString reload() { return QStringLiteral("Обновить"); }
QString exportCsv() { return QStringLiteral("Экспорт в CSV…"); }
QString print() { return QStringLiteral("Печать…"); }
QString pdf() { return QStringLiteral("Сохранить в PDF…"); }
QString quit() { return QStringLiteral("Выход"); }
QString fileMenu() { return QStringLiteral("&Файл"); }
QString csvFilter() { return QStringLiteral("Таблица CSV (*.csv)"); }
QString pdfFilter() { return QStringLiteral("Документ PDF (*.pdf)"); }
QString suggestedName() { return QStringLiteral("Результаты"); }
QString classSelection() { return QStringLiteral("класс %1"); }
QString dateFrom() { return QStringLiteral("с %1"); }
QString dateTo() { return QStringLiteral("по %1"); }
QString allDates() { return QStringLiteral("все даты"); }
QString searchSelection() { return QStringLiteral("фамилия содержит «%1»"); }
QString shown() { return QStringLiteral("Показано записей: %1 из %2"); }
QString notRecords() { return QStringLiteral("строк, не похожих на запись: %1"); }
QString oneFile() { return QStringLiteral("файл: %1"); }
QString manyFiles() { return QStringLiteral("файлов: %1"); }
QString isResultsFile()
{
    return QStringLiteral("«%1» — файл результатов. Программа его не изменяет; выберите для "
                          "сохранения другое имя.");
}
QString saveFailed() { return QStringLiteral("Не удалось сохранить файл «%1»: %2."); }
QString notWritable() { return QStringLiteral("файл не открывается на запись"); }
QString printFailed() { return QStringLiteral("Не удалось напечатать таблицу: принтер не принял задание."); }
} // namespace Text

const QString &dateFormat()
{
    static const QString format = QStringLiteral("dd.MM.yyyy");
    return format;
}

// Kinds of entries in the class list, kept as the entries' data.
enum ClassEntry { AllClasses, OneClass, WithoutClass };
constexpr int EntryKindRole = Qt::UserRole + 1;

} // namespace

FrmResults::FrmResults(std::unique_ptr<ResultsDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<ResultsDialogs>())
    , m_model(new ResultsModel(this))
    , m_filter(new ResultsFilter(m_model, this))
    , m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("FrmResults"));
    setWindowTitle(ResultsReport::title());
    setWindowIcon(QIcon(QStringLiteral(":/assets/itogi.svg")));
    buildWindow();

    // Pupils finish while the teacher watches: any change to a file, or to the
    // folder that holds it (a file replaced or made anew), reloads, once the
    // writing has settled.
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(250);
    connect(&m_reloadTimer, &QTimer::timeout, this, &FrmResults::reload);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, &m_reloadTimer, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, &m_reloadTimer,
            qOverload<>(&QTimer::start));
    // A shared folder on NFS or Samba tells nothing of what other computers
    // write: there the files' size and time are looked at every two seconds.
    m_pollTimer.setInterval(2000);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_reloadTimer.isActive() && stamps(m_model->files()) != m_stamps)
            m_reloadTimer.start();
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
    QAction *open = action("ActOpen", Text::open(), QKeySequence::Open, &FrmResults::ActOpen_Triggered);
    QAction *reload = action("ActReload", Text::reload(), QKeySequence::Refresh, &FrmResults::ActReload_Triggered);
    QAction *exportCsv = action("ActExport", Text::exportCsv(), QKeySequence(), &FrmResults::ActExport_Triggered);
    QAction *print = action("ActPrint", Text::print(), QKeySequence::Print, &FrmResults::ActPrint_Triggered);
    QAction *pdf = action("ActPdf", Text::pdf(), QKeySequence(), &FrmResults::ActPdf_Triggered);
    auto *quit = new QAction(Text::quit(), this);
    quit->setObjectName(QStringLiteral("ActQuit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *file = menuBar()->addMenu(Text::fileMenu());
    file->addActions({open, reload});
    file->addSeparator();
    file->addActions({exportCsv, print, pdf});
    file->addSeparator();
    file->addAction(quit);
    QToolBar *tools = addToolBar(Text::fileMenu().remove(u'&'));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({open, reload, exportCsv, print, pdf});

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *filters = new QHBoxLayout;
    layout->addLayout(filters);

    auto *classLabel = new QLabel(Text::classLabel(), central);
    m_class = new QComboBox(central);
    m_class->setObjectName(QStringLiteral("CboClass"));
    m_class->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    classLabel->setBuddy(m_class);
    m_fromOn = new QCheckBox(Text::from(), central);
    m_fromOn->setObjectName(QStringLiteral("ChkFrom"));
    m_from = new QDateEdit(central);
    m_from->setObjectName(QStringLiteral("DtpFrom"));
    m_toOn = new QCheckBox(Text::to(), central);
    m_toOn->setObjectName(QStringLiteral("ChkTo"));
    m_to = new QDateEdit(central);
    m_to->setObjectName(QStringLiteral("DtpTo"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat());
        edit->setDate(QDate::currentDate());
        edit->setEnabled(false);
    }
    m_search = new QLineEdit(central);
    m_search->setObjectName(QStringLiteral("TxtSearch"));
    m_search->setPlaceholderText(Text::search());
    m_search->setClearButtonEnabled(true);
    auto *reset = new QPushButton(Text::reset(), central);
    reset->setObjectName(QStringLiteral("CmdReset"));

    filters->addWidget(classLabel);
    filters->addWidget(m_class);
    filters->addSpacing(12);
    filters->addWidget(m_fromOn);
    filters->addWidget(m_from);
    filters->addWidget(m_toOn);
    filters->addWidget(m_to);
    filters->addSpacing(12);
    filters->addWidget(m_search, 1);
    filters->addWidget(reset);

    m_table = new QTableView(central);
    m_table->setObjectName(QStringLiteral("TblResults"));
    m_table->setModel(m_filter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setVisible(false);
    // One fixed row height: the view need not measure 100,000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ResultsModel::Pupil, QHeaderView::Stretch);
    const int digitWidth = m_table->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000"));
    header->resizeSection(ResultsModel::Date, digitWidth);
    header->resizeSection(ResultsModel::Time, digitWidth);
    header->resizeSection(ResultsModel::File, digitWidth * 2);
    // Oldest first, as the records were written; any column sorts on a click.
    header->setSortIndicator(ResultsModel::Date, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    statusBar()->addWidget(m_status, 1);
    setCentralWidget(central);
    resize(900, 600);

    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        const int kind = m_class->currentData(EntryKindRole).toInt();
        m_filter->setClassFilter(kind == AllClasses ? std::nullopt
                                 : std::optional<QString>(kind == WithoutClass ? QString()
                                                                               : m_class->currentData().toString()));
        updateStatus();
    });
    connect(m_fromOn, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_toOn, &QCheckBox::toggled, this, &FrmResults::applyDates);
    connect(m_from, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_to, &QDateEdit::dateChanged, this, &FrmResults::applyDates);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setNameFilter(text);
        updateStatus();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_class->setCurrentIndex(0);
        m_fromOn->setChecked(false);
        m_toOn->setChecked(false);
        m_search->clear();
    });
    updateClasses();
    // A teacher's first choice is usually the class.
    m_class->setFocus();
}

void FrmResults::applyDates()
{
    m_from->setEnabled(m_fromOn->isChecked());
    m_to->setEnabled(m_toOn->isChecked());
    m_filter->setDateRange(m_fromOn->isChecked() ? m_from->date() : QDate(),
                           m_toOn->isChecked() ? m_to->date() : QDate());
    updateStatus();
}

void FrmResults::open(const QStringList &files, bool warn)
{
    QStringList absolute;
    for (const QString &f : files)
        absolute.append(QDir::cleanPath(QFileInfo(f).absoluteFilePath()));
    absolute.removeDuplicates();
    m_problems.clear();
    // Taken before reading: a record written meanwhile shows at the next look.
    m_stamps = stamps(absolute);
    QList<ResultsModel::Row> rows = ResultsModel::read(absolute, &m_problems);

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
    m_model->setRows(absolute, std::move(rows));
    if (!m_fromOn->isChecked() && first.isValid())
        m_from->setDate(first);
    if (!m_toOn->isChecked() && last.isValid())
        m_to->setDate(last);
    m_table->setColumnHidden(ResultsModel::File, absolute.size() < 2);
    updateClasses();
    updateStatus();
    watch();
    if (warn && !m_problems.isEmpty())
        m_dialogs->warn(this, m_problems.join(u'\n'));
}

QStringList FrmResults::files() const
{
    return m_model->files();
}

QStringList FrmResults::startFiles(const QStringList &named)
{
    return named.isEmpty() ? QStringList{QDir::current().absoluteFilePath(ResultsLog::fileName())} : named;
}

void FrmResults::reload()
{
    const int scroll = m_table->verticalScrollBar()->value();
    open(m_model->files());
    m_table->verticalScrollBar()->setValue(scroll);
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
    for (const QString &f : m_model->files()) {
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
    const int kind = m_class->count() ? m_class->currentData(EntryKindRole).toInt() : AllClasses;
    const QString current = m_class->currentData().toString();
    const QSignalBlocker block(m_class);
    m_class->clear();
    m_class->addItem(Text::allClasses());
    m_class->setItemData(0, AllClasses, EntryKindRole);
    for (const QString &c : m_model->classes()) {
        m_class->addItem(c, c);
        m_class->setItemData(m_class->count() - 1, OneClass, EntryKindRole);
    }
    if (m_model->hasRecordsWithoutClass() || kind == WithoutClass) {
        m_class->addItem(Text::noClass());
        m_class->setItemData(m_class->count() - 1, WithoutClass, EntryKindRole);
    }
    // The teacher's choice stays, even while its class has no records.
    int index = 0;
    if (kind == OneClass) {
        index = m_class->findData(current);
        if (index < 0) {
            m_class->insertItem(1, current, current);
            m_class->setItemData(1, OneClass, EntryKindRole);
            index = 1;
        }
    } else if (kind == WithoutClass) {
        index = m_class->count() - 1;
    }
    m_class->setCurrentIndex(index);
}

QString FrmResults::selectionText() const
{
    QStringList parts;
    const std::optional<QString> cls = m_filter->classFilter();
    parts.append(!cls ? Text::allClasses() : cls->isEmpty() ? Text::noClass() : Text::classSelection().arg(*cls));
    const QDate from = m_filter->dateFrom();
    const QDate to = m_filter->dateTo();
    if (!from.isValid() && !to.isValid())
        parts.append(Text::allDates());
    if (from.isValid())
        parts.append(Text::dateFrom().arg(from.toString(dateFormat())));
    if (to.isValid())
        parts.append(Text::dateTo().arg(to.toString(dateFormat())));
    if (!m_search->text().trimmed().isEmpty())
        parts.append(Text::searchSelection().arg(m_search->text().trimmed()));
    QString text = parts.join(QStringLiteral(", "));
    text[0] = text[0].toUpper();
    return text;
}

void FrmResults::updateStatus()
{
    const int invalid = m_model->invalidCount();
    QStringList parts{Text::shown().arg(m_filter->recordCount()).arg(m_model->rowCount() - invalid)};
    if (invalid)
        parts.append(Text::notRecords().arg(invalid));
    const QStringList &files = m_model->files();
    if (files.size() == 1)
        parts.append(Text::oneFile().arg(QDir::toNativeSeparators(files.front())));
    else if (files.size() > 1)
        parts.append(Text::manyFiles().arg(files.size()));
    parts.append(m_problems);
    m_status->setText(parts.join(QStringLiteral(" · ")));
}

QList<int> FrmResults::shownColumns() const
{
    QList<int> columns;
    for (int c = 0; c < ResultsModel::ColumnCount; ++c)
        if (!m_table->isColumnHidden(c))
            columns.append(c);
    return columns;
}

bool FrmResults::writable(const QString &path)
{
    const QFileInfo target(path);
    bool results = target.fileName() == ResultsLog::fileName();
    for (const QString &f : m_model->files()) {
        const QFileInfo file(f);
        results = results || file.absoluteFilePath() == target.absoluteFilePath()
                || (file.exists() && target.exists() && file.canonicalFilePath() == target.canonicalFilePath());
    }
    if (results)
        m_dialogs->warn(this, Text::isResultsFile().arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    return !results;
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
    QString suggested = Text::suggestedName();
    if (const std::optional<QString> cls = m_filter->classFilter(); cls && !cls->isEmpty())
        suggested += u' ' + *cls;
    QString path = m_dialogs->saveFile(this, Text::exportCsv().remove(u'…'),
                                       QDir::home().filePath(suggested + QStringLiteral(".csv")),
                                       Text::csvFilter());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (!writable(path))
        return;

    QList<CsvWriter::Column> columns;
    for (const int c : shownColumns())
        columns.append({ResultsModel::columnTitle(c), c, ResultsModel::RawRole});
    const QByteArray bytes = CsvWriter(columns).write(*m_filter);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        m_dialogs->warn(this, Text::saveFailed().arg(QDir::toNativeSeparators(path), file.errorString()));
}

namespace {

void preparePrinter(QPrinter &printer)
{
    printer.setDocName(ResultsReport::title());
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace

void FrmResults::ActPrint_Triggered()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    if (!m_dialogs->choosePrinter(this, &printer))
        return;
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (pdf && !writable(printer.outputFileName()))
        return;
    if (!ResultsReport::print(*m_filter, shownColumns(), selectionText(), &printer))
        m_dialogs->warn(this, pdf ? Text::saveFailed().arg(QDir::toNativeSeparators(printer.outputFileName()),
                                                           Text::notWritable())
                                  : Text::printFailed());
}

void FrmResults::ActPdf_Triggered()
{
    QString path = m_dialogs->saveFile(this, Text::pdf().remove(u'…'),
                                       QDir::home().filePath(Text::suggestedName() + QStringLiteral(".pdf")),
                                       Text::pdfFilter());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!writable(path))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preparePrinter(printer);
    printer.setOutputFileName(path);
    if (!ResultsReport::print(*m_filter, shownColumns(), selectionText(), &printer))
        m_dialogs->warn(this, Text::saveFailed().arg(QDir::toNativeSeparators(path), Text::notWritable()));
}
