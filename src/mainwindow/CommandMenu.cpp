#include "mainwindow/CommandMenu.h"

CommandMenu::~CommandMenu() = default;
