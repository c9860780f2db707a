#!/usr/bin/env bash
# The layer check itself: a tree with one planted upward include (receipt/ reaching into app/)
# must fail and name the file; the same tree without it must pass.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/receipt" "$tree/app"
printf '#include "receipt/Model.h"\n#include "base/StrResUnit.h"\n' >"$tree/receipt/Model.cpp"
bash "$here/check_layers.sh" "$tree"
printf '#include "app/desk/MainUnit.h"\n' >>"$tree/receipt/Model.cpp"
if out="$(bash "$here/check_layers.sh" "$tree" 2>&1)"; then
  echo "the planted upward include was not found" >&2
  exit 1
fi
grep -q 'receipt/Model.cpp:3: receipt/ includes from app/' <<<"$out"
echo "layer check: the planted include fails as it should: $out"

# A front end that decides by a catalogue text fails too.
rm -rf "$tree/receipt"
printf 'bool Busy(const std::string& t) { return t.find(msgRegisterBusy) == 0; }\n' >"$tree/app/View.cpp"
if out="$(bash "$here/check_layers.sh" "$tree" 2>&1)"; then
  echo "the planted message comparison was not found" >&2
  exit 1
fi
grep -q 'app/View.cpp:1:.*decides by a message text' <<<"$out"
echo "layer check: the planted message comparison fails as it should"
