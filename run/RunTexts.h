#pragma once

#include <QStringView>

// The fixed texts of the test run, exactly as the pupil sees them.
namespace RunTexts {

constexpr QStringView RegistrationTitle = u"Регистрация";
// Two lines, separated by a carriage return.
constexpr QStringView RegistrationPrompt = u"Введите свою фамилию и класс,\rнапример: Иванов Сергей, 7б";
constexpr QStringView EndTestTitle = u"Тест";
constexpr QStringView EndTestQuestion = u"Вы уверены, что хотите завершить тест?";

constexpr QStringView TimeCaption = u"Осталось: %1 мин";

constexpr QStringView NameCaption = u"%1, Ваш результат:";
constexpr QStringView Points1Caption = u"%1 из 7";
constexpr QStringView Points2Caption = u"%1 из 8";

// By the final grade, 2 to 5.
constexpr QStringView Comment2 = u"Очень плохо! Двоечник!";
constexpr QStringView Comment3 = u"Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!";
constexpr QStringView Comment4 = u"Хорошо! Но можно и лучше!";
constexpr QStringView Comment5 = u"Молодчина! Поиграть в Counter Strike Вы вполне заслужили!";

} // namespace RunTexts
