// The browser build's GL: WebGL 2 through emscripten's OpenGL ES 3.0 headers, under the one header the
// renderer includes. WebGL 2 is always ES 3.0, which is what the two queries below report.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
