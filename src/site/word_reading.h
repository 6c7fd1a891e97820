// The reading of one level word in words, as the site's hover text prints it: "empty", "BACK1.FT1
// frame 5, low bits 3", "object 55, letter F", "word from 0x3100 up, drawn as object 18".
#pragma once

#include <cstdint>
#include <string>

namespace fenx::site {

// extension: the level's own (tile files are named by it), without the dot.
std::string WordReading(uint16_t word, const std::string& extension);

}  // namespace fenx::site
