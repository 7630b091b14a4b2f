#pragma once
// Reading and writing PNG files. Writing uses libpng at its strongest compression and stores no time
// stamp or other varying chunk, so the same picture always gives the same bytes.
#include "Image.h"

#include <string>

namespace artgen {

// False (and a message on stderr) when the file is missing or does not decode.
bool readPng(const std::string& path, Image& out);
bool writePng(const std::string& path, const Image& image);

} // namespace artgen
