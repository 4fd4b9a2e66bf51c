#!/usr/bin/env bash
# Runs a program on a virtual X display of its own: on_display.sh PROGRAM ARGS...
# Exits 77 (the test is skipped) when xvfb-run is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: the test is skipped" >&2
    exit 77
fi
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
