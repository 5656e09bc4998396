#pragma once

class QPainter;

// The four outlines beside the options of questions 9, 10 and 11: rectangle,
// oval, parallelogram and rhombus, thin black lines, no fill, in page coordinates.
namespace FlowchartBlocks {
void paint(QPainter &painter);
}
