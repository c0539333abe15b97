/*
 * Both calls share one ProcessWide slot holding a raw pointer, so an injected provider must
 * outlive its use.
 */
#include "platform/OsVersion.h"

#include "platform/ProcessWide.h"

const OsVersionProvider &OsVersionProvider::current()
{
    return ProcessWide<const OsVersionProvider>::current<LinuxOsVersionProvider>();
}

void OsVersionProvider::setCurrent(const OsVersionProvider *provider)
{
    ProcessWide<const OsVersionProvider>::setCurrent(provider);
}
