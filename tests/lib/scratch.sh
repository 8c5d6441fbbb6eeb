# Sourced by the test scripts that empty a work folder named in their
# arguments.

# fresh_folder FOLDER: removes FOLDER and makes it again, empty. A name that
# cannot be a test's work folder is refused first, with the reason, and nothing
# is removed: /, a git checkout, a folder that holds this tree, the home
# folder or one that holds it.
fresh_folder() {
    local folder tree home
    [ -n "${1:-}" ] || { echo "fresh_folder: no folder named" >&2; return 2; }
    folder=$(realpath -m -- "$1")
    tree=$(realpath -m -- "$(dirname "${BASH_SOURCE[0]}")/../..")
    home=$(realpath -m -- "${HOME:-/}")
    local reason=
    if [ "$folder" = / ]; then
        reason="it is /"
    elif [ -e "$folder/.git" ]; then
        reason="it is a git checkout"
    else
        case $tree/ in "$folder"/*) reason="it holds $tree" ;; esac
        case $home/ in "$folder"/*) reason="it holds the home folder $home" ;; esac
    fi
    if [ -n "$reason" ]; then
        echo "will not use $1 as a work folder and remove it: $reason" >&2
        return 2
    fi
    rm -rf -- "$folder" && mkdir -p -- "$folder"
}
