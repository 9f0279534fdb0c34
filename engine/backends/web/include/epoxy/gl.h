// The GL entry points for the web build: WebGL 2 is GLES 3.0, which the renderer already
// speaks; the two loader queries it makes are answered for that one context.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
