# The libraries of the Windows cross build: zlib from Debian's mingw package, Boost header-only
# (JSON compiled from its src.hpp here), and the rest from the prefix that
# scripts/build-mingw-deps.sh fills. Every library is linked statically.

# Windows 10 API level; no min/max macros from <windows.h>.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX UNICODE _UNICODE)

# Boost from the host's headers, through a folder that holds nothing else: the host's
# /usr/include must never reach the cross compiler.
set(VELQA_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${VELQA_BOOST_INCLUDE})
file(CREATE_LINK /usr/include/boost ${VELQA_BOOST_INCLUDE}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${VELQA_BOOST_INCLUDE}
    INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB"
    INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")

add_library(velqa_boost_json STATIC ${CMAKE_CURRENT_LIST_DIR}/mingw/boost_json.cpp)
target_link_libraries(velqa_boost_json PUBLIC Boost::headers)
add_library(Boost::json ALIAS velqa_boost_json)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)

set(OPENSSL_USE_STATIC_LIBS ON)
set(OPENSSL_ROOT_DIR ${VELQA_MINGW_DEPS})
find_package(OpenSSL REQUIRED)
# The static libraries need the system's socket and certificate-store libraries.
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32)

# GoogleTest from Debian's source package, built with the cross compiler and without the
# project's warning flags, which are not its business.
macro(velqa_add_mingw_googletest)
    get_directory_property(velqa_saved_options COMPILE_OPTIONS)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${velqa_saved_options}")
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    include(GoogleTest)
endmacro()
