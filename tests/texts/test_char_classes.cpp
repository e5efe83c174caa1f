/*
 * Checks both character sets: letters run from capital A to small z, so the six ASCII signs
 * between Z and a count as letters, while non-ASCII letters, @, { and digits do not; digits are
 * exactly 0 to 9.
 */
#include "texts/char_classes.h"
#include <gtest/gtest.h>

TEST(CharClasses, LettersSpanCapitalAToSmallZIncludingTheSixBetween)
{
    EXPECT_EQ(LetterChars.count(), 58u);
    for (char16_t c : {u'A', u'Z', u'[', u'\\', u'^', u'_', u'`', u'a', u'z'})
        EXPECT_TRUE(inCharSet(LetterChars, c)) << int(c);
    for (char16_t c : {u'@', u'{', u'0', u'\u00E4', u'\u0141'})
        EXPECT_FALSE(inCharSet(LetterChars, c)) << int(c);
    EXPECT_EQ(DigitChars.count(), 10u);
    EXPECT_TRUE(inCharSet(DigitChars, u'0'));
    EXPECT_TRUE(inCharSet(DigitChars, u'9'));
    EXPECT_FALSE(inCharSet(DigitChars, u'a'));
}
