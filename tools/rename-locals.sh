#!/usr/bin/env bash
# Brings local variables and parameters to snake_case (the rules in .clang-tidy) with clang-tidy's own
# renames, then checks that nothing is left and that the tree still builds.
#   tools/rename-locals.sh           rename, update the comments that name a renamed identifier, build
#   tools/rename-locals.sh --check   only report names that break the rules; exit status 1 if there are any
#   --build DIR: the Linux build folder (default build/); --no-windows: leave build-windows/ out
# It reads the Linux build's compile database (build/, configured here when missing) and, when
# ./dev windows has made one, build-windows/'s, for the code only Windows compiles. Running it again
# on a renamed tree changes nothing. JOBS sets the parallel clang-tidy runs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
MODE=rename
LINUX=$ROOT/build
WINDOWS=$ROOT/build-windows
while [ $# -gt 0 ]; do
  case $1 in
    --check) MODE=check ;;
    --build) LINUX=$(realpath "$2"); shift ;;
    --no-windows) WINDOWS=/nonexistent ;;
    *) echo "usage: tools/rename-locals.sh [--check] [--build DIR] [--no-windows]" >&2; exit 2 ;;
  esac
  shift
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fenx-rename.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The project's own code; generated files in the build folders are left out.
FILES="^$ROOT/(src|apps|data|tests|bench|fuzz|examples)/"

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
plain() { sed 's/\x1b\[[0-9;]*m//g'; }

for tool in run-clang-tidy clang-tidy clang-apply-replacements clang-format; do
  command -v "$tool" >/dev/null || { echo "rename-locals: $tool is missing (apt-get install clang-tidy clang-tools)" >&2; exit 2; }
done

# Before renaming, configured again so that the compile databases list the sources added since the
# last build (the check, which the naming test runs inside build/, takes them as they are).
if [ ! -f "$LINUX/CMakeCache.txt" ]; then
  say "configuring $LINUX for its compile database"
  cmake -S . -B "$LINUX" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
elif [ "$MODE" = rename ]; then
  cmake -S . -B "$LINUX" >/dev/null
fi
if [ "$MODE" = rename ] && [ -f "$WINDOWS/CMakeCache.txt" ]; then cmake -S . -B "$WINDOWS" >/dev/null; fi

# clang reads the MinGW build's commands with the cross compiler's C++ library, and its own builtins.
windows_args=()
windows_files=
if [ -f "$WINDOWS/compile_commands.json" ]; then
  cxx=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' \
    "$WINDOWS/compile_commands.json")
  windows_args=(-extra-arg-before=--target=x86_64-w64-mingw32 -extra-arg-before=-nostdinc++)
  while read -r dir; do
    case $dir in */include/c++*) windows_args+=("-extra-arg-before=-isystem$(realpath "$dir")") ;; esac
  done < <(echo | "$cxx" -E -x c++ - -v 2>&1 | sed -n '/#include <...>/,/End of/p' | grep '^ /')
fi
# The sources only the Windows build sees, or whose Windows lines the Linux build skips.
list_windows_files() {
  python3 - "$LINUX/compile_commands.json" "$WINDOWS/compile_commands.json" "$ROOT" <<'EOF'
import json, re, sys
linux = {e["file"] for e in json.load(open(sys.argv[1]))}
picked = []
for e in json.load(open(sys.argv[2])):
    f = e["file"]
    if not re.match(re.escape(sys.argv[3]) + r"/(src|apps|data|tests|bench|fuzz|examples)/", f): continue
    if f not in linux or "_WIN32" in open(f, errors="replace").read(): picked.append(f)
# run-clang-tidy takes regular expressions.
print("|".join("^" + re.escape(f) + "$" for f in sorted(set(picked))))
EOF
}

# One pass of clang-tidy over a compile database: naming, and shadowing (so that a new name that now
# hides a member or an outer name shows); warnings to $2. With fix, the renames are applied after
# apply_renames has checked them.
tidy_pass() {  # build dir, log, fix|report, files regex, extra args...
  local dir=$1 log=$2 fix=() regex=$4
  [ "$3" = fix ] && fix=(-export-fixes "$log.yaml")
  shift 4
  run-clang-tidy -quiet -p "$dir" -j "$JOBS" "${fix[@]}" "$@" \
    -checks='-*,readability-identifier-naming,clang-diagnostic-shadow*' -extra-arg=-Wshadow-all \
    "$regex" 2>&1 | plain > "$log" || true
  if grep -q 'error: .*\[clang-diagnostic-error\]' "$log"; then
    echo "rename-locals: clang-tidy could not read some sources (see below); nothing can be trusted" >&2
    grep 'error: .*\[clang-diagnostic-error\]' "$log" | sort -u | head -20 >&2
    exit 2
  fi
  [ ${#fix[@]} -eq 0 ] || apply_renames "$log.yaml"
}

# Applies clang-tidy's renames, each only where the text it replaces is the old name itself: clang-tidy
# 14 also "renames" a lambda's capture-default ([&] or [=]) that captures the name, which would turn a
# capture by reference into one by copy. The pairs renamed go to $WORK/renamed.txt.
apply_renames() {  # fixes file
  [ -s "$1" ] || return 0
  mkdir -p "$WORK/fixes"
  python3 - "$1" "$WORK/fixes/renames.yaml" "$WORK/renamed.txt" <<'PY'
import re, sys, yaml
fixes = yaml.safe_load(open(sys.argv[1])) or {}
kept, pairs, texts = [], set(), {}
def text(path):
    if path not in texts: texts[path] = open(path, "rb").read()
    return texts[path]
for d in fixes.get("Diagnostics", []):
    message = d.get("DiagnosticMessage", d)
    good = []
    for r in message.get("Replacements", []):
        old = text(r["FilePath"])[r["Offset"]:r["Offset"] + r["Length"]].decode()
        if re.fullmatch(r"[A-Za-z_]\w*", old):
            good.append(r)
            pairs.add((r["FilePath"], old, r["ReplacementText"]))
    message["Replacements"] = good
    kept.append(d)
yaml.safe_dump({"MainSourceFile": "", "Diagnostics": kept}, open(sys.argv[2], "w"))
with open(sys.argv[3], "a") as out:
    for path, old, new in sorted(pairs): out.write("%s %s %s\n" % (path, old, new))
PY
  clang-apply-replacements "$WORK/fixes"
  rm -rf "$WORK/fixes"
}
# file:line:col: name and kind of each naming warning, and the shadow warnings without their lines.
naming_warnings() { grep -E "warning: invalid case style for" "$1" | sort -u || true; }
shadow_warnings() {
  grep -E 'warning: .*\[clang-diagnostic-shadow' "$1" | sed -E 's/:[0-9]+:[0-9]+: /: /' | sort -u || true
}

passes() {  # fix|report, log prefix
  local start=$SECONDS
  say "clang-tidy over build/ ($JOBS at a time)"
  tidy_pass "$LINUX" "$WORK/$2-linux.log" "$1" "$FILES"
  if [ ${#windows_args[@]} -gt 0 ]; then
    windows_files=$(list_windows_files)
    if [ -n "$windows_files" ]; then
      say "clang-tidy over build-windows/ (the sources with Windows-only lines)"
      tidy_pass "$WINDOWS" "$WORK/$2-windows.log" "$1" "$windows_files" "${windows_args[@]}"
    fi
  else
    say "no build-windows/compile_commands.json: Windows-only lines not read (run ./dev windows first)"
  fi
  cat "$WORK/$2"-*.log > "$WORK/$2.log"
  echo "   ($((SECONDS - start)) s)"
}

if [ "$MODE" = check ]; then
  passes report check
  left=$(naming_warnings "$WORK/check.log")
  if [ -n "$left" ]; then
    echo "$left" | sed "s|$ROOT/||"
    echo "rename-locals: $(echo "$left" | wc -l) names break the naming rules (tools/rename-locals.sh renames them)"
    exit 1
  fi
  echo "rename-locals: every local variable and parameter follows the naming rules"
  exit 0
fi

# The layout step and the review read git diff: the renames start from a tree without changes.
if [ -n "$(git status --porcelain --untracked-files=no -- src apps data tests bench fuzz examples)" ]; then
  echo "rename-locals: commit or stash the changes in the sources first" >&2
  exit 2
fi
start=$SECONDS
passes fix before
echo "   $(naming_warnings "$WORK/before.log" | wc -l) declarations renamed"
touch "$WORK/renamed.txt"

# Comments that name a renamed identifier, in the file where it was renamed: updated when the old
# name is gone from that file's code (else the comment may mean another thing of that name: listed).
say "updating the comments that name a renamed identifier"
python3 - "$WORK/renamed.txt" "$ROOT" <<'EOF'
import re, sys
root = sys.argv[2]
renames = {}
for line in open(sys.argv[1]):
    path, old, new = line.split()
    renames.setdefault(path, {})[old] = new
def split(line):  # code and // comment of one line, strings and character literals minded
    i, quote = 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\": i += 1
            elif c == quote: quote = None
        elif c in "\"'": quote = c
        elif line.startswith("//", i): return line[:i], line[i:]
        i += 1
    return line, ""
for path, olds in sorted(renames.items()):
    lines = open(path).read().split("\n")
    code = "\n".join(split(l)[0] for l in lines)
    changed = False
    for old, new in sorted(olds.items()):
        pattern = re.compile(r"\b%s\b" % old)
        if pattern.search(code):
            print("   %s: '%s' is still a name in its code: its comments left as they are" % (path[len(root) + 1:], old))
            continue
        for n, l in enumerate(lines):
            c, comment = split(l)
            if pattern.search(comment):
                lines[n] = c + pattern.sub(new, comment)
                changed = True
    if changed: open(path, "w").write("\n".join(lines))
EOF

# The renamed lines are laid out again (.clang-format), those lines only: a longer name moves what
# is aligned under it.
say "laying out the renamed lines again"
git diff -U0 --no-color -- src apps data tests bench fuzz examples | python3 -c '
import re, sys, subprocess
path, lines = None, {}
for line in sys.stdin:
    if line.startswith("+++ "): path = line[6:].strip(); continue
    m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
    if m and path and int(m.group(2) or 1):
        first, count = int(m.group(1)), int(m.group(2) or 1)
        lines.setdefault(path, []).append("--lines=%d:%d" % (first, first + count - 1))
for path, ranges in sorted(lines.items()): subprocess.run(["clang-format", "-i"] + ranges + [path], check=True)
'

say "checking what is left"
passes report after
left=$(naming_warnings "$WORK/after.log")
new_shadows=$(comm -13 <(shadow_warnings "$WORK/before.log") <(shadow_warnings "$WORK/after.log"))
status=0
if [ -n "$left" ]; then
  echo "rename-locals: not renamed (in a macro, or a clash clang-tidy refused); rename these by hand:"
  echo "$left" | sed "s|$ROOT/|   |"
  status=1
fi
if [ -n "$new_shadows" ]; then
  echo "rename-locals: these new names hide another declaration; check each use still means the same:"
  echo "$new_shadows" | sed "s|$ROOT/|   |"
  status=1
fi
# Structured bindings are not declarations clang-tidy checks.
bindings=$(grep -rnE 'auto *&{0,2} *\[[^]]*\b[a-z]+[A-Z]\w*' src apps data tests bench fuzz examples \
  --include='*.cpp' --include='*.h' || true)
if [ -n "$bindings" ]; then
  echo "rename-locals: structured bindings in camelCase (rename by hand):"
  echo "$bindings" | sed 's/^/   /'
  status=1
fi
echo "   renaming took $((SECONDS - start)) s"

say "building build/"
cmake --build "$LINUX" -j "$JOBS" >"$WORK/build.log" 2>&1 || { tail -40 "$WORK/build.log"; exit 1; }
if [ -f "$WINDOWS/build.ninja" ]; then
  say "building build-windows/"
  cmake --build "$WINDOWS" -j "$JOBS" >"$WORK/build-windows.log" 2>&1 || { tail -40 "$WORK/build-windows.log"; exit 1; }
fi
echo "rename-locals: done in $((SECONDS - start)) s; now run ./dev test (and ./dev windows) and read git diff"
exit $status
