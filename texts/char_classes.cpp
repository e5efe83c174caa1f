/*
 * Builds the two fixed character sets from inclusive ranges of codes while static objects are
 * initialised.
 */
#include "texts/char_classes.h"

namespace {
TCharSet range(unsigned from, unsigned to)
{
    TCharSet s;
    for (unsigned c = from; c <= to; ++c)
        s.set(c);
    return s;
}
} // namespace

const TCharSet LetterChars = range(65, 122);
const TCharSet DigitChars = range(48, 57);
