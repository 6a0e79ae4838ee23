#!/bin/sh
# Every option that brackenfold-cli --help lists is in its man page and its bash completion, so a
# new option cannot reach users undocumented. Usage: cli_docs_check.sh CLI MANPAGE COMPLETION
set -u
cli=$1 manpage=$2 completion=$3
options=$("$cli" --help | grep -o '^  \(-[a-zA-Z], \)\{0,1\}--[a-z][a-z-]*' | grep -o -- '-[a-zA-Z-]*' | sort -u)
[ -n "$options" ] || { echo "cli_docs_check: --help lists no options" >&2; exit 1; }
missing=0
for option in $options; do
  roff=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
  grep -q -- "$roff" "$manpage" || { echo "cli_docs_check: $option is not in $manpage" >&2; missing=1; }
  grep -Eq -- "(^|[ '(|])$option([ ')|]|$)" "$completion" ||
    { echo "cli_docs_check: $option is not in $completion" >&2; missing=1; }
done
exit "$missing"
