#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own layer.

The layers look down: platform < engine < game < presentation < scene < screens. Only the game's
composition unit, which creates the roster of every folder, may include upwards.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "engine": 1, "game": 2, "presentation": 3, "scene": 4, "screens": 5}
ALLOWED = {pathlib.Path("game/game_composition.cpp")}
INCLUDE = re.compile(r'#include\s+"([a-z_]+)/')

root = pathlib.Path(__file__).resolve().parent.parent
bad = []
for layer, rank in RANK.items():
    for path in sorted((root / layer).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root)
        if relative in ALLOWED:
            continue
        above = sorted({m for m in INCLUDE.findall(path.read_text(errors="replace"))
                        if RANK.get(m, -1) > rank})
        if above:
            bad.append(f"{relative} includes {', '.join(above)}")
for line in bad:
    print(f"layers: {line}", file=sys.stderr)
sys.exit(1 if bad else 0)
