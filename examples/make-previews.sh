#!/usr/bin/env bash
# Regenerates the preview picture of every example scene (examples/NAME.png)
# with the program itself. The meshes go to a scratch folder.
#   examples/make-previews.sh [path/to/facetforge]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/release/facetforge}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for scene in "$here"/*.pov; do
  name="$(basename "$scene" .pov)"
  "$program" --quiet --no-progress -o "$scratch/$name.obj" --preview "$here/$name.png" "$scene"
  echo "$name.png"
done
