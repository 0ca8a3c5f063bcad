// Names for the cases of value-parameterised tests. Google Test and ctest show a case's name
// after its test's; made of the case's own description, it reads, and stays the same from run
// to run, so that a test can be chosen by its whole name.
#pragma once

#include <cctype>
#include <string>

// The description with letters and digits kept and anything else made '_', the only other
// character a case's name may hold.
inline std::string ParamName(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
