#include "FrmMain.h"

#include "CommandButton.h"
#include "Countdown.h"
#include "Design.h"
#include "FittedLabel.h"
#include "Fonts.h"
#include "Frames.h"
#include "FrmItogi.h"
#include "NameValidator.h"
#include "OptionButton.h"
#include "QuestionBank.h"
#include "QuestionPage.h"
#include "ReadyDrawn.h"
#include "ScreenPlacement.h"
#include "SvgPicture.h"
#include "Texts.h"
#include "TimeAnnouncer.h"
#include "Twips.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

const QColor Blue(0, 0, 192);
const QColor DarkBlue(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// One label of the title or result page, as designed.
struct LabelDesign {
    const char *name;
    Twips::Rect place;
    QString text = {};
    qreal points = Design::LargePoints;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft; // horizontal; labels put their text at the top
    QColor color = {};                       // invalid: the system's button text colour
    bool border = false;
    bool wraps = false;  // broken into lines by QLabel
    bool fitted = false; // broken into lines by FittedLabel
    QLabel **target = nullptr; // where the window keeps the label, if it writes it
};

void makeLabel(QWidget *parent, const LabelDesign &d)
{
    QLabel *label = d.fitted ? new FittedLabel(d.text, parent) : new QLabel(d.text, parent);
    label->setObjectName(QString::fromLatin1(d.name));
    label->setGeometry(d.place.toPixels());
    label->setFont(Fonts::sans(d.points, d.bold));
    label->setAlignment(d.alignment | Qt::AlignTop);
    label->setWordWrap(d.wraps);
    label->setTextFormat(Qt::PlainText);
    if (d.border)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    if (d.color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, d.color);
        label->setPalette(p);
    }
    if (d.target)
        *d.target = label;
}

// One push button, as designed, with the event it raises.
struct ButtonDesign {
    const char *name;
    const QString &caption;
    int x, y; // twips; every button has the design's button size
    QPushButton **target;
    void (FrmMain::*clicked)();
};

void makeButton(FrmMain *window, QWidget *parent, const ButtonDesign &d)
{
    auto *button = new CommandButton(d.caption, parent);
    button->setObjectName(QString::fromLatin1(d.name));
    button->setGeometry(Design::button(d.x, d.y).toPixels());
    button->setFont(Fonts::sans(Design::TextPoints));
    QObject::connect(button, &QPushButton::clicked, window, d.clicked);
    *d.target = button;
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, Twips::Rect place)
{
    auto *frame = new QGroupBox(caption, parent);
    Frames::useClassicLook(frame);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(place.toPixels());
    frame->setFont(Fonts::sans(Design::TextPoints, true));
    return frame;
}

// To a screen reader the main window is a window (a frame), not a filler.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("FrmMain") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

FrmMain::FrmMain(const Clock *clock, QWidget *parent, ResultsStore *store)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                      | Qt::MSWindowsFixedSizeDialogHint),
      m_run(*this, clock ? *clock : m_systemClock, store ? *store : m_fileStore)
{
    static const bool installed = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(Texts::MainCaption);
    setWindowIcon(ReadyDrawn::icon(QStringLiteral("infotest")));
    setFont(Fonts::dialog());
    setGeometry(Design::MainWindow.toPixels());
    setFixedSize(size());

    buildTitlePage();
    buildNavigation();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &FrmMain::Timer1_Timer);
    m_announcer = new TimeAnnouncer(this, [this] { m_run.tellTimeLeft(); });

    m_cmdBegin->setFocus();

#ifndef QT_NO_SESSIONMANAGER
    // A logout or a shutdown: the running test's journal stays, as after a
    // crash, so the next start offers to continue it.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { m_run.sessionEnding(); }, Qt::DirectConnection);
#endif
}

FrmMain::~FrmMain() = default;

void FrmMain::setMinutes(int minutes)
{
    m_run.setMinutes(minutes);
    m_label3->setText(Texts::Rules.arg(Countdown::minutesText(m_run.minutes(), Countdown::Case::Accusative)));
}

// While the record or a file action is on its way the window stays; it
// closes once that has arrived.
void FrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_run.mayClose()) {
        event->ignore();
        return;
    }
    m_run.windowClosing();
    QWidget::closeEvent(event);
}

void FrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ScreenPlacement::place(this, Design::MainWindow.toPixels().topLeft());
    // Show the focus ring at once, not only after the first Tab: a pupil who
    // starts with the keyboard sees where it is. (Showing the window resets
    // the flag, so it is set here.)
    setAttribute(Qt::WA_KeyboardFocusChange);
}

FrmMain::Pages &FrmMain::pages()
{
    if (m_pages)
        return *m_pages;
    auto built = std::make_unique<Pages>();
    for (int page = 0; page < QuestionBank::Count; ++page) {
        built->questions[page] = new QuestionPage(page, this);
        built->questions[page]->hide();
        connect(built->questions[page], &QuestionPage::selectionChanged, this,
                [this](int onPage, int option) { m_run.selectionChanged(onPage, option); });
    }
    buildResultPage(*built);
    // Below the navigation bar and the time label in the stacking order, as
    // when they were built before them.
    for (QWidget *page : std::as_const(built->questions))
        page->stackUnder(m_cmdBack);
    built->result->stackUnder(m_cmdBack);
    setTabOrders(*built);
    m_pages = std::move(built);
    return *m_pages;
}

void FrmMain::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Queued behind this repaint and its flush to the screen.
    if (!m_pages && !m_pagesScheduled) {
        m_pagesScheduled = true;
        QTimer::singleShot(0, this, &FrmMain::ensurePagesBuilt);
    }
    // What earlier runs left (a test cut short by a crash), once the title
    // page is on the screen.
    if (!m_journalsScheduled) {
        m_journalsScheduled = true;
        QTimer::singleShot(0, this, [this] { m_run.resumeInterrupted(); });
    }
}

void FrmMain::buildTitlePage()
{
    // The frame has no caption and each of its controls its own font, so it
    // keeps the frames' font, one the page is drawn in anyway: no other face
    // is loaded before the first paint.
    m_fraTitul = makeFrame(this, "FraTitul", QString(), Design::TitlePage);

    m_image1 = new SvgPicture(QStringLiteral(":/assets/image1.svg"), m_fraTitul);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(Twips::rect(600, 480, 4800, 4575));
    m_image1->setAccessibleName(Texts::PortraitName);
    m_image1->setAccessibleDescription(Texts::PortraitDescription);
    connect(m_image1, &SvgPicture::doubleClicked, this, &FrmMain::Image1_DblClick);

    const LabelDesign labels[] = {
        {.name = "Label1", .place = {5760, 960, 3375, 375}, .text = Texts::Subject, .bold = true, .color = Blue},
        {.name = "Label2", .place = {5760, 2160, 3735, 1575},
         .text = Texts::Topics.arg(QuestionBank::topicTitle(Topic::Algorithm),
                                   QuestionBank::topicTitle(Topic::Flowchart)),
         .bold = true, .color = Green, .fitted = true},
        {.name = "Label3", .place = {1440, 5400, 7695, 855},
         .text = Texts::Rules.arg(Countdown::minutesText(m_run.minutes(), Countdown::Case::Accusative)),
         .points = Design::TextPoints, .bold = true, .alignment = Qt::AlignHCenter, .wraps = true,
         .target = &m_label3},
        {.name = "LblTitleNote", .place = {480, 7440, 9135, 375}, .points = Design::TextPoints,
         .alignment = Qt::AlignHCenter, .target = &m_lblTitleNote},
    };
    for (const LabelDesign &d : labels)
        makeLabel(m_fraTitul, d);
    m_lblTitleNote->hide();

    const ButtonDesign buttons[] = {
        {.name = "CmdBegin", .caption = Texts::Begin, .x = 1680, .y = 6960, .target = &m_cmdBegin,
         .clicked = &FrmMain::CmdBegin_Click},
        {.name = "CmdResult", .caption = Texts::Results, .x = 4200, .y = 6960, .target = &m_cmdResult,
         .clicked = &FrmMain::CmdResult_Click},
        {.name = "CmdClose", .caption = Texts::Leave, .x = 6720, .y = 6960, .target = &m_cmdClose,
         .clicked = &FrmMain::CmdClose_Click},
    };
    for (const ButtonDesign &d : buttons)
        makeButton(this, m_fraTitul, d);
}

void FrmMain::buildResultPage(Pages &built)
{
    built.result = makeFrame(this, "FraVopros_15", Texts::ResultCaption, Design::Page);
    built.result->hide();

    const auto Centre = Qt::AlignHCenter;
    const LabelDesign labels[] = {
        // A long name wraps, and is elided only where two lines do not hold it.
        {.name = "LblName", .place = {600, 360, 8655, 495}, .bold = true, .alignment = Centre,
         .color = DarkBlue, .fitted = true, .target = &built.lblName},
        {.name = "Label16_0", .place = {480, 1080, 4335, 495}, .text = Texts::TopicHeader,
         .bold = true, .alignment = Centre, .border = true},
        {.name = "Label16_1", .place = {4800, 1080, 2295, 495}, .text = Texts::PointsHeader,
         .bold = true, .alignment = Centre, .border = true},
        {.name = "Label16_2", .place = {7080, 1080, 2295, 495}, .text = Texts::GradeHeader,
         .bold = true, .alignment = Centre, .border = true},
        {.name = "Label16_3", .place = {480, 1560, 4335, 495},
         .text = QuestionBank::topicRowTitle(Topic::Algorithm), .border = true},
        {.name = "LblBall1", .place = {4800, 1560, 2295, 495}, .alignment = Centre, .border = true,
         .target = &built.lblBall1},
        {.name = "LblOcenka1", .place = {7080, 1560, 2295, 495}, .alignment = Centre, .border = true,
         .target = &built.lblOcenka1},
        {.name = "Label16_4", .place = {480, 2040, 4335, 495},
         .text = QuestionBank::topicRowTitle(Topic::Flowchart), .border = true},
        {.name = "LblBall2", .place = {4800, 2040, 2295, 495}, .alignment = Centre, .border = true,
         .target = &built.lblBall2},
        {.name = "LblOcenka2", .place = {7080, 2040, 2295, 495}, .alignment = Centre, .border = true,
         .target = &built.lblOcenka2},
        {.name = "LblComment", .place = {480, 3120, 8895, 975}, .bold = true, .alignment = Centre,
         .color = Green, .wraps = true, .target = &built.lblComment},
        {.name = "Label15", .place = {2880, 4920, 4455, 375}, .text = Texts::TellTheTeacher,
         .bold = true, .alignment = Centre, .color = Red},
        // The page's line for what the record waits for or where it went,
        // between the request to tell the teacher and "Выйти".
        {.name = "LblNote", .place = {480, 5460, 8895, 615}, .points = Design::TextPoints, .alignment = Centre,
         .wraps = true, .target = &built.lblNote},
    };
    for (const LabelDesign &d : labels)
        makeLabel(built.result, d);
    built.lblNote->hide();

    makeButton(this, built.result,
               {.name = "CmdClose1", .caption = Texts::Leave, .x = 4200, .y = 6240, .target = &built.cmdClose1,
                .clicked = &FrmMain::CmdClose1_Click});
}

void FrmMain::buildNavigation()
{
    const ButtonDesign buttons[] = {
        {.name = "CmdBack", .caption = Texts::Back, .x = 1800, .y = 7560, .target = &m_cmdBack,
         .clicked = &FrmMain::CmdBack_Click},
        {.name = "CmdNext", .caption = Texts::Next, .x = 4320, .y = 7560, .target = &m_cmdNext,
         .clicked = &FrmMain::CmdNext_Click},
        {.name = "CmdEndTest", .caption = Texts::EndTest, .x = 6840, .y = 7560, .target = &m_cmdEndTest,
         .clicked = &FrmMain::CmdEndTest_Click},
    };
    for (const ButtonDesign &d : buttons)
        makeButton(this, this, d);
    m_cmdBack->setEnabled(false);
    setNavigationVisible(false);

    m_lblTime = new QLabel(this);
    m_lblTime->setObjectName(QStringLiteral("LblTime"));
    m_lblTime->setGeometry(Twips::rect(8760, 8040, 1575, 255));
    m_lblTime->setFont(Fonts::dialog());
    m_lblTime->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblTime->setAccessibleDescription(TimeAnnouncer::TimeKeyHint);
    m_lblTime->setAutoFillBackground(true);
    QPalette p = m_lblTime->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    m_lblTime->setPalette(p);
    m_lblTime->hide();
}

void FrmMain::setTabOrders(const Pages &built)
{
    // Title page first, then each question page's options, then the
    // navigation bar (Next, End test, Back), then the result page.
    QList<QWidget *> chain = {m_cmdBegin, m_cmdResult, m_cmdClose};
    for (QuestionPage *page : built.questions)
        for (OptionButton *option : page->focusOrder())
            chain.append(option);
    chain << m_cmdNext << m_cmdEndTest << m_cmdBack << built.cmdClose1;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Events: each goes to its owner.

void FrmMain::CmdBegin_Click() { m_run.begin(); }
void FrmMain::CmdNext_Click() { m_run.next(); }
void FrmMain::CmdBack_Click() { m_run.back(); }
void FrmMain::CmdEndTest_Click() { m_run.endTest(); }
void FrmMain::CmdClose_Click() { m_run.leave(); }
void FrmMain::CmdClose1_Click() { m_run.leave(); }
void FrmMain::Timer1_Timer() { m_run.tick(); }

void FrmMain::CmdResult_Click() { m_run.showResults(); }
void FrmMain::Image1_DblClick() { m_run.clearResults(); }

// What the test run asks of the window.

void FrmMain::setTitleVisible(bool visible) { m_fraTitul->setVisible(visible); }

void FrmMain::setPageVisible(int page, bool visible)
{
    Pages &built = pages();
    if (page == TestRun::ResultPage)
        built.result->setVisible(visible);
    else
        built.questions.at(page)->setVisible(visible);
}

void FrmMain::setNavigationVisible(bool visible)
{
    m_cmdBack->setVisible(visible);
    m_cmdNext->setVisible(visible);
    m_cmdEndTest->setVisible(visible);
    // After the finish no button holds the focus, so one key press too many
    // does not end the program before the teacher has seen the result; the
    // window keeps it, and Tab or the mouse still reach "Выйти".
    if (!visible && m_pages && m_pages->result->isVisible())
        setFocus(Qt::OtherFocusReason);
}

void FrmMain::setBackEnabled(bool enabled) { m_cmdBack->setEnabled(enabled); }
void FrmMain::setTimeVisible(bool visible) { m_lblTime->setVisible(visible); }
void FrmMain::setTimeCaption(const QString &caption) { m_lblTime->setText(caption); }

void FrmMain::setResultTexts(const ResultTexts &texts)
{
    Pages &built = pages();
    built.lblName->setText(texts.name);
    built.lblBall1->setText(texts.points1);
    built.lblBall2->setText(texts.points2);
    built.lblOcenka1->setText(texts.grade1);
    built.lblOcenka2->setText(texts.grade2);
    built.lblComment->setText(texts.comment);
}

void FrmMain::setTimerInterval(int milliseconds)
{
    if (milliseconds <= 0) {
        m_timer1->stop();
        return;
    }
    m_timer1->start(milliseconds);
}

int FrmMain::selectedOption(int page) { return pages().questions.at(page)->selectedOption(); }

void FrmMain::setSelectedOption(int page, int option)
{
    ensurePagesBuilt();
    pages().questions.at(page)->setSelectedOption(option);
}

QString FrmMain::askText(const QString &prompt, const QString &title)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Registration"));
    dialog.setWindowTitle(title);
    // The prompt's lines are separated by a carriage return; a label breaks on \n.
    dialog.setLabelText(QString(prompt).replace(QChar(13), QChar(10)));
    dialog.setTextValue(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    if (auto *field = dialog.findChild<QLineEdit *>())
        field->setValidator(new NameValidator(field));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

bool FrmMain::askYesNo(const QString &message, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("EndTestQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    m_question = &box;
    const int answer = box.exec();
    m_question = nullptr;
    return answer == QMessageBox::Yes;
}

void FrmMain::dismissQuestion()
{
    if (m_question)
        m_question->done(QMessageBox::No);
}

void FrmMain::showWarning(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, Texts::MainCaption, message, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("Warning"));
    box.exec();
}

// Open: the results are read anew each time, and the viewer lives while it is shown.
void FrmMain::showResultsText(const QString &text)
{
    FrmItogi viewer(text, this);
    viewer.exec();
}

void FrmMain::setRecording(bool recording)
{
    Pages &built = pages();
    built.cmdClose1->setEnabled(!recording);
    if (recording)
        built.result->setCursor(Qt::BusyCursor);
    else
        built.result->unsetCursor();
}

// A line that says what the page waits for; hidden while there is none.
void FrmMain::setResultNote(const QString &text)
{
    QLabel *note = pages().lblNote;
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

void FrmMain::setTitleNote(const QString &text)
{
    m_lblTitleNote->setText(text);
    m_lblTitleNote->setVisible(!text.isEmpty());
    if (text.isEmpty())
        m_fraTitul->unsetCursor();
    else
        m_fraTitul->setCursor(Qt::BusyCursor);
}

// The close box, like "Выйти", waits for a record or a file action on its
// way: the window then closes by itself once it has arrived.
void FrmMain::announce(const QString &text) { m_announcer->announce(text); }

void FrmMain::closeWindow() { close(); }
