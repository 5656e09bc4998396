#include "Frames.h"

#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace Frames {

void useClassicLook(QGroupBox *frame)
{
    // One style for all frames; the rest of the window keeps the
    // application's style.
    static QPointer<QStyle> classic;
    if (!classic) {
        classic = QStyleFactory::create(QStringLiteral("Windows"));
        if (!classic)
            return;
        classic->setParent(qApp);
    }
    frame->setStyle(classic);
}

} // namespace Frames
