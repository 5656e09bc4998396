#pragma once

#include <QString>

// The texts of the result page that scoring writes, exactly as the pupil sees them.
namespace ScoringTexts {

inline const QString NameCaption = QStringLiteral("%1, Ваш результат:");
inline const QString Points1Caption = QStringLiteral("%1 из 7");
inline const QString Points2Caption = QStringLiteral("%1 из 8");

// By the final grade, 2 to 5.
inline const QString Comment2 = QStringLiteral("Очень плохо! Двоечник!");
inline const QString Comment3 = QStringLiteral("Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!");
inline const QString Comment4 = QStringLiteral("Хорошо! Но можно и лучше!");
inline const QString Comment5 = QStringLiteral("Молодчина! Поиграть в Counter Strike Вы вполне заслужили!");

} // namespace ScoringTexts
