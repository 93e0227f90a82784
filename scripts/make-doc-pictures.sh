#!/usr/bin/env bash
# Makes the pictures of docs/CHARACTERS.md and docs/PICTURES.md with the built `yurayu`, from the
# example scenes and the shared Fox character. Run after ./build.sh build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
YURAYU="${YURAYU:-$ROOT/build/release/bin/yurayu}"
FOX="${YURAYU_ASSETS:-$ROOT/../shared/assets}/Fox.glb"
OUT="$ROOT/docs/images"
mkdir -p "$OUT"
cd "$ROOT"

# Which way each view looks: the Fox at rest, from the front, the side and the top.
for view in front side top; do
  "$YURAYU" draw "$FOX" --config examples/bake/fox-tail.json --animation Walk --unit-scale 1 \
    --frames 0 --view "$view" -o "$OUT/fox-$view.png" >/dev/null
done
# The tutorial: the tail over the walk, as a sheet and as an animation.
"$YURAYU" draw "$FOX" --config examples/bake/fox-tail.json --animation Walk --unit-scale 1 \
  --frames 0,10,20,30 --view side -o "$OUT/fox-walk.png" >/dev/null
"$YURAYU" draw "$FOX" --config examples/bake/fox-tail.json --animation Walk --unit-scale 1 \
  --view side -o "$OUT/fox-walk.webp" >/dev/null
# The same settings read at the file's own scale: a fox sixty metres tall, whose tail gravity hardly moves.
"$YURAYU" draw "$FOX" --config examples/bake/fox-tail.json --animation Walk \
  --frames 0,10,20,30 --view side -o "$OUT/fox-walk-unscaled.png" >/dev/null 2>&1
# Horizontal locks, before and after.
for locks in without with; do
  "$YURAYU" draw "examples/scene/lock/skirt-$locks-locks.scene.json" --frames 0,20,30,45 --view top \
    -o "$OUT/skirt-$locks-locks.png" >/dev/null
done
# A plane acts on points that reach or cross it.
"$YURAYU" draw examples/scene/plane/floor.scene.json --frames 0,10,60 --view side -o "$OUT/plane.png" >/dev/null
echo "pictures in $OUT"
