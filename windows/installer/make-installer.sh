#!/usr/bin/env bash
# Builds the Windows installer from the folder of the zip (windows/build.sh runs it; the installer
# tests build an older version with it too).
#
#   windows/installer/make-installer.sh PACKAGE ICON VERSION OUTFILE
#     PACKAGE   build-windows/fenx-windows: every file in it is installed, and removed by the uninstaller
#     ICON      fenxview.ico
#     VERSION   the version shown in "Apps & features" (digits and dots, such as 1.0)
#     OUTFILE   the installer to write, such as build-windows/fenx-1.0-setup.exe
# Needs makensis (Debian's nsis). The list of files goes to OUTFILE's folder as fenx-files-VERSION.nsh.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: windows/installer/make-installer.sh PACKAGE ICON VERSION OUTFILE" >&2; exit 2; }
package=$(cd "$1" && pwd)
icon=$(realpath "$2")
version=$3
out=$(realpath -m "$4")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

[[ "$version" =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || { echo "make-installer.sh: '$version' is no version (digits and dots)" >&2; exit 2; }
[ -f "$icon" ] || { echo "make-installer.sh: $icon: no such icon" >&2; exit 1; }
[ -f "$package/fenxview.exe" ] && [ -f "$package/tiled/fenx-level.js" ] \
  || { echo "make-installer.sh: $package lacks fenxview.exe or tiled/fenx-level.js" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-installer.sh: makensis not found (apt-get install nsis)" >&2; exit 1; }
# The four numbers of a Windows file version.
file_version=$version
while [[ ! "$file_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; do file_version+=.0; done

# Two macros: the files with the folders they go into, and their removal, deepest folders last.
files=$(dirname "$out")/fenx-files-$version.nsh
mkdir -p "$(dirname "$out")"
/usr/bin/python3 - "$package" "$files" <<'PY'
import os, re, sys
package, out = sys.argv[1], sys.argv[2]
safe = re.compile(r'^[^"$`\\]+$')  # nothing NSIS would read as a variable, an escape or a quote's end
folders, files = [], []
for root, dirs, names in os.walk(package):
    dirs.sort()
    rel = os.path.relpath(root, package)
    rel = "" if rel == "." else rel
    if rel:
        folders.append(rel)
    for name in sorted(names):
        files.append((rel, name))
for path in folders + [os.path.join(r, n) for r, n in files]:
    if not safe.match(path):
        sys.exit("make-installer.sh: %s: a name NSIS cannot take as it is" % path)
win = lambda rel: rel.replace("/", "\\")
with open(out, "w", encoding="utf-8") as f:
    f.write("; The files of %s (written by windows/installer/make-installer.sh).\n" % package)
    f.write("!macro FenxInstallFiles\n")
    for rel in [""] + folders:
        f.write('  SetOutPath "$INSTDIR%s"\n' % ("\\" + win(rel) if rel else ""))
        for r, name in files:
            if r == rel:
                f.write('  File "%s"\n' % os.path.join(package, r, name))
    f.write("!macroend\n!macro FenxRemoveFiles\n")
    for r, name in files:
        f.write('  Delete "$INSTDIR\\%s"\n' % win(os.path.join(r, name)))
    for rel in sorted(folders, key=lambda p: -p.count("/")):
        f.write('  RMDir "$INSTDIR\\%s"\n' % win(rel))
    f.write("!macroend\n")
PY

makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$file_version" -DPACKAGE="$package" \
         -DFILES="$files" -DICON="$icon" -DOUTFILE="$out" "$here/fenx.nsi"
