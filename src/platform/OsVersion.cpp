#include "platform/OsVersion.h"

namespace {
const OsVersionProvider *s_current = nullptr;
}

const OsVersionProvider &OsVersionProvider::current()
{
    static const LinuxOsVersionProvider linuxProvider;
    return s_current ? *s_current : linuxProvider;
}

void OsVersionProvider::setCurrent(const OsVersionProvider *provider)
{
    s_current = provider;
}
