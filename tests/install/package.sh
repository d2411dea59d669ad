#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: cpack -G DEB builds it; its control fields name the
# libraries the programs link (found by dpkg-shlibdeps) and the rest of what
# they need; it holds the installed tree under /usr and nothing else; taken
# out with dpkg-deb -x (never installed here), its programs run from there.
#   tests/install/package.sh BUILD_DIR
source "$(dirname "$0")/installed.bash"
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)

(cd "$build" && cpack -G DEB -B "$WORK/deb" > "$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack failed"; }
debs=("$WORK"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
version=$("$build/tumbla-run" --version | awk '{ print $NF }')
[ "$(basename "$deb")" = "tumbla_${version}_$(dpkg --print-architecture).deb" ] || fail "package file name $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = tumbla ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libc6 libstdc++6 libsdl2-2.0-0 libfreetype6 libpng16-16 zlib1g libgl1; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$p\( (.*)\)\?$" || fail "Depends lacks $p: $depends"
done
echo "$depends" | grep -q 'libsdl2-2.0-0 (>= ' || fail "no versions from dpkg-shlibdeps: $depends"

got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort)
[ "$got" = "$(expectedFiles)" ] || fail "the package's files differ from the expected ones:
$(diff <(expectedFiles) <(echo "$got") || true)"
dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -vqx 'root/root' && fail "files not owned by root in the package"

dpkg-deb -x "$deb" "$WORK/x"
checkTree "$WORK/x/usr"
# Its copyright file, where Debian looks, names every license it ships under
# in the machine-readable form, each with its text or where to find it.
copyright="$WORK/x/usr/share/doc/tumbla/copyright"
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable format"
for license in MIT LGPL-2.1-or-later Bitstream-Vera; do
    [ "$(grep -c "^License: $license\$" "$copyright")" -eq 2 ] ||
        fail "the copyright file does not both apply and state the $license license"
done
checkPrograms "$WORK/x/usr"
echo "package: ok"
