// Doubles as the shortest decimal that reads back as the same double, the
// text std::to_chars(first, last, value) gives, only faster for the values
// an outline document is made of.
#pragma once

// At least this many characters must be free at `out`.
inline constexpr int kShortestNumberChars = 32;

// Writes the text of `value` (finite) at `out`; returns the end.
char* WriteShortestNumber(char* out, double value);
