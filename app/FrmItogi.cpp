#include "FrmItogi.h"

#include "CommandButton.h"
#include "Design.h"
#include "Fonts.h"
#include "ReadyDrawn.h"
#include "ScreenPlacement.h"
#include "Texts.h"
#include "Twips.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace {

// The advance of each character, measured once: a table for the letters of
// nearly every record (Latin and Cyrillic), the rest as they come.
class Advances {
public:
    explicit Advances(const QFontMetrics &metrics) : m_metrics(metrics) { m_common.fill(-1); }

    int of(char16_t c)
    {
        if (c < m_common.size()) {
            int &advance = m_common[c];
            if (advance < 0)
                advance = m_metrics.horizontalAdvance(QChar(c));
            return advance;
        }
        auto known = m_other.constFind(c);
        if (known == m_other.cend())
            known = m_other.insert(c, m_metrics.horizontalAdvance(QChar(c)));
        return *known;
    }

private:
    const QFontMetrics &m_metrics;
    std::array<int, 0x500> m_common;
    QHash<char16_t, int> m_other;
};

// Each record is a date, a time, a name and the grades, separated by tabs.
// Stops just past the widest date, time and name line the fields up as
// columns. Where the box cannot hold the widest name beside the grades, the
// name column ends where the grades still fit; only longer names push their
// grades on.
// Widths are summed from the characters' advances, which leaves out kerning
// and so errs on the wide side; measuring every field of years of records as
// a whole would take a second. One pass over the text, character by
// character: years of records are millions of them.
QList<qreal> columnStops(const QString &text, const QFontMetrics &metrics, int width)
{
    Advances advances(metrics);
    std::array<int, 4> widest{};
    const std::span<const char16_t> all(QStringView(text).utf16(), size_t(text.size()));
    auto c = all.begin();
    int field = 0; // of the current line; past the fourth the line is done
    while (c != all.end()) {
        int measured = 0;
        for (; c != all.end() && !(*c <= u'\n' && (*c == u'\t' || *c == u'\n')); ++c)
            measured += advances.of(*c);
        widest[field] = qMax(widest[field], measured);
        if (c == all.end())
            break;
        if (*c++ == u'\n') {
            field = 0;
        } else if (++field == int(widest.size())) {
            c = std::find(c, all.end(), u'\n');
            field = 0;
            if (c != all.end())
                ++c;
        }
    }
    if (widest[1] == 0) // no tabs at all: nothing to line up
        return {};
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    QList<qreal> stops;
    int x = 0;
    for (int column = 0; column < 3; ++column) {
        x += widest[column] + gap;
        stops << x;
    }
    const qreal lastFits = width - widest[3];
    if (stops[2] > lastFits)
        stops[2] = qMax(stops[1] + gap, lastFits);
    return stops;
}

} // namespace

FrmItogi::FrmItogi(const QString &text, QWidget *parent)
    // A fixed dialog frame with a title and a close box only. Having a parent
    // keeps it out of the taskbar.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmItogi"));
    setWindowTitle(Texts::ViewerCaption);
    setWindowIcon(ReadyDrawn::icon(QStringLiteral("itogi")));
    // The client area, at its place on the screen: over the main window, a
    // little right of and below its centre.
    setGeometry(Design::Viewer.toPixels());
    setFixedSize(size());

    // Made for long plain text: years of results open at once.
    m_txtBox = new QPlainTextEdit(this);
    m_txtBox->setObjectName(QStringLiteral("TxtBox"));
    m_txtBox->setAccessibleName(Texts::ResultsTextName);
    m_txtBox->setGeometry(Twips::rect(120, 120, 7815, 4575));
    m_txtBox->setFont(Fonts::sans(Design::TextPoints));
    m_txtBox->setReadOnly(true);
    m_txtBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtBox->setFocusPolicy(Qt::StrongFocus);
    m_txtBox->setTabChangesFocus(true);
    m_txtBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption columns = m_txtBox->document()->defaultTextOption();
    // The width the lines get, beside the scroll bar that is always there; the
    // viewport itself is sized only once the box is shown.
    const int room = m_txtBox->contentsRect().width()
                     - m_txtBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_txtBox)
                     - 2 * int(m_txtBox->document()->documentMargin()) - m_txtBox->cursorWidth();
    columns.setTabArray(columnStops(text, m_txtBox->fontMetrics(), room));
    m_txtBox->document()->setDefaultTextOption(columns);
    // The text goes in when the viewer is shown: see showEvent().
    m_text = text;

    m_cmdExit = new CommandButton(Texts::Ok, this);
    m_cmdExit->setObjectName(QStringLiteral("CmdExit"));
    m_cmdExit->setGeometry(Design::button(3120, 5160).toPixels());
    m_cmdExit->setFont(Fonts::sans(Design::TextPoints));
    // Not the default button: Enter in the text closes nothing.
    connect(m_cmdExit, &QPushButton::clicked, this, &FrmItogi::CmdExit_Click);

    setTabOrder(m_txtBox, m_cmdExit);
    m_txtBox->setFocus();
}

void FrmItogi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ScreenPlacement::place(this, Design::Viewer.toPixels().topLeft());
    // The box lays every line out again whenever its width changes, and its
    // first show gives it its width. By now it has it (children are shown
    // before their window), so years of results are laid out only as far as
    // they are in sight; nothing is painted before the text is in. CR LF and
    // LF both end one line here.
    if (!m_text.isNull())
        m_txtBox->setPlainText(std::exchange(m_text, QString()));
}

void FrmItogi::CmdExit_Click()
{
    close();
}
