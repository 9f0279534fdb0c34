#!/usr/bin/env python3
"""What can be checked of the Android project (app/android) on a machine without the Android
SDK and NDK: the manifest (one portrait launcher activity, the others private and portrait, no
permission but the vibrator),
that its parts name each other consistently (the activity, the library SDL loads, the CMake
target, SDL_main, the icon, the dependency folder), that the Gradle scripts parse as Groovy
(Debian's groovy, up to the syntax tree: Gradle's own classes are not resolved here) and that
the dependency script is valid bash. Exits 77 (skipped) when groovy is missing, after the rest.
Usage: check_android_project.py REPO_ROOT"""
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

root = Path(sys.argv[1])
app = root / "app/android"
A = "{http://schemas.android.com/apk/res/android}"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def text(rel):
    return (root / rel).read_text(encoding="utf-8")


# The manifest.
manifest = ET.parse(app / "src/main/AndroidManifest.xml").getroot()
permissions = sorted(p.get(A + "name") for p in manifest.iter("uses-permission"))
check(permissions == ["android.permission.VIBRATE"], f"the only permission is the vibrator ({permissions})")
gles = [f.get(A + "glEsVersion") for f in manifest.iter("uses-feature") if f.get(A + "glEsVersion")]
check(gles == ["0x00030000"], f"GLES 3.0 is required ({gles})")
activities = list(manifest.iter("activity"))
launchers = [a for a in activities if any(c.get(A + "name") == "android.intent.category.LAUNCHER"
                                          for c in a.iter("category"))]
check(len(launchers) == 1, f"one launcher activity ({len(launchers)})")
activity = launchers[0] if launchers else activities[0]
name = activity.get(A + "name", "")
others = [a for a in activities if a is not activity]
check(all(a.get(A + "exported") == "false" and a.get(A + "screenOrientation") == "portrait" for a in others),
      "every other activity is private to the app and portrait")
for other in others:
    path = app / "src/main/java" / (other.get(A + "name", "").replace(".", "/") + ".java")
    check(path.exists(), f"the manifest's activity {other.get(A + 'name')} is in {path.relative_to(root)}")
check(activity.get(A + "screenOrientation") == "portrait", "the activity is portrait")
check(activity.get(A + "exported") == "true", "the activity is exported (the launcher starts it)")
actions = [a.get(A + "name") for a in activity.iter("action")]
categories = [c.get(A + "name") for c in activity.iter("category")]
check("android.intent.action.MAIN" in actions and "android.intent.category.LAUNCHER" in categories,
      "the activity is the launcher's entry")
icon = manifest.find("application").get(A + "icon")

# The activity's class, the library SDL loads, the CMake target and its entry point.
java_path = app / "src/main/java" / (name.replace(".", "/") + ".java")
check(java_path.exists(), f"the manifest's activity {name} is in {java_path.relative_to(root)}")
java = java_path.read_text(encoding="utf-8") if java_path.exists() else ""
check(re.search(r"class\s+\w+\s+extends\s+SDLActivity\b", java) is not None, "the activity subclasses SDL's SDLActivity")
libs = re.search(r"getLibraries\(\)\s*\{\s*return\s+new\s+String\[\]\s*\{([^}]*)\}", java)
libs = [s.strip().strip('"') for s in libs.group(1).split(",")] if libs else []
loads = re.findall(r'System\.loadLibrary\("([^"]+)"\)', java)
native_cmake = text("app/android/src/main/cpp/CMakeLists.txt")
targets = re.findall(r"add_library\((\w+)\s+SHARED", native_cmake)
check(libs[:1] == ["SDL2"] and len(libs) == 2 and [libs[-1]] == targets and set(loads) <= {libs[-1]},
      f"SDL loads SDL2 then the game's library, the CMake target ({libs}, {targets}, loadLibrary {loads})")
sdl_main = text("app/android/src/main/cpp/SdlMain.cpp")
check(re.search(r'extern "C"[^\n]*int SDL_main\(', sdl_main) is not None and "SdlMain.cpp" in native_cmake,
      "the library defines SDL_main (the function SDL's glue calls)")

# The Gradle scripts against the rest.
gradle = text("app/android/build.gradle")
path = re.search(r"externalNativeBuild\s*\{\s*cmake\s*\{\s*path\s+'([^']+)'", gradle)
check(path is not None and (app / path.group(1)).resolve() == (app / "src/main/cpp/CMakeLists.txt").resolve(),
      "Gradle builds the native CMake project")
check("-DKNEAD_ANDROID_DEPS=" in gradle and "KNEAD_ANDROID_DEPS" in native_cmake,
      "Gradle hands the CMake project its dependency folder")
check(icon == "@mipmap/ic_launcher" and "mipmap-xxxhdpi" in gradle and "'ic_launcher.png'" in gradle,
      f"the launcher icon the manifest names is the one Gradle takes from the content ({icon})")
check("scripts/android-deps.sh" in gradle and "sdl2-java" in gradle and "sdl2-java" in text("scripts/android-deps.sh"),
      "SDL2's Java glue comes from the dependency script into the Java sources")
properties = {}
for line in text("app/android/gradle.properties").splitlines():
    if line.strip() and not line.lstrip().startswith("#"):
        key, sep, value = line.partition("=")
        check(sep == "=", f"gradle.properties: {line!r} is a key=value line")
        properties[key.strip()] = value.strip()
check("knead.sdl2.sha256" in properties and "knead.sdl2.sha256" in gradle,
      "the SDL2 archive's digest is a Gradle property the build passes on")
r = subprocess.run(["bash", "-n", str(root / "scripts/android-deps.sh")], capture_output=True, text=True)
check(r.returncode == 0, "scripts/android-deps.sh is valid bash " + r.stderr.strip())

groovy = shutil.which("groovy")
if groovy:
    script = ("import org.codehaus.groovy.control.*\n"
              "args.each { f -> def unit = new CompilationUnit(); unit.addSource(new File(f)); "
              "unit.compile(Phases.CONVERSION) }\n")
    for rel in ("app/android/settings.gradle", "app/android/build.gradle"):
        r = subprocess.run([groovy, "-e", script, str(root / rel)], capture_output=True, text=True)
        check(r.returncode == 0, f"{rel} parses as Groovy " + (r.stderr.strip().splitlines() or [""])[0][:300])
if failures:
    print(f"android project: {len(failures)} failed")
    sys.exit(1)
if not groovy:
    print("android project: groovy is not installed; the Gradle scripts were not parsed (skipped)")
    sys.exit(77)
print("android project: all passed")
