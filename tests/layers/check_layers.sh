#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. Each folder may include
# only from itself and the folders named for it below; app/ stands on everything. The front ends
# in app/ never compare a message text of the catalogue.
#   check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
declare -A allowed=(
  [platform]="platform"
  [base]="base platform"
  [register]="register platform"
  [serial]="serial platform"
  [receipt]="receipt base platform"
  [printer]="printer serial base platform"
  [journal]="journal serial base platform"
  [devsim]="devsim serial platform"
  [net]="net platform"
  [refund]="refund register receipt printer journal serial base platform"
)
bad=0
for layer in "${!allowed[@]}"; do
  [ -d "$root/$layer" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    target="$(sed -E 's/.*#include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${rest#*:}")"
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $layer/ includes from $target/, a layer above it" >&2
      bad=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' \
             "$root/$layer" || true)
done
# The front ends tell failures and questions apart by their kinds: a front end that compares a
# catalogue text (msg...) would change its behaviour with a change of wording.
if [ -d "$root/app" ]; then
  while IFS= read -r hit; do
    echo "${hit#"$root"/}: a front end decides by a message text" >&2
    bad=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' \
             '(find|rfind|compare|StartsWith|Contains|starts_with)\((\*?msg[A-Z]|[A-Za-z_.]+, *\*?msg[A-Z])|[!=]= *\*?msg[A-Z]|msg[A-Za-z]+ *[!=]=' \
             "$root/app" || true)
fi
[ "$bad" = 0 ] && echo "layers: no include runs up the layers, no front end compares a message"
exit "$bad"
