// The job title of a slice's page ("Slice 12", "Slice 13 (empty)"): the
// window names its print jobs with it, and the export its pages and bookmarks.
#pragma once

#include <cstdint>
#include <string>

// `format` is a text of the table (pageTitle, pageTitleEmpty, ...) with one
// unsigned conversion for the slice number.
std::string PageTitle(const char* format, std::uint32_t slice);
