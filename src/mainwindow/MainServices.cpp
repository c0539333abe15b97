/*
 * Forwards both calls to ProcessWide<MainServices>: setCurrent hands over a pointer, current()
 * returns a reference.
 */
#include "mainwindow/MainServices.h"

#include "platform/ProcessWide.h"

MainServices &MainServices::current()
{
    return ProcessWide<MainServices>::current<MainServices>();
}

void MainServices::setCurrent(MainServices *services)
{
    ProcessWide<MainServices>::setCurrent(services);
}
