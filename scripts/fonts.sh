# The font files that fontconfig has for a face; sourced by scripts/windows.sh,
# which ships them beside the program.

# font_file FACE: the file of FACE ("Family" or "Family:bold"), or one line on
# standard error and status 1 when fontconfig has no such font. fc-match
# itself never fails: it hands out its nearest font, DejaVu Sans as often as
# not, which would then be shipped in the asked font's place.
font_file() {
    local face=$1 family=${1%%:*} found names weight slant file
    found=$(fc-match -f '%{family}\n%{weight}\n%{slant}\n%{file}\n' "$face") || return 1
    { read -r names; read -r weight; read -r slant; read -r file; } <<<"$found"
    if ! tr ',' '\n' <<<"$names" | grep -qxF "$family"; then
        echo "no font \"$face\": fontconfig has only $names (${file:-no file})" >&2
        return 1
    fi
    # 200 is fontconfig's bold; a face asked without a weight is the regular one.
    local bold=no heavy=no
    [[ $face == *:bold ]] && bold=yes
    [ "${weight:-0}" -ge 200 ] 2>/dev/null && heavy=yes
    if [ "$bold" != "$heavy" ]; then
        echo "no font \"$face\": fontconfig has only $names of weight $weight ($file)" >&2
        return 1
    fi
    # The faces shipped are upright; 0 is fontconfig's roman.
    if [ "${slant:-0}" != 0 ]; then
        echo "no font \"$face\": fontconfig has only a slanted $names (slant $slant, $file)" >&2
        return 1
    fi
    [ -f "$file" ] || { echo "no font \"$face\": fontconfig names $file, which is not there" >&2; return 1; }
    echo "$file"
}
