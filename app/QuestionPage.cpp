#include "QuestionPage.h"

#include "Design.h"
#include "FlowchartBlocks.h"
#include "Fonts.h"
#include "Frames.h"
#include "OptionButton.h"
#include "QuestionBank.h"
#include "SvgPicture.h"
#include "Texts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// The answer key lives in the control names: the correct option of page i is
// Opt(i), every wrong option is the next member of Opt1, counted over the
// pages in order and top to bottom within a page.
QString optionName(int page, int index)
{
    const Question &q = QuestionBank::question(page);
    if (q.options[index].correct)
        return QStringLiteral("Opt_%1").arg(page);
    int wrong = 0;
    for (int p = 0; p < page; ++p) {
        const auto &options = QuestionBank::question(p).options;
        wrong += int(std::count_if(options.begin(), options.end(),
                                   [](const AnswerOption &o) { return !o.correct; }));
    }
    for (int i = 0; i < index; ++i) {
        if (!q.options[i].correct)
            ++wrong;
    }
    return QStringLiteral("Opt1_%1").arg(wrong);
}

} // namespace

QuestionPage::QuestionPage(int page, QWidget *parent)
    : QGroupBox(QuestionBank::caption(page), parent)
    , m_page(page)
{
    const Question &q = question();
    setObjectName(QStringLiteral("FraVopros_%1").arg(page));
    Frames::useClassicLook(this);
    setFont(Fonts::sans(Design::TextPoints, true));
    setGeometry(Design::Page.toPixels());
    // A screen reader announces the group by its caption, then the question.
    setAccessibleDescription(q.text);

    auto *text = new QLabel(q.text, this);
    text->setObjectName(QStringLiteral("LblVopros_%1").arg(page));
    text->setFont(Fonts::sans(Design::TextPoints, true));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->setAutoFillBackground(true);
    text->setBackgroundRole(QPalette::Button);
    text->setGeometry(q.textPlace.toPixels());

    m_group = new QButtonGroup(this);
    m_group->setObjectName(QStringLiteral("OptGroup_%1").arg(page));
    m_group->setExclusive(true);
    // Created in the focus order: a new child joins the end of the window's
    // focus chain, so Tab reaches the options in this order without any
    // reordering (which Qt 6.4's setTabOrder gets wrong for some orders).
    for (int index : q.focusOrder) {
        const AnswerOption &a = q.options[index];
        auto *button = new OptionButton(a.caption, this);
        button->setObjectName(optionName(page, index));
        button->setGeometry(a.place.toPixels());
        if (!a.accessibleName.isEmpty())
            button->setAccessibleName(a.accessibleName);
        m_group->addButton(button, index);
        m_options[index] = button;
        m_focusOrder << button;
    }
    if (q.initialSelection >= 0)
        m_options[q.initialSelection]->setChecked(true);
    // Once a choice: the option that is left raises nothing.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_restoring)
            Q_EMIT selectionChanged(m_page, id);
    });
    OptionButton::setFocusOrder(m_focusOrder);

    // Created after the question text so that it lies above the label's
    // empty lower part where the two overlap (questions 14 and 15).
    if (q.illustration == Illustration::Picture) {
        auto *picture = new SvgPicture(q.picture, this);
        picture->setObjectName(q.pictureName);
        picture->setGeometry(q.picturePlace.toPixels());
        picture->setAccessibleName(Texts::PictureName);
        picture->setAccessibleDescription(q.pictureDescription);
    }
}

const Question &QuestionPage::question() const
{
    return QuestionBank::question(m_page);
}

int QuestionPage::selectedOption() const
{
    return m_group->checkedId();
}

void QuestionPage::setSelectedOption(int option)
{
    m_restoring = true;
    if (option >= 0 && option < int(m_options.size())) {
        m_options[size_t(option)]->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group keeps one option checked: none only with it off.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_restoring = false;
}

void QuestionPage::paintEvent(QPaintEvent *event)
{
    QGroupBox::paintEvent(event);
    if (question().illustration == Illustration::Blocks) {
        QPainter painter(this);
        FlowchartBlocks::paint(painter);
    }
}
