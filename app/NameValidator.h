#pragma once

#include <QValidator>

// The registration dialog's field: a name stops at ResultsText's limit.
// Typing beyond it adds nothing, and a paste adds what still fits, however
// the cursor stands; what stood after the cursor is kept.
class NameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
