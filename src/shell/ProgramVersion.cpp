/*
 * Builds the program's version number from three macros fixed at compile time.
 */
#include "shell/ProgramVersion.h"

namespace ProgramVersion {

VersionNumber current()
{
    return { MARVOLEN_VERSION_MAJOR, MARVOLEN_VERSION_MINOR, MARVOLEN_VERSION_REVISION };
}

} // namespace ProgramVersion
