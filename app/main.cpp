// knead: the game's entry point.
#include "engine/core/Log.h"

int main() {
    knead::Log::Info("knead");
    return 0;
}
