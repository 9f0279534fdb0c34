#!/usr/bin/env python3
"""The layer check itself: small source trees with one include each, and whether the check
passes them. Run by CTest as LayerCheckCases."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-layers.py")

# (file, its one include line, whether the check must pass it)
CASES = [
    ("engine/render/A.cpp", '#include "engine/scene/World.h"', True),
    ("engine/render/A.cpp", '#include "engine/app/AppRunner.h"', False),     # upward
    ("engine/routine/A.cpp", '#include "engine/scene/Component.h"', False),  # the old cycle
    ("engine/anim/A.cpp", '#include "engine/render/Renderer.h"', True),
    ("engine/physics/A.cpp", "#include <btBulletDynamicsCommon.h>", True),
    ("engine/ui/A.cpp", "#include <btBulletDynamicsCommon.h>", False),
    ("engine/app/A.cpp", "#include <SDL.h>", False),
    ("engine/backends/sdl/A.cpp", "#include <SDL.h>", True),
    ("engine/services/A.cpp", "#include <curl/curl.h>", True),
    ("engine/render/A.cpp", "#include <curl/curl.h>", False),
    ("engine/scene/A.cpp", '#include "game/level/LevelManager.h"', False),
    ("engine/nowhere/A.cpp", '#include "engine/base/Log.h"', False),        # no such layer
    ("game/level/A.cpp", '#include "engine/physics/RigidBody.h"', True),
    ("game/level/A.cpp", '#include "engine/backends/gl/GlRenderer.h"', False),
    ("game/level/A.cpp", '#include "engine/testing/RecordingJavaBridge.h"', False),
    ("game/level/A.cpp", "#include <AL/al.h>", False),
    # The tests' facilities draw through the front end, but see GL only through it.
    ("engine/testing/A.cpp", '#include "engine/backends/sdl/SdlFrontEnd.h"', True),
    ("engine/testing/A.cpp", "#include <epoxy/gl.h>", False),
    ("engine/backends/gl/A.cpp", '#include "engine/testing/VisibilityProbe.h"', False),
    ("game/level/A.cpp", "#include <vector>", True),
    ("engine/testing/A.cpp", '#include "engine/backends/openal/OpenAlOutput.h"', True),
    ("engine/testing/A.cpp", "#include <AL/al.h>", False),                 # only through the backend
    ("game/level/A.cpp", "#include <nlohmann/json.hpp>", False),
    # The game's rooms: downward includes pass, also across several rooms; upward ones and the
    # old cycles (a prop, the dough, a control or a screen including the level; the catalogue
    # dressing the interface; the core calling the analytics; the shops reaching the screens)
    # are reported.
    ("game/level/A.cpp", '#include "game/props/Mixer.h"', True),
    ("game/bot/A.cpp", '#include "game/core/GameManager.h"', True),
    ("game/services/A.cpp", '#include "game/core/GameManager.h"', True),
    ("game/dough/A.cpp", '#include "game/props/FillingAdhesive.h"', True),
    ("game/recipes/A.cpp", '#include "game/dough/DoughController.h"', True),
    ("game/ui/A.cpp", '#include "game/shop/ShopLinks.h"', True),
    ("game/ui/A.cpp", '#include "game/controls/UI_MixingJoystick.h"', True),
    ("game/props/A.cpp", '#include "game/level/LevelManager.h"', False),
    ("game/dough/A.cpp", '#include "game/level/LevelManager.h"', False),
    ("game/controls/A.cpp", '#include "game/level/LevelManager.h"', False),
    ("game/ui/A.cpp", '#include "game/level/LevelManager.h"', False),
    ("game/controls/A.cpp", '#include "game/ui/UI_MainManager.h"', False),
    ("game/recipes/A.cpp", '#include "game/ui/UI_MainManager.h"', False),
    ("game/props/A.cpp", '#include "game/dough/DoughController.h"', False),
    ("game/core/A.cpp", '#include "game/services/AmplitudeHelper.h"', False),
    ("game/core/A.cpp", '#include "game/recipes/FlourData.h"', False),
    ("game/shop/A.cpp", '#include "game/ui/UI_Shop.h"', False),
    ("game/painting/A.cpp", '#include "game/core/GameManager.h"', False),
    ("game/level/A.cpp", '#include "game/bot/Bot.h"', False),
    ("game/level/A.cpp", '#include "game/nowhere/X.h"', False),        # no such room
    ("game/nowhere/A.cpp", '#include "game/core/GameManager.h"', False),
    ("game/A.cpp", '#include "game/core/GameManager.h"', False),         # in no room
    ("game/props/A.cpp", '#include "../level/LevelManager.h"', False),   # not from the root
    ("game/level/A.cpp", '#include "LevelManager.h"', False),
]


def run_case(rel, line):
    with tempfile.TemporaryDirectory(prefix="knead-layers-") as root:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            f.write("// fixture\n" + line + "\n")
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    failed = 0
    for rel, line, ok in CASES:
        code, out = run_case(rel, line)
        passed = code == 0
        if passed != ok or (not ok and rel not in out):
            failed += 1
            print(f"FAIL {rel}: {line!r}: expected {'pass' if ok else 'a report'}, got exit {code}\n{out}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
