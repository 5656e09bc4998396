#pragma once

class QGroupBox;

// The pages are frames in the classic look: an etched line with the caption
// set into its top edge, and the inside in the plain button-face colour, so
// the opaque labels on a page do not stand out from it.
namespace Frames {
void useClassicLook(QGroupBox *frame);
}
