#include "NameValidator.h"

#include "ResultsText.h"

#include <algorithm>

QValidator::State NameValidator::validate(QString &input, int &pos) const
{
    using namespace ResultsText;
    if (input.size() <= NameMaxUnits && seenLength(input) <= NameLimit)
        return Acceptable;
    // What was just typed or pasted ends at the cursor: cut that, keep the rest.
    const QString after = input.mid(pos);
    const QString before = cutName(input.left(pos), std::max<qsizetype>(0, NameLimit - seenLength(after)),
                                   std::max<qsizetype>(0, NameMaxUnits - after.size()));
    input = cutName(before + after);
    pos = int(std::min(before.size(), input.size()));
    return Acceptable;
}
