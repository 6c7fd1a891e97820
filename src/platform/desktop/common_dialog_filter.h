// The open-file dialog's filter in the form that the Windows common dialogs take, built from the
// parsed filter text; kept apart from the Win32 code so that every system's tests check it.
#pragma once

#include <string>

#include "platform/desktop/file_filter.h"

namespace fenx {

// The description, a NUL, the patterns joined by ';' ("*.FT1;*.FT2;*.FT3"; "*.*" when the filter
// lists every file), a NUL and the NUL that ends the list: "Fenx Data Files (*.FT1, FT2, FT3)\0
// *.FT1;*.FT2;*.FT3\0\0". UTF-8; an empty description shows the patterns instead.
inline std::string CommonDialogFilter(const TFileFilter& filter) {
  std::string patterns;
  for (const std::string& extension : filter.extensions) {
    if (extension == "*") {
      patterns.clear();
      break;
    }
    if (!patterns.empty()) patterns += ';';
    patterns += "*." + extension;
  }
  if (patterns.empty()) patterns = "*.*";
  const std::string& description = filter.description.empty() ? patterns : filter.description;
  return description + '\0' + patterns + '\0' + '\0';
}

}  // namespace fenx
