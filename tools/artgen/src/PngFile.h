#pragma once
// Reading and writing PNG files. Writing uses libpng at its strongest compression and stores no time
// stamp or other varying chunk, so the same picture always gives the same bytes. Rows are filtered as
// libpng finds smallest, or not at all for a picture that must decode fast (undoing the filters is most
// of a decoder's time: about 3.5 times faster for the splash's sheet, for a third more bytes).
#include "Image.h"

#include <string>

namespace artgen {

// False (and a message on stderr) when the file is missing or does not decode.
bool readPng(const std::string& path, Image& out);
enum class PngRows { Smallest, Unfiltered };
bool writePng(const std::string& path, const Image& image, PngRows rows = PngRows::Smallest);

} // namespace artgen
