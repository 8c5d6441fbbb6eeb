# How a folder that holds a signing key is kept, checked in one place for the
# school's repository key (scripts/make-repository.sh) and the release key
# (scripts/release.sh): a folder that no one but its owner can read, lying
# apart from everything that is handed out. Sourced; sets nothing.

# within A B: whether the path A is B or lies below it; both real paths.
within() {
    case "$1/" in "${2%/}"/*) return 0 ;; esac
    return 1
}

# key_folder_problem FOLDER: says, as a sentence, what is wrong with FOLDER as a
# key folder (not a folder, or open to group or others); says nothing of one
# that is fine or not there yet.
key_folder_problem() {
    local mode
    [ -e "$1" ] || return 0
    if [ ! -d "$1" ]; then
        echo "the key folder $1 is not a folder"
        return 0
    fi
    mode=$(stat -c %a "$1")
    [ $((8#$mode & 8#077)) = 0 ] || echo "the key folder $1 is open to others (mode $mode); chmod 700 it"
}
