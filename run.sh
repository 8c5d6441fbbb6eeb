#!/usr/bin/env bash
# Installs what is missing, builds the program and its pictures, and opens the window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" run
# The program reads its pictures from bilder/ below the working directory.
cd "$root/build"
exec ./quorbel
