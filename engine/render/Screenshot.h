// Screenshots: the current context's frame (read before Swap) written as a PNG.
#pragma once

#include <string>

namespace ff {

// Reads the back buffer of the current context at its drawable size and writes it to path as an
// RGB PNG, top row first. False and one error line when there is no context or the file cannot be
// written.
bool ReadPixelsToPng(const std::string& path);

}  // namespace ff
