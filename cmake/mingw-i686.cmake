# Cross build for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-win32,
# mingw-w64-tools). Used only for the COM server:
#   cmake -S . -B build-com -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DTESSARINE_BUILD_COM=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TESSARINE_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARINE_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TESSARINE_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${TESSARINE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSARINE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every processor that runs a current 32-bit Windows has SSE2 (Windows 8 and later require
# it), so the DLL takes the library's SSE2 parsing and writing paths. 32-bit Windows only
# promises a 4-byte aligned stack to a called function, so functions that keep SSE values on
# the stack realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mstackrealign")
