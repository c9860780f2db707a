#pragma once

#include <string>

#include "app/desk/MainView.h"

// The texts both windows give their message boxes (UTF-8): the title of each type, "" for the
// custom one (the window names the program instead), and the standard buttons' captions with
// their shortcut letters ("&Да", "&Не", "Добре", "Отказ").
std::string MessageBoxTitleText(TMsgDlgType type);
std::string StandardButtonText(TMsgDlgBtn kind);
