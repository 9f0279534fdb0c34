#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or a library header
that only one layer may see (SDL, GL, OpenAL, JNI and Emscripten in the backends, Bullet in
physics, libcurl in services), or when a room of the game includes a room above it. The layer
pictures are docs/architecture.md.

Usage: check-layers.py [--root DIR]   (default: the repository holding this script)
"""
import argparse
import os
import re
import sys

# Each engine folder and the folders it may include directly; what those may include is
# allowed too (the closure), so the table names only the nearest layers.
LAYERS = {
    "base": [],
    "routine": ["base"],
    "assets": ["base"],
    "scene": ["routine", "assets"],
    "physics": ["scene"],
    "render": ["scene"],
    "anim": ["render"],
    "audio": ["scene"],
    "ui": ["scene"],
    "input": ["ui"],
    "io": ["base"],
    "app": ["physics", "anim", "audio", "input", "io"],
    "services": ["app"],
    "backends/gl": ["render", "ui"],
    "backends/openal": ["audio"],
    "backends/sdl": ["services", "backends/gl", "backends/openal"],
    # The browser build runs the SDL front end on Emscripten's SDL and adds the page's side.
    "backends/web": ["backends/sdl"],
    "backends/android": ["services"],
    # Tests' facilities: the visibility probe draws through the SDL front end and the renderer,
    # the audio capture mixes through the OpenAL output's loopback device.
    "testing": ["services", "backends/sdl", "backends/openal"],
}

# Each room (folder) of game/ and the rooms it may include directly, closed the same way. A
# room below the level reaches it through an interface it owns (game/core/RoomLink.h).
GAME_ROOMS = {
    "core": [],
    "services": ["core"],
    "painting": [],
    "props": ["services", "painting"],
    "dough": ["props"],
    # The catalogue names the kitchen's dough bodies, loaf and painters by type.
    "recipes": ["dough"],
    "controls": ["recipes"],
    "shop": ["services"],
    "ui": ["controls", "shop"],
    "level": ["ui"],
    "bot": ["level"],
}

# Library headers and the engine folders allowed to include them.
LIBRARIES = [
    (re.compile(r"^(SDL[^/]*\.h|SDL2/)"), ("backends/",), "SDL2"),
    (re.compile(r"^(epoxy/|GL/|GLES\d?/|EGL/|KHR/)"), ("backends/",), "OpenGL"),
    (re.compile(r"^(AL/|al\.h|alc\.h)"), ("backends/openal",), "OpenAL"),
    (re.compile(r"^jni\.h$"), ("backends/android",), "JNI"),
    (re.compile(r"^emscripten"), ("backends/web",), "Emscripten"),
    (re.compile(r"^(btBulletDynamicsCommon\.h|btBulletCollisionCommon\.h|bullet/|Bullet|LinearMath/)"),
     ("physics",), "Bullet"),
    (re.compile(r"^curl/"), ("services",), "libcurl"),
    # backends/web compiles the header-only libraries Debian ships prebuilt for the desktop only.
    (re.compile(r"^(tiny_gltf\.h|tinygltf/)"), ("assets", "backends/web"), "tinygltf"),
    (re.compile(r"^stb/"), ("assets", "backends/", "audio"), "stb"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = re.compile(r"\.(h|hpp|cpp|cc|inl)$")


def closure(table=LAYERS):
    allowed = {}

    def reach(layer, seen):
        for dep in table[layer]:
            if dep not in seen:
                seen.add(dep)
                reach(dep, seen)
        return seen

    for layer in table:
        allowed[layer] = reach(layer, {layer})
    return allowed


GAME_ALLOWED = closure(GAME_ROOMS)


def game_room(rel):
    """The room of a game path such as game/level/X.h, or None for a file directly in game/."""
    parts = rel.split("/")
    if len(parts) < 3 or parts[0] != "game":
        return None
    return parts[1]


def engine_layer(rel):
    """The layer of an engine path such as engine/backends/gl/X.h, or None."""
    parts = rel.split("/")
    if len(parts) < 3 or parts[0] != "engine":
        return None
    if parts[1] == "backends" and len(parts) >= 4:
        return "backends/" + parts[2]
    return parts[1]


def check_file(root, rel, allowed, problems):
    own = engine_layer(rel)
    in_game = rel.startswith("game/")
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.group(1), m.group(2)
            where = f"{rel}:{number}"
            if quote == '"':
                if own is None and not in_game:
                    continue
                top = target.split("/")[0]
                if top in ("app", "tests", "bench", "content"):
                    problems.append(f"{where}: includes {target}, which no engine or game code may use")
                    continue
                if own is not None and top == "game":
                    problems.append(f"{where}: engine code includes the game header {target}")
                    continue
                if in_game and top not in ("game", "engine"):
                    # A path from the file's own folder would slip past the rooms' table.
                    problems.append(f"{where}: includes {target}, which is no path from the repository's root")
                    continue
                if in_game and top == "game":
                    mine, theirs = game_room(rel), game_room(target)
                    if theirs not in GAME_ROOMS:
                        problems.append(f"{where}: includes {target} from an unknown room of the game")
                    elif mine in GAME_ROOMS and theirs not in GAME_ALLOWED[mine]:
                        problems.append(f"{where}: {mine} includes {target} from '{theirs}', a room above it")
                    continue
                if top != "engine":
                    continue
                theirs = engine_layer(target)
                if theirs is None:
                    continue
                if in_game:
                    if theirs.startswith("backends/") or theirs == "testing":
                        problems.append(f"{where}: game code includes {target} ({theirs} is not for the game)")
                    continue
                if theirs not in LAYERS:
                    problems.append(f"{where}: includes {target} from an unknown layer '{theirs}'")
                elif own in LAYERS and theirs not in allowed[own]:
                    problems.append(f"{where}: {own} includes {target} from '{theirs}', a layer it may not use")
                continue
            # A library header. The game sees the standard library only: C++ headers have no
            # extension and no folder.
            if in_game and ("/" in target or "." in target):
                problems.append(f"{where}: game includes <{target}>, which is no standard header")
                continue
            for pattern, owners, library in LIBRARIES:
                if not pattern.match(target):
                    continue
                if own is None and not in_game:
                    break
                ok = own is not None and any(own == o or (o.endswith("/") and own.startswith(o))
                                             for o in owners)
                if not ok:
                    holder = own if own else "game"
                    problems.append(f"{where}: {holder} includes the {library} header <{target}>")
                break


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    unknown = [layer for layer in LAYERS for dep in LAYERS[layer] if dep not in LAYERS]
    unknown += [room for room in GAME_ROOMS for dep in GAME_ROOMS[room] if dep not in GAME_ROOMS]
    if unknown:
        print(f"check-layers: the table names unknown layers: {unknown}", file=sys.stderr)
        return 2

    allowed = closure()
    problems = []
    files = 0
    for top in ("engine", "game"):
        base = os.path.join(root, top)
        for folder, _, names in os.walk(base):
            for name in sorted(names):
                if not SOURCE.search(name):
                    continue
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                layer = engine_layer(rel)
                if top == "engine" and layer not in LAYERS:
                    problems.append(f"{rel}: lies in '{layer}', which is no layer of the engine")
                    continue
                if top == "game" and game_room(rel) not in GAME_ROOMS:
                    problems.append(f"{rel}: lies in no room of the game (docs/architecture.md)")
                    continue
                check_file(root, rel, allowed, problems)
                files += 1
    for p in sorted(problems):
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) break the layers (docs/architecture.md)")
        return 1
    print(f"check-layers: {files} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
