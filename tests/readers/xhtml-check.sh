#!/usr/bin/env bash
# Validates every XHTML page (.htm) under the given folders or files against the XHTML 1.0 Strict DTD
# with xmllint, offline: the DTD comes from Debian's w3c-sgml-lib through its XML catalog, and
# --nonet forbids any fetch from the network.
#   tests/readers/xhtml-check.sh DIR|FILE...
set -uo pipefail
catalog=/usr/share/xml/w3c-sgml-lib/schema/dtd/catalog.xml
if [ ! -r "$catalog" ]; then
  echo "no XML catalog at $catalog (Debian package w3c-sgml-lib)" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 DIR|FILE..." >&2
  exit 2
fi
export XML_CATALOG_FILES=$catalog
pages=0
failed=0
while IFS= read -r -d '' page; do
  # The Leaflet pages are HTML5; tests/readers/html5-check.js reads them.
  [ "$(head -c 17 "$page")" = $'<!DOCTYPE html>\r' ] && continue
  pages=$((pages + 1))
  if out=$(xmllint --valid --noout --nonet "$page" 2>&1); then
    echo "ok   $page"
  else
    failed=1
    echo "FAIL $page"
    printf '%s\n' "$out" | sed 's/^/     /'
  fi
done < <(find "$@" -name '*.htm' -type f -print0 | sort -z)
if [ "$pages" -eq 0 ]; then
  echo "no page found under: $*"
  exit 1
fi
if [ "$failed" -ne 0 ]; then echo "XHTML checks FAILED"; exit 1; fi
echo "XHTML checks passed"
