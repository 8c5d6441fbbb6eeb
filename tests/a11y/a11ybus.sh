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
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
