#!/usr/bin/env bash
# Runs one end-to-end case: run_case.sh PROGRAM CASE_FILE WORK_DIR
#
# A case file holds sections, each opened by a marker line:
#
#     Anything before the first marker is a comment.
#     --- script
#     wait 3.5
#     dump
#     --- stdout
#     ...the expected standard output...
#     --- stderr
#     ...the expected standard error (none: it must be empty)...
#     --- exit
#     0                 (none: 0)
#     --- file out/layout.json
#     ...the expected content of a file the script writes, relative to the run's folder...
#     --- png out/shot.png
#     800 x 600         (a PNG picture the script writes, checked by its signature and size)
#
# The script section is handed to the program in ROVIR_SCRIPT. Trailing blank lines of a section and
# of the output are not compared. The program runs in WORK_DIR/run with a clean environment (fonts
# from the project's fonts.conf), so that the same case gives the same output everywhere.
set -u

program=$1
case_file=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
fonts=${ZED_FONTS_CONF:-$here/../support/fonts.conf}

rm -rf "$work"
mkdir -p "$work/run" "$work/expected" "$work/home"

# Split the case into its sections.
awk -v dir="$work/expected" '
    /^--- (script|stdout|stderr|exit)[ \t]*$/ {
        section = $2; file = dir "/" section; printf "" > file; next
    }
    /^--- file / {
        name = substr($0, 10); sub(/[ \t]+$/, "", name); count += 1
        file = dir "/file." count; printf "" > file
        print name > (dir "/files.list"); next
    }
    /^--- png / {
        name = substr($0, 9); sub(/[ \t]+$/, "", name); pngs += 1
        file = dir "/png." pngs; printf "" > file
        print name > (dir "/pngs.list"); next
    }
    file != "" { print > file }
' "$case_file"

if [ ! -f "$work/expected/script" ]; then
    echo "the case has no --- script section: $case_file" >&2
    exit 1
fi

# A text without its trailing blank lines.
trimmed() {
    awk '{ lines[NR] = $0 } END { n = NR; while (n > 0 && lines[n] == "") n--; for (i = 1; i <= n; i++) print lines[i] }' "$1"
}

script=$(cat "$work/expected/script")
# Leak reports stay on (the sanitizer's own options are passed on), but the statistics of known
# leaks of system libraries must not end up among the program's standard error.
lsan_options="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
(
    cd "$work/run" &&
    env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
        XDG_CACHE_HOME="$work/home/cache" FONTCONFIG_FILE="$fonts" LC_ALL=C.UTF-8 TZ=UTC \
        ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} LSAN_OPTIONS="$lsan_options" \
        ${UBSAN_OPTIONS+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        ROVIR_SCRIPT="$script" "$program" >"$work/stdout" 2>"$work/stderr"
)
code=$?

failed=0
compare() { # what, expected file, actual file
    if ! diff -u --label "expected $1" --label "actual $1" <(trimmed "$2") <(trimmed "$3"); then
        failed=1
    fi
}

: >"$work/empty"
expected_of() { if [ -f "$work/expected/$1" ]; then echo "$work/expected/$1"; else echo "$work/empty"; fi; }
compare stdout "$(expected_of stdout)" "$work/stdout"
compare stderr "$(expected_of stderr)" "$work/stderr"

expected_code=0
if [ -f "$work/expected/exit" ]; then
    expected_code=$(tr -d ' \t\r\n' <"$work/expected/exit")
    expected_code=${expected_code:-0}
fi
if [ "$code" != "$expected_code" ]; then
    echo "exit code: expected $expected_code, got $code"
    failed=1
fi

if [ -f "$work/expected/files.list" ]; then
    n=0
    while IFS= read -r name; do
        n=$((n + 1))
        if [ ! -f "$work/run/$name" ]; then
            echo "the script wrote no file $name"
            failed=1
            continue
        fi
        compare "file $name" "$work/expected/file.$n" "$work/run/$name"
    done <"$work/expected/files.list"
fi

# A PNG picture: its signature, then the width and height of its header chunk.
png_size() {
    local bytes
    bytes=$(od -An -v -tu1 -N24 "$1" | tr -s ' \n' ' ')
    set -- $bytes
    if [ $# -lt 24 ] || [ "$1 $2 $3 $4 $5 $6 $7 $8" != "137 80 78 71 13 10 26 10" ]; then
        echo "not a PNG picture"
        return
    fi
    shift 16
    echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) x $(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

if [ -f "$work/expected/pngs.list" ]; then
    n=0
    while IFS= read -r name; do
        n=$((n + 1))
        if [ ! -f "$work/run/$name" ]; then
            echo "the script wrote no file $name"
            failed=1
            continue
        fi
        png_size "$work/run/$name" >"$work/png.$n"
        compare "picture $name" "$work/expected/png.$n" "$work/png.$n"
    done <"$work/expected/pngs.list"
fi

if [ "$failed" != 0 ]; then
    echo "--- case: $case_file (output kept in $work)"
fi
exit "$failed"
