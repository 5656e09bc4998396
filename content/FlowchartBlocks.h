#pragma once

class QPainter;
class QPoint;

// The four outlines beside the options of questions 9, 10 and 11: rectangle,
// oval, parallelogram and rhombus, thin black lines, no fill, in page coordinates.
namespace FlowchartBlocks {
void paint(QPainter &painter);
// The block drawn at `pos` (page pixels), 0..3 from the top, each beside
// the option of the same index; -1 where there is none.
int blockAt(const QPoint &pos);
}
