// The Android entry point: SDL's Java glue loads libknead.so last and calls SDL_main in it on
// its game thread. The content, packed as the app's assets, is unpacked into the app's own
// storage first (the game reads its content as files), then the game runs as on the desktop.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/backends/sdl/ContentUnpack.h"

// app/main.cpp's main, renamed by the Android build (src/main/cpp/CMakeLists.txt).
int KneadMain(int argc, char** argv);

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char** argv) {
    // On Android the app's internal storage (where the data folder is too); elsewhere (the
    // host test of this file) the user's data folder for the game.
    char* storage = SDL_GetPrefPath("knead", "knead");
    if (!storage) {
        SDL_Log("knead: no storage folder: %s", SDL_GetError());
        return 1;
    }
    std::string content = std::string(storage) + "content";
    SDL_free(storage);
    std::string problem;
    if (!knead::UnpackContent("content", content, problem)) {
        SDL_Log("knead: cannot unpack the content: %s", problem.c_str());
        return 1;
    }
    std::vector<std::string> args(argv, argv + argc);
    if (args.empty()) args.push_back("knead");
    args.push_back("--content");
    args.push_back(content);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return KneadMain(static_cast<int>(args.size()), pointers.data());
}
