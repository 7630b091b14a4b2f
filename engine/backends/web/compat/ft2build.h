#pragma once
// The browser build has no FreeType: this header stands in for <ft2build.h> and FT_FREETYPE_H and
// offers the part of FreeType's API the engine's Label uses, drawn with stb_truetype
// (StbFreeType.cpp). Metrics follow FreeType's for unhinted outlines: linear advances, ascender rounded
// up and line height rounded to whole pixels, kerning only from a legacy 'kern' table.
#define FT_FREETYPE_H "engine/backends/web/compat/StbFreeType.h"
