#include "FrmMain.h"

#include "Fonts.h"
#include "Frames.h"
#include "FrmItogi.h"
#include "OptionButton.h"
#include "QuestionBank.h"
#include "QuestionPage.h"
#include "ReadyDrawn.h"
#include "SvgPicture.h"
#include "Twips.h"

#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

const QString WindowTitle = QStringLiteral("Тест по Информатике");

const QColor Blue(0, 0, 192);
const QColor DarkBlue(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// One label of the title or result page, as designed.
struct LabelDesign {
    const char *name;
    Twips::Rect place;
    QString text;
    qreal points;
    bool bold;
    Qt::Alignment alignment; // horizontal; labels put their text at the top
    QColor color;            // invalid: the system's button text colour
    bool border;
    bool wraps;
};

QLabel *makeLabel(QWidget *parent, const LabelDesign &d)
{
    auto *label = new QLabel(d.text, parent);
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
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        Twips::Rect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place.toPixels());
    button->setFont(Fonts::sans(9.75));
    // No button is a default (Enter) or cancel (Esc) button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, Twips::Rect place)
{
    auto *frame = new QGroupBox(caption, parent);
    Frames::useClassicLook(frame);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(place.toPixels());
    frame->setFont(Fonts::sans(9.75, true));
    return frame;
}

} // namespace

FrmMain::FrmMain(const Clock *clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                      | Qt::MSWindowsFixedSizeDialogHint),
      m_run(*this, clock ? *clock : m_systemClock, m_log)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(WindowTitle);
    setWindowIcon(ReadyDrawn::icon(QStringLiteral("infotest")));
    setFont(Fonts::dialog());
    setGeometry(Twips::rect(3795, 2760, 10350, 8325));
    setFixedSize(Twips::size(10350, 8325));

    buildTitlePage();
    buildNavigation();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &FrmMain::Timer1_Timer);

    m_cmdBegin->setFocus();
}

FrmMain::~FrmMain() = default;

void FrmMain::ensurePagesBuilt()
{
    if (m_pagesBuilt)
        return;
    m_pagesBuilt = true;
    for (int page = 0; page < QuestionBank::Count; ++page) {
        m_questionPages[page] = new QuestionPage(page, this);
        m_questionPages[page]->hide();
    }
    buildResultPage();
    // Below the navigation bar and the time label in the stacking order, as
    // when they were built before them.
    for (QWidget *page : std::as_const(m_questionPages))
        page->stackUnder(m_cmdBack);
    m_resultPage->stackUnder(m_cmdBack);
    setTabOrders();
}

void FrmMain::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Queued behind this repaint and its flush to the screen.
    if (!m_pagesBuilt && !m_pagesScheduled) {
        m_pagesScheduled = true;
        QTimer::singleShot(0, this, &FrmMain::ensurePagesBuilt);
    }
}

void FrmMain::buildTitlePage()
{
    m_fraTitul = makeFrame(this, "FraTitul", QString(), {120, 120, 10095, 7935});
    m_fraTitul->setFont(Fonts::dialog());

    m_image1 = new SvgPicture(QStringLiteral(":/assets/image1.svg"), m_fraTitul);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(Twips::rect(600, 480, 4800, 4575));
    connect(m_image1, &SvgPicture::doubleClicked, this, &FrmMain::Image1_DblClick);

    const LabelDesign labels[] = {
        {"Label1", {5760, 960, 3375, 375}, QStringLiteral("Предмет: Информатика"),
         12, true, Qt::AlignLeft, Blue, false, false},
        {"Label2", {5760, 2160, 3735, 1575},
         QStringLiteral("Тест по темам:         \"Алгоритм и его свойства\", \"Блок-схемы алгоритмов\""),
         12, true, Qt::AlignLeft, Green, false, true},
        {"Label3", {1440, 5400, 7695, 855},
         QStringLiteral("Вы должны ответить на 15 вопросов за 10 минут. Вам дается только одна "
                        "попытка. Результаты фиксируются в памяти компьютера. Будьте внимательны!"),
         9.75, true, Qt::AlignHCenter, QColor(), false, true},
    };
    for (const LabelDesign &d : labels)
        makeLabel(m_fraTitul, d);

    m_cmdBegin = makeButton(m_fraTitul, "CmdBegin", QStringLiteral("Начать тест"), {1680, 6960, 1815, 375});
    m_cmdResult = makeButton(m_fraTitul, "CmdResult", QStringLiteral("Результаты"), {4200, 6960, 1815, 375});
    m_cmdClose = makeButton(m_fraTitul, "CmdClose", QStringLiteral("Выйти"), {6720, 6960, 1815, 375});
    connect(m_cmdBegin, &QPushButton::clicked, this, &FrmMain::CmdBegin_Click);
    connect(m_cmdResult, &QPushButton::clicked, this, &FrmMain::CmdResult_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &FrmMain::CmdClose_Click);
}

void FrmMain::buildResultPage()
{
    m_resultPage = makeFrame(this, "FraVopros_15", QStringLiteral("Результат"), {120, 120, 10095, 7095});
    m_resultPage->hide();

    const auto C = Qt::AlignHCenter;
    const auto L = Qt::AlignLeft;
    const LabelDesign labels[] = {
        {"LblName", {600, 360, 8655, 495}, {}, 12, true, C, DarkBlue, false, false},
        {"Label16_0", {480, 1080, 4335, 495}, QStringLiteral("Тема"), 12, true, C, {}, true, false},
        {"Label16_1", {4800, 1080, 2295, 495}, QStringLiteral("Баллы"), 12, true, C, {}, true, false},
        {"Label16_2", {7080, 1080, 2295, 495}, QStringLiteral("Оценка"), 12, true, C, {}, true, false},
        {"Label16_3", {480, 1560, 4335, 495}, QuestionBank::topicRowTitle(Topic::Algorithm), 12, false, L, {}, true, false},
        {"LblBall1", {4800, 1560, 2295, 495}, {}, 12, false, C, {}, true, false},
        {"LblOcenka1", {7080, 1560, 2295, 495}, {}, 12, false, C, {}, true, false},
        {"Label16_4", {480, 2040, 4335, 495}, QuestionBank::topicRowTitle(Topic::Flowchart), 12, false, L, {}, true, false},
        {"LblBall2", {4800, 2040, 2295, 495}, {}, 12, false, C, {}, true, false},
        {"LblOcenka2", {7080, 2040, 2295, 495}, {}, 12, false, C, {}, true, false},
        {"LblComment", {480, 3120, 8895, 975}, {}, 12, true, C, Green, false, true},
        {"Label15", {2880, 4920, 4455, 375}, QStringLiteral("Сообщите результат учителю!"), 12, true, C, Red, false, false},
    };
    QLabel **written[] = {&m_lblName, nullptr, nullptr, nullptr, nullptr, &m_lblBall1, &m_lblOcenka1,
                          nullptr, &m_lblBall2, &m_lblOcenka2, &m_lblComment, nullptr};
    for (size_t i = 0; i < std::size(labels); ++i) {
        QLabel *label = makeLabel(m_resultPage, labels[i]);
        if (written[i])
            *written[i] = label;
    }

    m_cmdClose1 = makeButton(m_resultPage, "CmdClose1", QStringLiteral("Выйти"), {4200, 6240, 1815, 375});
    connect(m_cmdClose1, &QPushButton::clicked, this, &FrmMain::CmdClose1_Click);
}

void FrmMain::buildNavigation()
{
    m_cmdBack = makeButton(this, "CmdBack", QStringLiteral("Предыдущий"), {1800, 7560, 1815, 375});
    m_cmdNext = makeButton(this, "CmdNext", QStringLiteral("Следующий"), {4320, 7560, 1815, 375});
    m_cmdEndTest = makeButton(this, "CmdEndTest", QStringLiteral("Завершить тест"), {6840, 7560, 1815, 375});
    m_cmdBack->setEnabled(false);
    setNavigationVisible(false);
    connect(m_cmdBack, &QPushButton::clicked, this, &FrmMain::CmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmMain::CmdNext_Click);
    connect(m_cmdEndTest, &QPushButton::clicked, this, &FrmMain::CmdEndTest_Click);

    m_lblTime = new QLabel(this);
    m_lblTime->setObjectName(QStringLiteral("LblTime"));
    m_lblTime->setGeometry(Twips::rect(8760, 8040, 1575, 255));
    m_lblTime->setFont(Fonts::dialog());
    m_lblTime->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblTime->setAutoFillBackground(true);
    QPalette p = m_lblTime->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    m_lblTime->setPalette(p);
    m_lblTime->hide();
}

void FrmMain::setTabOrders()
{
    // Title page first, then each question page's options, then the
    // navigation bar (Next, End test, Back), then the result page.
    QList<QWidget *> chain = {m_cmdBegin, m_cmdResult, m_cmdClose};
    for (QuestionPage *page : m_questionPages)
        for (OptionButton *option : page->focusOrder())
            chain.append(option);
    chain << m_cmdNext << m_cmdEndTest << m_cmdBack << m_cmdClose1;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Events: each goes to its owner.

void FrmMain::CmdBegin_Click()
{
    ensurePagesBuilt();
    m_run.begin();
}
void FrmMain::CmdNext_Click() { m_run.next(); }
void FrmMain::CmdBack_Click() { m_run.back(); }
void FrmMain::CmdEndTest_Click() { m_run.endTest(); }
void FrmMain::CmdClose_Click() { m_run.leave(); }
void FrmMain::CmdClose1_Click() { m_run.leave(); }
void FrmMain::Timer1_Timer() { m_run.tick(); }

void FrmMain::CmdResult_Click()
{
    FrmItogi::showResults(this, m_log, [this](const QString &message) { showWarning(message); });
}

void FrmMain::Image1_DblClick()
{
    if (m_run.state() != RunState::Title)
        return;
    if (const ResultsLog::Outcome cleared = m_log.clear(); !cleared)
        showWarning(cleared.message);
}

// What the test run asks of the window.

void FrmMain::setTitleVisible(bool visible) { m_fraTitul->setVisible(visible); }

void FrmMain::setPageVisible(int page, bool visible)
{
    ensurePagesBuilt();
    if (page == TestRun::ResultPage)
        m_resultPage->setVisible(visible);
    else
        m_questionPages.at(page)->setVisible(visible);
}

void FrmMain::setNavigationVisible(bool visible)
{
    m_cmdBack->setVisible(visible);
    m_cmdNext->setVisible(visible);
    m_cmdEndTest->setVisible(visible);
}

void FrmMain::setBackEnabled(bool enabled) { m_cmdBack->setEnabled(enabled); }
void FrmMain::setTimeVisible(bool visible) { m_lblTime->setVisible(visible); }
void FrmMain::setTimeCaption(const QString &caption) { m_lblTime->setText(caption); }

void FrmMain::setResultTexts(const ResultTexts &texts)
{
    ensurePagesBuilt();
    m_lblName->setText(texts.name);
    m_lblBall1->setText(texts.ball1);
    m_lblBall2->setText(texts.ball2);
    m_lblOcenka1->setText(texts.ocenka1);
    m_lblOcenka2->setText(texts.ocenka2);
    m_lblComment->setText(texts.comment);
}

void FrmMain::setTimerInterval(int milliseconds)
{
    if (milliseconds <= 0) {
        m_timer1->stop();
        return;
    }
    m_timer1->start(milliseconds);
}

// Asked only while a test runs, and beginning one has built the pages.
int FrmMain::selectedOption(int page) const { return m_questionPages.at(page)->selectedOption(); }

QString FrmMain::askText(const QString &prompt, const QString &title)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Registration"));
    dialog.setWindowTitle(title);
    // The prompt's lines are separated by a carriage return; a label breaks on \n.
    dialog.setLabelText(QString(prompt).replace(QChar(13), QChar(10)));
    dialog.setTextValue(QString());
    dialog.setInputMode(QInputDialog::TextInput);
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
    QMessageBox box(QMessageBox::Warning, WindowTitle, message, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("Warning"));
    box.exec();
}

void FrmMain::closeWindow() { close(); }
