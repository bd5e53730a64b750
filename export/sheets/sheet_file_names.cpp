/*
 * Formats zero-padded slice file names and picks their padding width.
 */
#include "export/sheets/sheet_file_names.h"

#include <cstdio>

std::string NumberedName(std::uint32_t number, int digits) {
  char name[32];
  std::snprintf(name, sizeof name, "slice-%0*u", digits, static_cast<unsigned>(number));
  return name;
}

int NumberDigits(std::uint32_t largest) {
  int digits = 1;
  for (std::uint32_t n = largest; n >= 10; n /= 10) ++digits;
  // Example: a largest number of 7 counts 1 digit, raised to 4.
  return digits < 4 ? 4 : digits;
}
