#pragma once
#include <bitset>

// The character classes that decide what starts a word (parser) or a path
// (URL normalisation): 8-bit codes, fixed for the life of the program.
using TCharSet = std::bitset<256>;

// Codes 65..122: 'A'..'Z', the six characters [ \ ] ^ _ ` and 'a'..'z'.
extern const TCharSet LetterChars;
// Codes 48..57: '0'..'9'.
extern const TCharSet DigitChars;

// True when the UTF-16 unit c is below 256 and in the set.
inline bool inCharSet(const TCharSet &set, char16_t c) { return c < 256 && set.test(c); }
