# One interface target carries the warning flags and Qt defines into every library of the project.
add_library(marvolen_warnings INTERFACE)
target_compile_options(marvolen_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wundef -Wformat=2 -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    $<$<BOOL:${MARVOLEN_WARNINGS_AS_ERRORS}>:-Werror>)
target_compile_definitions(marvolen_warnings INTERFACE
    QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_STRICT_ITERATORS QT_DISABLE_DEPRECATED_BEFORE=0x060400)
