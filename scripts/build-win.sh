#!/usr/bin/env bash
# The Windows build: cross-compiles build-win/Ledgrix.exe and the Windows test
# executables with mingw-w64, statically linked, so they run from a plain folder.
#
# The portable libraries Windows lacks are built from Debian's source packages,
# pinned below; their licences are copied to build-win/licenses/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh --windows

out="$root/build-win"
tp="$out/third_party"
host=x86_64-w64-mingw32
# Debian 12 source packages: name=version.
SOURCES=(pugixml=1.13-0.2 libsodium=1.0.18-1+deb12u1 zlib=1:1.2.13.dfsg-1 libxlsxwriter=1.1.4-2 nlohmann-json3=3.11.2-2)

mkdir -p "$tp/src" "$out/licenses"
for pkg in "${SOURCES[@]}"; do
  name="${pkg%%=*}"
  if [ ! -f "$tp/src/$name.ready" ]; then
    rm -rf "$tp/download/$name" && mkdir -p "$tp/download/$name"
    (cd "$tp/download/$name" && apt-get source -q "$pkg" >/dev/null)
    dir="$(find "$tp/download/$name" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    rm -rf "$tp/src/$name" && mv "$dir" "$tp/src/$name"
    echo "$pkg" > "$tp/src/$name.ready"
  fi
done

# libsodium: its own build, only the primitives the program uses (--enable-minimal
# keeps Ed25519 signatures).
if [ ! -f "$tp/prefix/lib/libsodium.a" ]; then
  (cd "$tp/src/libsodium" && { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
    ./configure -q --host="$host" --prefix="$tp/prefix" --enable-minimal --disable-shared --enable-static \
      CC="$host-gcc-posix" CFLAGS="-O2" >/dev/null &&
    make -s -j2 >/dev/null && make -s install >/dev/null && make -s distclean >/dev/null)
fi

# The Firebird client's public headers (the client itself, fbclient.dll, is
# loaded at run time from the host product's installation).
mkdir -p "$tp/firebird-include"
cp -r /usr/include/firebird "$tp/firebird-include/"
cp /usr/include/ibase.h /usr/include/iberror.h /usr/include/ib_util.h "$tp/firebird-include/" 2>/dev/null || true

cp "$tp/src/pugixml/LICENSE.md" "$out/licenses/pugixml-LICENSE.md"
cp "$tp/src/libsodium/LICENSE" "$out/licenses/libsodium-LICENSE"
cp "$tp/src/zlib/LICENSE" "$out/licenses/zlib-LICENSE" 2>/dev/null || cp "$tp/src/zlib/README" "$out/licenses/zlib-README"
cp "$tp/src/libxlsxwriter/License.txt" "$out/licenses/libxlsxwriter-License.txt"
cp "$tp/src/nlohmann-json3/LICENSE.MIT" "$out/licenses/nlohmann-json-LICENSE.MIT"
cp /usr/src/googletest/LICENSE "$out/licenses/googletest-LICENSE" 2>/dev/null || cp /usr/share/doc/googletest/copyright "$out/licenses/googletest-copyright"

cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DLGX_WIN_THIRD_PARTY="$tp" >/dev/null
cmake --build "$out" -j2 --target Ledgrix lgx_windows_tests
