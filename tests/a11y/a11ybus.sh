#!/usr/bin/env bash
# Runs a command as on a desktop with a screen reader: on its own Xvfb, in a
# private D-Bus session with at-spi2-core's accessibility bus. Qt registers
# with the bus even though no screen reader has said that it listens.
# Usage: a11ybus.sh COMMAND [ARGS...]
set -uo pipefail

if [ -z "${QUORBEL_INSIDE_A11Y_SESSION:-}" ]; then
    source "$(dirname "$0")/../lib/xsession.sh"
    xvfb_session || exit 1
    QUORBEL_INSIDE_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$@"
    exit $?
fi

# A screen reader that starts turns the desktop's accessibility setting on
# through the launcher; that setting stays in memory, not in the user's dconf.
GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null' EXIT
bus_named() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
source "$(dirname "$0")/../lib/timelimit.sh"
wait_until 10 bus_named || echo "no accessibility bus after $(time_limit 10) s" >&2

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
