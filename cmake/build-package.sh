#!/usr/bin/env bash
# Builds the Debian package from the working tree, checks it with lintian (an error fails), lists
# its files, and checks that its three programs start from the unpacked package.
#   cmake/build-package.sh [OUTDIR]      OUTDIR defaults to build-deb (ignored by git)
# The tree is copied to OUTDIR/src and built there: dpkg-buildpackage writes its products to the
# folder above the tree, so they all land in OUTDIR and the working tree stays as it was. The
# package build runs no tests (nocheck; ./check runs them) and makes no debug symbol package. It
# builds with as many jobs as there are cores; CMAKE_CXX_COMPILER_LAUNCHER=ccache in the
# environment speeds up a repeated build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="$out/tamvik_${version}_${arch}.deb"

rm -rf "$out"
mkdir -p "$out/src"
git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf - |
    tar -C "$out/src" -xf -
(cd "$out/src" &&
    DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$(nproc)" dpkg-buildpackage -b -us -uc --build-profiles=nocheck)

echo "--- lintian"
lintian --fail-on error --display-info "$deb"
echo "--- files"
dpkg -c "$deb"

# The programs of the unpacked package link only system libraries and start without a display.
echo "--- unpacked programs"
root="$out/unpacked"
dpkg-deb -x "$deb" "$root"
status=0
for program in tamvik tamvik-cli tamvik-devsim; do
    if ldd "$root/usr/bin/$program" | grep -q 'not found'; then
        echo "$program: libraries not found:" >&2
        ldd "$root/usr/bin/$program" | grep 'not found' >&2
        status=1
    fi
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version) || status=1
    if [[ "$got" != "$upstream" ]]; then
        echo "$program --version: \"$got\", expected \"$upstream\"" >&2
        status=1
    else
        echo "$program --version: $got"
    fi
done
[[ $status -eq 0 ]] && echo "Package: $deb"
exit $status
