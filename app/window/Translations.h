#pragma once

#include <QString>

#include "app/desk/MainView.h"

class QCoreApplication;

// Loads Qt's Bulgarian texts for its own dialogs (the standard buttons) when the system has them
// (Debian's qt6-translations-l10n); true when they were found. Whatever the desktop's language,
// the operator reads Bulgarian.
bool InstallBulgarianTranslations(QCoreApplication& app);

// The caption of a standard button: Qt's Bulgarian text when loaded, else the program's own
// ("&Да", "&Не", "Добре", "Отказ").
QString StandardButtonCaption(TMsgDlgBtn kind);
