// MeshRenderer is declared with its base in Renderer.h; this header is for readers who look it
// up by name.
#pragma once

#include "engine/render/Renderer.h"
