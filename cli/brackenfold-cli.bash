# bash completion for brackenfold-cli
_brackenfold_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --mode) COMPREPLY=($(compgen -W '0 1 2 3' -- "$cur")); return ;;
        --width | --height) COMPREPLY=($(compgen -W "$(seq 100 100 2000)" -- "$cur")); return ;;
        --zoom) COMPREPLY=($(compgen -W "$(seq -w 1 18)" -- "$cur")); return ;;
        --thin) COMPREPLY=($(compgen -W "$(seq 1 100)" -- "$cur")); return ;;
        --key) return ;;
        --output-dir) compopt -o filenames; COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --page) COMPREPLY=($(compgen -W 'v2 leaflet' -- "$cur")); return ;;
        -j | --jobs) COMPREPLY=($(compgen -W "0 $(seq 1 "$(nproc 2>/dev/null || echo 8)")" -- "$cur")); return ;;
    esac
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [ "$word" = -- ] && { compopt -o filenames; COMPREPLY=($(compgen -f -- "$cur")); return; }
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--mode --width --height --zoom --key --thin --marks-only --line-only
            --pan --info --earth-times --any-nmea --page --gpx -j --jobs --output-dir -q --quiet -h --help -V
            --version --' -- "$cur"))
        return
    fi
    compopt -o filenames
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _brackenfold_cli brackenfold-cli
