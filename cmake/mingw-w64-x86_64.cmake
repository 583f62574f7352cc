# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, so std::thread
# works). Tests run under Wine through scripts/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELQA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELQA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELQA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELQA_MINGW_TRIPLE}-windres)

# The libraries Debian lacks for mingw, built by scripts/build-mingw-deps.sh.
get_filename_component(VELQA_TOP ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VELQA_MINGW_DEPS ${VELQA_TOP}/build/mingw-deps/prefix CACHE PATH "mingw dependency prefix")

set(CMAKE_FIND_ROOT_PATH /usr/${VELQA_MINGW_TRIPLE} ${VELQA_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross prefix, never the host's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} ${VELQA_MINGW_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# One self-contained .exe each: no mingw run-time DLLs to carry next to the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQA_TOP}/scripts/wine-run.sh)
