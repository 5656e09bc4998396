#pragma once

class QPainter;
class QRect;

// The four outlines beside the options of questions 9, 10 and 11: rectangle,
// oval, parallelogram and rhombus, thin black lines, no fill, in page coordinates.
namespace FlowchartBlocks {
void paint(QPainter &painter);
QRect boundingRect(); // the area the four outlines cover, in page pixels
}
