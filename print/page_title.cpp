/*
 * Formats a slice's page title in a 128-byte buffer, truncating longer titles.
 */
#include "print/page_title.h"

#include <cstdio>

std::string PageTitle(const char* format, std::uint32_t slice) {
  char title[128];
  std::snprintf(title, sizeof title, format, static_cast<unsigned>(slice));
  return title;
}
