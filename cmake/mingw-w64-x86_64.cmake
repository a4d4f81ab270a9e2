# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads model).
# The programs run under Wine here, so ctest and gtest_discover_tests can run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNELO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNELO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNELO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNELO_MINGW_TRIPLET}-windres)

# Libraries built for Windows live in a prefix of their own (TARNELO_WIN_DEPS);
# nothing from the Linux system may be picked up.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNELO_MINGW_TRIPLET})
if(DEFINED ENV{TARNELO_WIN_DEPS})
    list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TARNELO_WIN_DEPS})
endif()
if(TARNELO_WIN_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TARNELO_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Release is -O2, as Debian builds its packages (CMake's default -O3 compiles slower and
# draws false -Wrestrict warnings from GCC 12's libstdc++).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")

# Our callers never count on which registers a callee leaves alone: with a static Qt two
# copies of one template function (Qt's and ours) meet at the link, one is kept, and code
# compiled against the other's register use breaks.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# A dynamically linked .exe needs the mingw runtime DLLs beside it; Wine then
# exits with status 53 and no message. Link everything in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TARNELO_WINE NAMES wine wine64)
if(TARNELO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNELO_WINE})
endif()

# The prefix holds static libraries only; PCRE2's CMake package must be told.
set(PCRE2_USE_STATIC_LIBS ON)
