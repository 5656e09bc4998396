#pragma once

class QCoreApplication;

// The standard dialogs speak Russian whatever the system's locale: Qt's own
// Russian translations are loaded for them. The program's texts are not translated.
void installRussianTranslations(QCoreApplication &app);
