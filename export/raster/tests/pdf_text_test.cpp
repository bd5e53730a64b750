// Text strings in the PDF's metadata and outline: ASCII stays the literal it
// always was; a name with other characters is UTF-16BE, which pdfinfo and
// every viewer read back as written.
#include <gtest/gtest.h>

#include "export/raster/pdf_writer.h"

TEST(PdfLiteral, AsciiStaysALiteralAndTheRestIsUtf16) {
  const struct {
    const char* text;
    const char* pdf;
  } cases[] = {
      {"part.stl", "(part.stl)"},
      {"a(b)\\c", "(a\\(b\\)\\\\c)"},
      {"", "()"},
      // U+00E8 and U+00E7: two bytes each in UTF-8, one unit each in UTF-16.
      {"pi\xC3\xA8" "ce fa\xC3\xA7" "ade.stl", "<FEFF0070006900E80063006500200066006100E7006100640065002E00730074006C>"},
      // U+20AC, three bytes; U+1F600, four bytes and a surrogate pair.
      {"\xE2\x82\xAC", "<FEFF20AC>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
      // Not UTF-8: a lone continuation byte, an overlong '/', a cut sequence.
      {"a\x80" "b", "<FEFF0061FFFD0062>"},
      {"\xC0\xAF", "<FEFFFFFDFFFD>"},
      {"\xE2\x82", "<FEFFFFFDFFFD>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PdfLiteral(c.text), c.pdf);
  }
}
