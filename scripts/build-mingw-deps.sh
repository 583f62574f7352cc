#!/usr/bin/env bash
# Builds the libraries that Debian ships no mingw-w64 packages of (bzip2, zstd, brotli, utf8proc,
# libidn2, OpenSSL) as static libraries for 64-bit Windows, from Debian's own source packages, into
# build/mingw-deps/prefix with a pkg-config file each. Each library is built once per machine and
# skipped afterwards, until its recipe below changes; nothing of their source enters the
# repository.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps=$top/build/mingw-deps
prefix=$deps/prefix
sources=$deps/src
triple=x86_64-w64-mingw32
jobs=${VELQA_JOBS:-4}
export CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-ar RANLIB=$triple-ranlib

mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$sources"

# `apt-get source` needs a source entry for this machine's Debian suite. The release itself is
# enough (the mirror here serves no sources of the security suite), and the sources are taken
# from it by name, so that another entry's newer version is never asked for.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
ensure_source_entry() {
    if apt-get source --print-uris -qq bzip2 >/dev/null 2>&1; then
        return
    fi
    local sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/velqa-deb-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    "${sudo_cmd[@]}" apt-get update -qq
}

# Unpacks Debian's source of `package` (patches applied) and prints its folder.
unpack() {
    local package=$1
    local folder
    folder=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    if [[ -z $folder ]]; then
        (cd "$sources" && apt-get source -qq "$package/$suite" >/dev/null 2>&1) ||
            (cd "$sources" && apt-get source "$package/$suite" >&2)
        folder=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    fi
    echo "$folder"
}

# An empty build folder for `library`, made afresh; prints its path.
fresh_build_folder() {
    local build=$deps/$1-build
    rm -rf "$build"
    mkdir -p "$build"
    echo "$build"
}

write_pc() {  # name version libs [cflags]
    cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for mingw-w64 (static)
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir} ${4:-}
PC
}

cmake_build() {  # source-folder build-folder [cmake options...]
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$build" -j "$jobs" >/dev/null
    cmake --install "$build" >/dev/null
}

build_bzip2() {
    local source
    source=$(unpack bzip2)
    local objects=$deps/bzip2-build
    mkdir -p "$objects"
    for unit in blocksort huffman crctable randtable compress decompress bzlib; do
        $CC -O2 -D_FILE_OFFSET_BITS=64 -c "$source/$unit.c" -o "$objects/$unit.o"
    done
    rm -f "$prefix/lib/libbz2.a"
    $AR rcs "$prefix/lib/libbz2.a" "$objects"/*.o
    cp "$source/bzlib.h" "$prefix/include/"
    write_pc bzip2 1.0.8 -lbz2
}

build_zstd() {
    local source
    source=$(unpack libzstd)
    cmake_build "$source/build/cmake" "$deps/zstd-build" -DZSTD_BUILD_SHARED=OFF \
        -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
        -DZSTD_MULTITHREAD_SUPPORT=OFF
    write_pc libzstd "$(basename "$source" | sed 's/^libzstd-//')" -lzstd
}

build_brotli() {
    local source
    source=$(unpack brotli)
    cmake_build "$source" "$deps/brotli-build" -DBROTLI_DISABLE_TESTS=ON
    # Older releases build static archives beside the shared ones under other names; keep only
    # the static ones, under the plain names.
    for lib in brotlicommon brotlidec brotlienc; do
        if [[ -f $prefix/lib/lib$lib-static.a ]]; then
            mv -f "$prefix/lib/lib$lib-static.a" "$prefix/lib/lib$lib.a"
        fi
        rm -f "$prefix/lib/lib$lib.dll.a" "$prefix/bin/lib$lib.dll"
    done
    local version
    version=$(basename "$source" | sed 's/^brotli-//')
    write_pc libbrotlicommon "$version" -lbrotlicommon
    write_pc libbrotlidec "$version" "-lbrotlidec -lbrotlicommon"
    write_pc libbrotlienc "$version" "-lbrotlienc -lbrotlicommon"
}

build_utf8proc() {
    local source
    source=$(unpack utf8proc)
    cmake_build "$source" "$deps/utf8proc-build" -DUTF8PROC_INSTALL=ON
    write_pc libutf8proc "$(basename "$source" | sed 's/^utf8proc-//')" -lutf8proc -DUTF8PROC_STATIC
}

build_libidn2() {
    local source
    source=$(unpack libidn2)
    (
        cd "$(fresh_build_folder libidn2)"
        # Only the library and what it is made of (gnulib and the bundled libunistring); the
        # command-line tool, examples and tests are not needed.
        CFLAGS="-O2 -w" "$source/configure" --host=$triple --prefix="$prefix" --disable-shared \
            --enable-static --disable-doc --disable-nls --disable-valgrind-tests \
            --without-libiconv-prefix >/dev/null 2>configure.log ||
            { cat configure.log >&2; exit 1; }
        for folder in gl unistring lib; do
            make -j "$jobs" -C "$folder" >/dev/null
        done
        make -C lib install >/dev/null
    )
    rm -f "$prefix/lib/libidn2.la"
    write_pc libidn2 "$(basename "$source" | sed 's/^libidn2-//')" -lidn2
}

build_openssl() {
    local source
    source=$(unpack openssl)
    # On Windows a POSIX path such as this build's prefix names a folder on the current drive,
    # which any user may create. So the library reads no configuration file on its own, has no
    # engines and loads no code from files, and the folders it names lie below the program's own
    # installation folder under Program Files, which only administrators may write. Make takes
    # the folders from its command line, as Configure would read a Windows path as a relative
    # one. No source file names are compiled in, so the library holds no path of this machine.
    local folder="C:/Program Files/Velqa Launcher Updater/ssl"
    local folders=(OPENSSLDIR="$folder" ENGINESDIR="$folder/engines" MODULESDIR="$folder/modules")
    (
        cd "$(fresh_build_folder openssl)"
        # The compiler is named in full below, so the prefix must not be added a second time.
        CC=gcc-posix AR=ar RANLIB=ranlib "$source/Configure" mingw64 no-shared no-tests \
            no-module no-autoload-config no-engine no-dso no-filenames \
            --cross-compile-prefix=$triple- --prefix="$prefix" --libdir=lib >/dev/null
        make -j "$jobs" "${folders[@]}" build_libs >/dev/null
        make "${folders[@]}" install_dev >/dev/null
    )
}

ensure_source_entry
for library in bzip2 zstd brotli utf8proc libidn2 openssl; do
    stamp=$deps/$library.done
    # The stamp holds the recipe the library was built by: a changed recipe builds it again.
    recipe=$(declare -f "build_$library")
    if [[ -f $stamp && $(<"$stamp") == "$recipe" ]]; then
        echo "mingw $library: already built"
        continue
    fi
    started=$SECONDS
    echo "mingw $library: building"
    "build_$library"
    printf '%s\n' "$recipe" >"$stamp"
    echo "mingw $library: built in $((SECONDS - started)) s"
done
