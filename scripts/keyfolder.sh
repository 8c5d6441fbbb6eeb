# How a folder that holds a signing key is kept, checked in one place for the
# school's repository key (scripts/make-repository.sh) and the release key
# (scripts/release.sh): a folder of the user who signs with it, that no one
# else can read or write, lying apart from everything that is handed out; and
# so the file that holds the key's passphrase. Sourced; sets nothing.

# within A B: whether the path A is B or lies below it; both real paths.
within() {
    case "$1/" in "${2%/}"/*) return 0 ;; esac
    return 1
}

# private_problem WHAT PATH MODE: says, as a sentence, why PATH, named WHAT,
# is not kept for the user who runs this alone: it is another user's, or open
# to group or others (MODE is the mode it should have). Whoever owns a key
# folder can put a key of their own in it, which would then sign and be handed
# out as ours; gpg only warns of that.
private_problem() {
    local what=$1 path=$2 want=$3 mode
    if [ "$(stat -c %u "$path")" != "$EUID" ]; then
        echo "the $what $path belongs to $(stat -c %U "$path"), not to $(id -un "$EUID" 2>/dev/null || echo "user $EUID"), who runs this; chown it"
        return 0
    fi
    mode=$(stat -c %a "$path")
    [ $((8#$mode & 8#077)) = 0 ] || echo "the $what $path is open to others (mode $mode); chmod $want it"
}

# key_folder_problem FOLDER: what is wrong with FOLDER as a key folder (not a
# folder, another user's, or open to others), as a sentence; says nothing of
# one that is fine or not there yet.
key_folder_problem() {
    [ -e "$1" ] || return 0
    if [ ! -d "$1" ]; then
        echo "the key folder $1 is not a folder"
        return 0
    fi
    private_problem "key folder" "$1" 700
}

# passphrase_file_problem FILE: the same of the file that holds a key's
# passphrase, which must be there.
passphrase_file_problem() {
    if [ ! -f "$1" ] || [ ! -r "$1" ]; then
        echo "the passphrase file $1 cannot be read"
    elif [ -z "$(head -n 1 -- "$1")" ]; then
        echo "the passphrase file $1 holds no passphrase in its first line"
    else
        private_problem "passphrase file" "$1" 600
    fi
}
