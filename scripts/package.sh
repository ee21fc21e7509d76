#!/bin/bash
# Builds the release artefacts into out/dist/:
#   KDX_Lumo-<version>-setup.exe      the installer (32-bit, the i686 build)
#   KDX_Lumo-<version>-portable.zip   the i686 program folder, as KDX_Lumo/
#   KDX_Lumo-<version>-x64-setup.exe  the same installer for x86-64 around the
#                                     x86_64 build (the tests install both)
#   kdxctl_<version>_<arch>.deb       kdxctl for Debian and Ubuntu (the native
#                                     build), with the files of packaging/linux
# The version is the CMake project version (build/win-i686/generated).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
cd "$ROOT"
# Built first, unless the caller has just built both program folders.
[ "${KDX_PACKAGE_BUILT:-0}" = 1 ] || "$ROOT/scripts/build.sh"

header="$BUILD/win-i686/generated/kdx_version.h"
define() { sed -n -E "s/^#define $1 \"(.*)\"$/\1/p" "$header"; }
VERSION=$(define KDX_VERSION_TEXT)
PUBLISHER=$(define KDX_PUBLISHER)
[ -n "$VERSION" ] || { echo "package: no version in $header" >&2; exit 1; }

DIST="$ROOT/out/dist"
STAGE="$BUILD/package"
rm -rf "$DIST" "$STAGE"
mkdir -p "$DIST" "$STAGE"

nsis() {  # program folder, output file, extra makensis arguments...
    local dir=$1 out=$2
    shift 2
    makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DPUBLISHER="$PUBLISHER" \
        -DPROGRAM_DIR="$dir" -DICON="$BUILD/native/program-data/KDX_Lumo.ico" -DOUTFILE="$out" \
        -DPICTURES="$BUILD/native/program-data/installer" \
        "$@" "$ROOT/packaging/windows/KDX_Lumo.nsi"
}

# The Debian package, laid out as dpkg-deb takes it. The unit and the
# autostart entry of packaging/linux name kdxctl where a by-hand install puts
# it (~/.local/bin); the package's name /usr/bin/kdxctl.
deb() {
    # The tree is where dpkg-shlibdeps expects a package's files.
    local native="$BUILD/native" deb="$ROOT/packaging/deb" root="$STAGE/deb/debian/kdxctl" arch depends size
    arch=$(dpkg --print-architecture)
    local top
    top=$(sed -n -E '1s/^kdxctl \(([^)]*)\).*/\1/p' "$deb/changelog")
    [ "$top" = "$VERSION" ] || { echo "package: packaging/deb/changelog has no entry for $VERSION (its latest: $top)" >&2; exit 1; }
    local maintainer
    maintainer=$(sed -n -E '0,/^ -- /s/^ -- (.*>)  .*/\1/p' "$deb/changelog")

    install -D -m 755 "$native/kdxctl" "$root/usr/bin/kdxctl"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/kdxctl"
    install -D -m 644 -t "$root/usr/lib/udev/rules.d" "$ROOT"/packaging/linux/*.rules
    install -d "$root/usr/lib/systemd/user" "$root/etc/xdg/autostart"
    sed 's|%h/\.local/bin/kdxctl|/usr/bin/kdxctl|' "$ROOT/packaging/linux/kdxctl-run.service" >"$root/usr/lib/systemd/user/kdxctl-run.service"
    sed 's|\\\\\$HOME/\.local/bin/kdxctl|/usr/bin/kdxctl|' "$ROOT/packaging/linux/kdxctl-run.desktop" >"$root/etc/xdg/autostart/kdxctl-run.desktop"
    if grep -q '\.local/bin' "$root/usr/lib/systemd/user/kdxctl-run.service" "$root/etc/xdg/autostart/kdxctl-run.desktop"; then
        echo "package: the unit or the autostart entry still names ~/.local/bin" >&2
        exit 1
    fi
    chmod 644 "$root/usr/lib/systemd/user/kdxctl-run.service" "$root/etc/xdg/autostart/kdxctl-run.desktop"
    install -D -m 644 "$native/kdxctl.bash-completion" "$root/usr/share/bash-completion/completions/kdxctl"
    install -d "$root/usr/share/man/man1" "$root/usr/share/doc/kdxctl"
    gzip -9n <"$native/kdxctl.1" >"$root/usr/share/man/man1/kdxctl.1.gz"
    gzip -9n <"$deb/changelog" >"$root/usr/share/doc/kdxctl/changelog.gz"
    install -m 644 "$deb/copyright" "$root/usr/share/doc/kdxctl/copyright"
    [ ! -s "$deb/lintian-overrides" ] || install -D -m 644 "$deb/lintian-overrides" "$root/usr/share/lintian/overrides/kdxctl"
    chmod 644 "$root"/usr/share/man/man1/* "$root"/usr/share/doc/kdxctl/*

    # The libraries' versions as the build linked them (their symbols files).
    printf 'Source: kdxctl\n\nPackage: kdxctl\nArchitecture: any\n' >"$STAGE/deb/debian/control"
    depends=$(cd "$STAGE/deb" && dpkg-shlibdeps -O debian/kdxctl/usr/bin/kdxctl 2> >(grep -v 'should already be installed' >&2) |
        sed -n 's/^shlibs:Depends=//p')
    [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
    size=$(du -sk --apparent-size "$root" | cut -f1)

    install -d "$root/DEBIAN"
    sed -e "s|@VERSION@|$VERSION|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
        -e "s|@SIZE@|$size|" -e "s|@DEPENDS@|$depends|" "$deb/control" >"$root/DEBIAN/control"
    echo /etc/xdg/autostart/kdxctl-run.desktop >"$root/DEBIAN/conffiles"
    install -m 755 "$deb/postinst" "$deb/postrm" "$root/DEBIAN/"
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
    chmod 644 "$root"/DEBIAN/{control,conffiles,md5sums}
    dpkg-deb --root-owner-group -Zxz --build "$root" "$DIST/kdxctl_${VERSION}_${arch}.deb" >/dev/null
}
nsis "$ROOT/out/KDX_Lumo-i686" "$DIST/KDX_Lumo-$VERSION-setup.exe"
nsis "$ROOT/out/KDX_Lumo" "$DIST/KDX_Lumo-$VERSION-x64-setup.exe" -DX64

cp -r "$ROOT/out/KDX_Lumo-i686" "$STAGE/KDX_Lumo"
(cd "$STAGE" && zip -q -r -X "$DIST/KDX_Lumo-$VERSION-portable.zip" KDX_Lumo)

deb

echo "package: $VERSION"
ls -l "$DIST" | tail -n +2
