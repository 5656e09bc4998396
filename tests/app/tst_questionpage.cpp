/*
 * Checks the question pages against QuestionBank: the place and text of their widgets, the correct
 * options, selection by mouse and arrow keys, and the painted blocks. init() builds a new window
 * with one page per question for each test function and data row, so no selection carries over.
 * The tests find widgets by object name, class or height on the page, and selections() gathers the
 * choice of all pages, which lets a test show that a change on one page leaves the others alone.
 * init() hides no page, so a test that needs a page on its own hides the others itself.
 */
#include "Fonts.h"
#include "OptionButton.h"
#include "QuestionBank.h"
#include "QuestionPage.h"
#include "SvgPicture.h"

#include <QFontInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

using IntList = QList<int>;

// Qt Test runs the private slots it finds through the meta-object and feeds each one from the slot
// of the same name ending in "_data", if there is one. The two must be renamed together, and
// helpers belong under plain "private", where they are not taken for tests.
class TestQuestionPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void frames();
    void answerKey();
    void initialSelection();
    void clickSelectsOnlyOnItsPage_data();
    void clickSelectsOnlyOnItsPage();
    void arrowKeysFollowFocusOrder_data();
    void arrowKeysFollowFocusOrder();
    void arrowKeysOnQuestion1();
    void captionsFit();
    void layoutDoesNotOverlap();
    void pictures_data();
    void pictures();
    void clickOnBlockSelectsNothing_data();
    void clickOnBlockSelectsNothing();
    void blocksDrawn_data();
    void blocksDrawn();

private:
    // The selected on-screen index of each page, in page order; -1 stands for a page without a
    // choice.
    QList<int> selections() const;
    // A page's widgets, found as a screen reader or the window finds them.
    OptionButton *optionOf(int page, int index) const; // on-screen index 0..3, top to bottom
    QLabel *textOf(int page) const;
    SvgPicture *pictureOf(int page) const;             // questions 12 to 15, else null

    // Owns the pages as their parent widget; m_pages only borrows them and is valid no longer than
    // this window.
    std::unique_ptr<QWidget> m_window;
    QList<QuestionPage *> m_pages;
};

void TestQuestionPage::init()
{
    m_window = std::make_unique<QWidget>();
    // Room for a page at (8, 8) of 673 x 473 pixels, which reaches to x = 680 and y = 480.
    m_window->resize(690, 555);
    m_pages.clear();
    for (int page = 0; page < QuestionBank::Count; ++page)
        m_pages << new QuestionPage(page, m_window.get());
    // The pages lie on one another at the same place. This does not disturb the tests, because
    // QTest hands clicks and keys straight to the widget it is given, covered or not.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestQuestionPage::cleanup()
{
    // The borrowed pointers go first, since resetting the window deletes the pages they point to.
    m_pages.clear();
    m_window.reset();
}

OptionButton *TestQuestionPage::optionOf(int page, int index) const
{
    QList<OptionButton *> options = m_pages[page]->findChildren<OptionButton *>();
    // findChildren() gives no promise of top-to-bottom order, and the focus order of a page may
    // differ from it too, so the index is made from the vertical positions. This needs options
    // that do not share a height.
    std::sort(options.begin(), options.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    // value() gives null for an index past the end, where operator[] would be out of range.
    return options.value(index);
}

QLabel *TestQuestionPage::textOf(int page) const
{
    return m_pages[page]->findChild<QLabel *>(u"LblVopros_%1"_s.arg(page));
}

SvgPicture *TestQuestionPage::pictureOf(int page) const
{
    return m_pages[page]->findChild<SvgPicture *>();
}

QList<int> TestQuestionPage::selections() const
{
    QList<int> result;
    for (const QuestionPage *page : m_pages)
        result << page->selectedOption();
    return result;
}

void TestQuestionPage::frames()
{
    for (int page = 0; page < QuestionBank::Count; ++page) {
        auto *frame = m_window->findChild<QuestionPage *>(u"FraVopros_%1"_s.arg(page));
        QVERIFY(frame);
        // Pages count from 0 and titles from 1: page 0 is headed "Вопрос 1.".
        QCOMPARE(frame->title(), u"Вопрос %1."_s.arg(page + 1));
        QCOMPARE(frame->geometry(), QRect(8, 8, 673, 473));
        QCOMPARE(frame->font().pixelSize(), 13);
        QVERIFY(frame->font().bold());

        auto *label = frame->findChild<QLabel *>(u"LblVopros_%1"_s.arg(page));
        QVERIFY(label);
        QCOMPARE(label->text(), QuestionBank::question(page).text);
        QCOMPARE(label->geometry(), QuestionBank::question(page).textPlace.toPixels());
        QVERIFY(label->font().bold());
        QVERIFY(label->wordWrap());
        QVERIFY(label->autoFillBackground());
        // The label fills its own background in the button colour, so it covers whatever the page
        // paints beneath it.
        QCOMPARE(label->palette().color(label->backgroundRole()),
                 label->palette().color(QPalette::Button));
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

        for (int i = 0; i < 4; ++i) {
            OptionButton *button = optionOf(page, i);
            QCOMPARE(button->geometry(), QuestionBank::question(page).options[i].place.toPixels());
            QCOMPARE(button->text(), QuestionBank::question(page).options[i].caption);
            // Matters most for options without a caption, where the accessible name is the only
            // text that tells them apart.
            QCOMPARE(button->accessibleName(), QuestionBank::question(page).options[i].accessibleName);
            QCOMPARE(button->font().pixelSize(), 13);
            // The page's font is bold, and a child widget would inherit that unless it is given a
            // font of its own.
            QVERIFY(!button->font().bold());
        }
    }
    // The comparisons above take both the text and the place from QuestionBank, so a wrong entry
    // or conversion there would pass on both sides. These literal values tie a few entries down
    // independently.
    QCOMPARE(QuestionBank::question(1).textPlace.toPixels(), QRect(24, 32, 625, 57));
    QCOMPARE(optionOf(8, 0)->accessibleName(), u"Прямоугольник"_s);
    QCOMPARE(optionOf(10, 3)->accessibleName(), u"Ромб"_s);
}

void TestQuestionPage::answerKey()
{
    // Opt_<page> is the correct option of its page; the wrong ones are Opt1_0..44,
    // three to a page, top to bottom.
    for (int page = 0; page < QuestionBank::Count; ++page) {
        auto *correct = m_window->findChild<OptionButton *>(u"Opt_%1"_s.arg(page));
        QVERIFY(correct);
        QCOMPARE(correct, optionOf(page, QuestionBank::correctOption(page)));

        // The wrong options are numbered through the whole test: page 2 starts at 3 * 2 = 6 and
        // has Opt1_6 to Opt1_8, and page 14 ends with Opt1_44. The counter moves only for wrong
        // options, so the correct one leaves no gap.
        int wrong = 3 * page;
        for (int i = 0; i < 4; ++i) {
            if (i == QuestionBank::correctOption(page))
                continue;
            auto *option = m_window->findChild<OptionButton *>(u"Opt1_%1"_s.arg(wrong++));
            QVERIFY(option);
            QCOMPARE(option, optionOf(page, i));
        }
    }
    QVERIFY(!m_window->findChild<OptionButton *>(u"Opt1_45"_s));
    // The pattern is anchored at both ends, so the correct options, named Opt_ and a number, are
    // not counted: 15 pages with 3 wrong options make 45.
    QCOMPARE(m_window->findChildren<OptionButton *>(QRegularExpression(u"^Opt1_\\d+$"_s)).size(), 45);
}

void TestQuestionPage::initialSelection()
{
    // Only the first page starts with a choice, its top option; the rest start at -1.
    IntList expected(QuestionBank::Count, -1);
    expected[0] = 0;
    QCOMPARE(selections(), expected);
    QCOMPARE(optionOf(0, 0)->text(), u"Аль-Фараби"_s);
    QVERIFY(optionOf(0, 0)->isChecked());
}

void TestQuestionPage::clickSelectsOnlyOnItsPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("atRightEdge"); // the whole box takes the click, not only the caption

    QTest::newRow("Q1 correct over preset") << 0 << 1 << false;
    QTest::newRow("Q2 wrapped caption") << 1 << 3 << false;
    QTest::newRow("Q2 beside the caption") << 1 << 2 << true;
    QTest::newRow("Q9 caption-less") << 8 << 2 << false;
    QTest::newRow("Q15 last") << 14 << 3 << true;
}

void TestQuestionPage::clickSelectsOnlyOnItsPage()
{
    QFETCH(int, page);
    QFETCH(int, index);
    QFETCH(bool, atRightEdge);

    // Gives page 5 the choice 2 beforehand. Without it nearly all other pages would stand at -1,
    // and a click that wrongly cleared another page would go unnoticed.
    QTest::mouseClick(optionOf(5, 2), Qt::LeftButton); // another page with a choice of its own
    IntList expected = selections();

    OptionButton *option = optionOf(page, index);
    // Two pixels short of the width is still inside: in a box 100 wide it is x = 98, and the last
    // pixel is 99.
    const QPoint pos = atRightEdge ? QPoint(option->width() - 2, option->height() / 2)
                                   : option->rect().center();
    QTest::mouseClick(option, Qt::LeftButton, {}, pos);
    expected[page] = index;
    QCOMPARE(selections(), expected);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(optionOf(page, i)->isChecked(), i == index);

    // A second option on the same page takes the selection over.
    const int other = (index + 1) % 4;
    // The neighbour is counted modulo 4, so after index 3 comes index 0 and the click always meets
    // a real option.
    QTest::mouseClick(optionOf(page, other), Qt::LeftButton);
    expected[page] = other;
    QCOMPARE(selections(), expected);
}

void TestQuestionPage::arrowKeysFollowFocusOrder_data()
{
    QTest::addColumn<int>("page");
    // Each question has a focus order of its own, so every page gets a row.
    for (int page = 0; page < QuestionBank::Count; ++page)
        QTest::addRow("Q%d", page + 1) << page;
}

// The arrow keys go round a page's options in its focus order, selecting as
// they go, and Tab enters the page at the first of them.
void TestQuestionPage::arrowKeysFollowFocusOrder()
{
    QFETCH(int, page);

    QuestionPage *frame = m_pages[page];
    // On-screen indices in the order the focus visits them, not positions in that order: visit[0]
    // is the option reached first.
    const auto &visit = QuestionBank::question(page).focusOrder;

    // Three links join four options. The link after the last one is left out, because Tab goes on
    // from there to something outside the group, while only the arrow keys come round.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(optionOf(page, visit[k])->nextInFocusChain(), optionOf(page, visit[k + 1]));

    const IntList before = selections();
    // One key press must move the focus and the selection together. A failing QCOMPARE returns
    // only from this lambda, which is why the loops below ask currentTestFailed() before going on.
    const auto step = [&](Qt::Key key, int from, int to) {
        QTest::keyClick(optionOf(page, from), key);
        QCOMPARE(m_window->focusWidget(), optionOf(page, to));
        QCOMPARE(frame->selectedOption(), to);
    };

    // Going forward, k = 0 presses Down on visit[0], and k = 3 presses Right on visit[3] and comes
    // back to visit[0]. The way back starts there: k = 4 presses Up on visit[4 % 4] = visit[0] and
    // lands on visit[3], and k = 1 presses Left on visit[1] and lands on visit[0].
    optionOf(page, visit[0])->setFocus();
    // Down and Right go forward and come round from the last to the first.
    for (int k = 0; k < 4 && !QTest::currentTestFailed(); ++k)
        step(k % 2 ? Qt::Key_Right : Qt::Key_Down, visit[k], visit[(k + 1) % 4]);
    // Up and Left go back, round from the first to the last.
    for (int k = 4; k > 0 && !QTest::currentTestFailed(); --k)
        step(k % 2 ? Qt::Key_Left : Qt::Key_Up, visit[k % 4], visit[k - 1]);

    // Both rounds end where they began, so the page's choice is visit[0] and the other pages still
    // have what they had before.
    IntList expected = before;
    expected[page] = visit[0];
    QCOMPARE(selections(), expected);
}

// Question 1 as a pupil meets it: from "Архимед", Down goes on to
// "Аль-Фараби", "Аль-Фергани" and "Аль-Хорезми".
void TestQuestionPage::arrowKeysOnQuestion1()
{
    OptionButton *from = nullptr;
    // The start is found by its caption, so the test does not depend on where on the page that
    // option lies.
    for (int i = 0; i < 4; ++i)
        if (optionOf(0, i)->text() == u"Архимед"_s)
            from = optionOf(0, i);
    QVERIFY(from);
    from->setFocus();
    QStringList visited{from->text()};
    for (int k = 0; k < 4; ++k) {
        // Each press goes to the widget that has the focus now, so the walk follows the real path
        // of the keys. The start and four presses give five captions, the last equal to the first.
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Down);
        visited << qobject_cast<OptionButton *>(m_window->focusWidget())->text();
    }
    QCOMPARE(visited, (QStringList{u"Архимед"_s, u"Аль-Фараби"_s, u"Аль-Фергани"_s, u"Аль-Хорезми"_s,
                                   u"Архимед"_s}));
    QVERIFY(from->isChecked()); // round again: the page's choice is where the keys stopped
}

void TestQuestionPage::captionsFit()
{
    // The measurements below hold only for the intended font. If the system put another family in
    // its place, the widths would say nothing about the real page. At 96 dots per inch 9.75 points
    // are 9.75 * 96 / 72 = 13 pixels.
    QCOMPARE(QFontInfo(Fonts::sans(9.75)).family(), u"Liberation Sans"_s);
    QCOMPARE(QFontInfo(Fonts::sans(9.75)).pixelSize(), 13);
    for (int page = 0; page < QuestionBank::Count; ++page) {
        QLabel *label = textOf(page);
        const QRect area = label->contentsRect();
        // The rectangle returned grows beyond the given area when the wrapped text needs more
        // room, so the containment check catches text that is too high or has a word that is too
        // wide.
        const QRect text = label->fontMetrics().boundingRect(
            area, int(label->alignment()) | Qt::TextWordWrap, label->text());
        QVERIFY2(area.contains(text), qPrintable(u"%1: text needs %2 px of %3"_s
                                                 .arg(label->objectName()).arg(text.height()).arg(area.height())));

        for (int i = 0; i < 4; ++i) {
            OptionButton *option = optionOf(page, i);
            const QRect box = option->textRect();
            // QRect::bottom() is the last row inside, hence the "- 1" in the centring check below:
            // in a box 20 high, a caption from row 3 to row 16 has 3 rows above and 20 - 1 - 16 =
            // 3 below.
            const QRect caption = option->captionBoundingRect();
            QVERIFY2(option->captionFits(),
                     qPrintable(u"%1 \"%2\": %3x%4 in %5x%6"_s.arg(option->objectName(), option->text())
                                    .arg(caption.width()).arg(caption.height())
                                    .arg(box.width()).arg(box.height())));
            QVERIFY(option->rect().contains(option->indicatorRect()));
            // Centred vertically: the caption's margins above and below differ by a pixel at most.
            if (!option->text().isEmpty())
                QVERIFY(qAbs(caption.top() - (option->height() - 1 - caption.bottom())) <= 1);
        }
    }
}

void TestQuestionPage::layoutDoesNotOverlap()
{
    for (int page = 0; page < QuestionBank::Count; ++page) {
        QuestionPage *frame = m_pages[page];
        // The page's own rectangle starts at (0, 0), in the same coordinates as the geometry of
        // its children.
        const QRect inside = frame->rect();
        QVERIFY(inside.contains(textOf(page)->geometry()));
        // Starts with the picture or blocks and takes in each option once it has been checked, so
        // every option is compared with the illustration and with all options above it.
        QList<QRect> taken;
        if (pictureOf(page))
            taken << pictureOf(page)->geometry();
        // The blocks are painted and have no widget to ask for a geometry. The rectangle spans x
        // 120 to 232 and y 112 to 416, the outermost outline points listed in blocksDrawn().
        if (QuestionBank::question(page).illustration == Illustration::Blocks)
            taken << QRect(120, 112, 113, 305); // the four drawn blocks
        for (int i = 0; i < 4; ++i) {
            const QRect box = optionOf(page, i)->geometry();
            QVERIFY(inside.contains(box));
            QVERIFY(!box.intersects(textOf(page)->geometry()));
            for (const QRect &other : std::as_const(taken))
                QVERIFY2(!box.intersects(other), qPrintable(optionOf(page, i)->objectName()));
            taken << box;
        }
        // A picture may lie over the label's empty lower part, never over its text.
        if (SvgPicture *picture = pictureOf(page)) {
            QVERIFY(inside.contains(picture->geometry()));
            QLabel *label = textOf(page);
            // boundingRect() answers in the label's coordinates; moving it by the label's position
            // makes it comparable with the picture's geometry on the page.
            const QRect text = label->fontMetrics()
                                   .boundingRect(label->contentsRect(),
                                                 int(label->alignment()) | Qt::TextWordWrap, label->text())
                                   .translated(label->pos());
            QVERIFY(!text.intersects(picture->geometry()));
        }
    }
}

void TestQuestionPage::pictures_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // The page column counts from 0, so question 12 is page 11.
    QTest::newRow("Q12") << 11 << u"Image5"_s << QRect(264, 136, 398, 255);
    QTest::newRow("Q13") << 12 << u"Image3"_s << QRect(272, 136, 364, 233);
    QTest::newRow("Q14") << 13 << u"Image2"_s << QRect(336, 64, 140, 382);
    QTest::newRow("Q15") << 14 << u"Image4"_s << QRect(232, 80, 374, 363);
}

void TestQuestionPage::pictures()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    auto *picture = m_pages[page]->findChild<SvgPicture *>(name);
    QVERIFY(picture);
    // Found once by name and once by class alone: both must give the same widget.
    QCOMPARE(picture, pictureOf(page));
    QCOMPARE(picture->geometry(), geometry);
    QCOMPARE(picture->naturalSize(), geometry.size()); // shown at natural size, not stretched
    QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
    QVERIFY(picture->isVisible());
    // It lies above the question text where the two overlap.
    QCOMPARE(m_pages[page]->childAt(geometry.center()), picture);

    // Each picture name belongs to a single page, so a picture put on the wrong question is
    // noticed.
    for (QuestionPage *other : std::as_const(m_pages)) {
        if (other != m_pages[page])
            QVERIFY(!other->findChild<SvgPicture *>(name));
    }
}

void TestQuestionPage::clickOnBlockSelectsNothing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QPoint>("pos"); // page pixels

    // Block centres and an outline, 15 twips to a pixel.
    QTest::newRow("Q9 rectangle") << 8 << QPoint(176, 136);
    // The rhombus has its centre at (2640, 5760) twips, which is (2640 / 15, 5760 / 15) = (176,
    // 384) pixels.
    QTest::newRow("Q10 rhombus") << 9 << QPoint(176, 384);
    QTest::newRow("Q11 oval") << 10 << QPoint(176, 224);
    // The middle of the rectangle's right edge, where a painted line rather than an empty inside
    // is under the mouse.
    QTest::newRow("Q11 on the outline") << 10 << QPoint(224, 136);
}

// The drawn blocks are pictures: only a click on an option button changes
// the selection.
void TestQuestionPage::clickOnBlockSelectsNothing()
{
    QFETCH(int, page);
    QFETCH(QPoint, pos);

    QuestionPage *frame = m_pages[page];
    for (QuestionPage *other : std::as_const(m_pages))
        other->setVisible(other == frame);
    // The position is in page coordinates. Null means that no child widget lies there, so neither
    // an option nor the label could take the click.
    QCOMPARE(frame->childAt(pos), nullptr); // the click lands on the page itself
    const IntList before = selections();
    // Read only after the other pages are hidden, since hiding a widget that has the focus can
    // move the focus elsewhere.
    QWidget *focused = m_window->focusWidget();
    QTest::mouseClick(frame, Qt::LeftButton, {}, pos);
    QCOMPARE(selections(), before);
    QCOMPARE(m_window->focusWidget(), focused);
}

void TestQuestionPage::blocksDrawn_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("drawn");

    // Questions 8 and 12 have no blocks and serve as the counter-check: the same points must not
    // be black there.
    QTest::newRow("Q8") << 7 << false;
    QTest::newRow("Q9") << 8 << true;
    QTest::newRow("Q10") << 9 << true;
    QTest::newRow("Q11") << 10 << true;
    QTest::newRow("Q12") << 11 << false;
}

void TestQuestionPage::blocksDrawn()
{
    QFETCH(int, page);
    QFETCH(bool, drawn);

    // Leaves only the page under test visible before it is grabbed.
    for (QuestionPage *frame : std::as_const(m_pages))
        frame->setVisible(frame == m_pages[page]);
    // Where there are no blocks, the captions would cover the same ground:
    // look at the page's own painting only.
    for (int i = 0; i < 4 && !drawn; ++i)
        optionOf(page, i)->hide();
    // Sampled in device pixels, so the check also holds on a scaled screen.
    const QPixmap pixmap = m_pages[page]->grab();
    const qreal dpr = pixmap.devicePixelRatio();
    // Format_RGB32 makes every pixel opaque, so a black one equals qRgb(0, 0, 0) exactly, whatever
    // format the pixmap had.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), (QSizeF(673, 473) * dpr).toSize());
    // Rounded up so that the reach is never less than one page pixel: 1 device pixel at scale 1, 2
    // at scale 1.5.
    const int reach = qCeil(dpr); // a pixel either way: polygon edges leave out their end points
    const auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    // Scales a page point to device pixels and searches the square around it, 3 x 3 pixels at
    // scale 1. One black pixel is enough.
    const auto blackNear = [&](QPoint p) {
        const QPoint d = (QPointF(p) * dpr).toPoint();
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (black(d.x() + dx, d.y() + dy))
                    return true;
        return false;
    };
    // Takes a page rectangle and looks at each device pixel in it: at scale 2, (131, 115) 91 x 43
    // becomes (262, 230) 182 x 86.
    const auto blackIn = [&](const QRect &r) {
        const QRect d = QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect();
        for (int y = d.top(); y <= d.bottom(); ++y)
            for (int x = d.left(); x <= d.right(); ++x)
                if (black(x, y))
                    return true;
        return false;
    };

    // Points on the outlines, in page pixels (15 twips to a pixel).
    const QList<QPoint> outline{
        // rectangle (1920, 1680) 1455 x 735: corners and mid-edges
        {128, 112}, {224, 112}, {128, 160}, {224, 160}, {176, 112}, {176, 160}, {128, 136}, {224, 136},
        // ellipse in (1920, 3000) 1455 x 735: leftmost, rightmost, top, bottom
        {128, 224}, {224, 224}, {176, 200}, {176, 248},
        // parallelogram (2160, 4200) (3480, 4200) (3120, 4800) (1800, 4800)
        {144, 280}, {232, 280}, {208, 320}, {120, 320}, {188, 280}, {164, 320}, {220, 300}, {132, 300},
        // rhombus (2640, 5280) (3360, 5760) (2640, 6240) (1920, 5760)
        {176, 352}, {224, 384}, {176, 416}, {128, 384}, {200, 368}, {152, 400},
    };
    // The inside of each block stays unpainted.
    const QList<QRect> insides{
        QRect(131, 115, 91, 43), QRect(148, 210, 56, 28), QRect(160, 285, 48, 30), QRect(166, 370, 20, 28),
    };

    // With blocks, every point must have black near it; without them, none may. A single missing
    // or stray point fails the row and is named by its page position.
    for (const QPoint &p : outline)
        QVERIFY2(blackNear(p) == drawn, qPrintable(u"(%1, %2)"_s.arg(p.x()).arg(p.y())));
    // Checked on pages without blocks as well. The areas keep clear of the lines: the rectangle's
    // runs from x 131 to 221, three pixels away from its edges at 128 and 224.
    for (const QRect &r : insides)
        QVERIFY(!blackIn(r));
}

QTEST_MAIN(TestQuestionPage)
#include "tst_questionpage.moc"
