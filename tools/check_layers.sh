#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a folder it may not use.
# The layers run one way: base < platform < board < eval < search < protocol < api < cli; the
# tablebase folder uses only board, platform and base, and search and everything above it may
# use the tablebase folder. The table generator (tbgen) uses tablebase, board and platform,
# and only cli may use it. include/kestrane.h (the host's view) is outside the layers.
# Also fails when Windows-or-POSIX code (_WIN32, _MSC_VER, __MINGW32__) stands outside
# src/platform/, the one folder that knows the two apart.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [platform]="base platform"
  [board]="base platform board"
  [eval]="base platform board eval"
  [tablebase]="base platform board tablebase"
  [tbgen]="base platform board tablebase tbgen"
  [search]="base platform board eval tablebase search"
  [protocol]="base platform board eval tablebase search protocol"
  [api]="base platform board eval tablebase search protocol api"
  [cli]="base platform board eval tablebase tbgen search protocol api cli"
)

status=0
for folder in src/*/; do
  layer=$(basename "$folder")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "src/$layer: a folder outside the layers; add it to tools/check_layers.sh and the README"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    [ -n "${allowed[$target]+set}" ] || continue  # not a layer folder
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $layer/ may not include $target/ (${text#"${text%%[![:space:]]*}"})"
        status=1
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder" || true)
done

# System tests belong in src/platform/.
while IFS=: read -r file line text; do
  case "$file" in
    src/platform/*) ;;
    *)
      echo "$file:$line: a system test outside src/platform/ (${text#"${text%%[![:space:]]*}"})"
      status=1
      ;;
  esac
done < <(grep -rnE '\b(_WIN32|_MSC_VER|__MINGW32__)\b' src || true)

[ "$status" -eq 0 ] && echo "layers: every include runs downwards, and only src/platform/ knows the system"
exit "$status"
