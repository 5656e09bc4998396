#include "FrmItogi.h"

#include "CommandButton.h"
#include "Fonts.h"
#include "ScreenPlacement.h"
#include "Twips.h"

#include <QHash>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>

#include <array>

namespace {

QString captionText() { return QStringLiteral("Результаты"); }
QString exitText() { return QStringLiteral("Ok"); }
QString iconPath() { return QStringLiteral(":/assets/itogi.svg"); }
QString textBoxName() { return QStringLiteral("Результаты тестов"); }

// Each record is a date, a time, a name and the grades, separated by tabs.
// Stops just past the widest date, time and name line the fields up as
// columns. Where the box cannot hold the widest name beside the grades, the
// name column ends where the grades still fit; only longer names push their
// grades on.
// Widths are summed from the characters' advances, which leaves out kerning
// and so errs on the wide side; measuring every field of years of records as
// a whole would take a second.
QList<qreal> columnStops(const QString &text, const QFontMetrics &metrics, int width)
{
    QHash<char16_t, int> advances;
    const auto widthOf = [&](QStringView value) {
        int sum = 0;
        for (const QChar c : value) {
            auto known = advances.constFind(c.unicode());
            if (known == advances.cend())
                known = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
            sum += *known;
        }
        return sum;
    };
    std::array<int, 4> widest{};
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        int field = 0;
        for (const QStringView value : line.tokenize(u'\t')) {
            if (field >= int(widest.size()))
                break;
            widest[field] = qMax(widest[field], widthOf(value));
            ++field;
        }
    }
    if (widest[1] == 0) // no tabs at all: nothing to line up
        return {};
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    QList<qreal> stops;
    int x = 0;
    for (int field = 0; field < 3; ++field) {
        x += widest[field] + gap;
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
    setWindowTitle(captionText());
    setWindowIcon(QIcon(iconPath()));
    // The client area, at its place on the screen: over the main window, a
    // little right of and below its centre.
    setGeometry(Twips::rect(5310, 5085, 8085, 5700));
    setFixedSize(size());

    // Made for long plain text: years of results open at once.
    TxtBox = new QPlainTextEdit(this);
    TxtBox->setObjectName(QStringLiteral("TxtBox"));
    TxtBox->setAccessibleName(textBoxName());
    TxtBox->setGeometry(Twips::rect(120, 120, 7815, 4575));
    TxtBox->setFont(Fonts::sans(9.75));
    TxtBox->setReadOnly(true);
    TxtBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TxtBox->setFocusPolicy(Qt::StrongFocus);
    TxtBox->setTabChangesFocus(true);
    TxtBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TxtBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TxtBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption columns = TxtBox->document()->defaultTextOption();
    // The width the lines get, beside the scroll bar that is always there; the
    // viewport itself is sized only once the box is shown.
    const int room = TxtBox->contentsRect().width()
                     - TxtBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TxtBox)
                     - 2 * int(TxtBox->document()->documentMargin()) - TxtBox->cursorWidth();
    columns.setTabArray(columnStops(text, TxtBox->fontMetrics(), room));
    TxtBox->document()->setDefaultTextOption(columns);
    // CR LF and LF both end one line here.
    TxtBox->setPlainText(text);

    CmdExit = new CommandButton(exitText(), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    CmdExit->setGeometry(Twips::rect(3120, 5160, 1815, 375));
    CmdExit->setFont(Fonts::sans(9.75));
    // Not the default button: Enter in the text closes nothing.
    connect(CmdExit, &QPushButton::clicked, this, &FrmItogi::CmdExit_Click);

    setTabOrder(TxtBox, CmdExit);
    TxtBox->setFocus();
}

void FrmItogi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ScreenPlacement::place(this, Twips::point(5310, 5085));
}

void FrmItogi::CmdExit_Click()
{
    close();
}
