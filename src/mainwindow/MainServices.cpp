#include "mainwindow/MainServices.h"

namespace {
MainServices *s_services = nullptr;
} // namespace

MainServices &MainServices::current()
{
    static MainServices none;
    return s_services ? *s_services : none;
}

void MainServices::setCurrent(MainServices *services)
{
    s_services = services;
}
