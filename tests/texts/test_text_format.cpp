// Filling the placeholders of table texts.
#include "texts/text_format.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace ovl::texts;

namespace {
// Sets the C locale for the life of the object so separators are the fixed comma and dot; the
// destructor returns to the system locale, not to whatever default was set before.
struct CLocale {
    CLocale() { QLocale::setDefault(QLocale::c()); }
    ~CLocale() { QLocale::setDefault(QLocale::system()); }
};
} // namespace

TEST(TextFormat, FillsTableTextsInBothLanguages)
{
    ApplyEnglishTexts();
    // formatText fills the current table's text for the id, so the same arguments give the English
    // wording here and the German after the switch.
    EXPECT_EQ(formatText(TextId::txtLoadingURLDatasetDOfD, {3, 10}), QStringLiteral("loading URL dataset 3 of 10 ..."));
    EXPECT_EQ(formatText(TextId::txtTheTableSWasSuccessfullyExportedToTheFil,
                         {QStringLiteral("Links"), QStringLiteral("a.csv"), QStringLiteral("/tmp")}),
              QStringLiteral("The table \"Links\" was successfully exported to the file a.csv in the folder /tmp."));
    EXPECT_EQ(formatText(TextId::txtIFilesCouldNotBeDownloadedFromTheGivenUR, {4}),
              QStringLiteral("4 files could not be downloaded from the given URL."));
    ApplyGermanTexts();
    EXPECT_EQ(formatText(TextId::txtLoadingURLDatasetDOfD, {3, 10}), QStringLiteral("lade URL Datensatz 3 von 10 ..."));
    EXPECT_EQ(formatText(TextId::txtIFilesCouldNotBeDownloadedFromTheGivenUR, {4}),
              QStringLiteral("4 Bilder konnten nicht von der angegebenen URL gedownloaded werden."));
}

TEST(TextFormat, PatternCases)
{
    CLocale c;
    struct Case {
        const char *pattern;
        std::initializer_list<FormatArg> args;
        const char *expected;
    };
    // Each row is a pattern, its arguments and the output under the C locale; for example %.2n
    // with 1536.256 rounds to 1,536.26 with a thousands comma, -0.001 rounds to 0.00 without a
    // sign, %*d takes width 4 from the first argument, and after %1:s and %0:s the plain %s goes
    // on with index 1, giving "b a b".
    const Case cases[] = {
        {"%d of %d", {1, 2}, "1 of 2"},
        {"%i%%", {50}, "50%"},
        {"%s and %s", {"a", "b"}, "a and b"},
        {"%.0n Bytes", {1234567.0}, "1,234,567 Bytes"},
        {"%.2n MegaByte", {1536.256}, "1,536.26 MegaByte"},
        {"%.0n", {999}, "999"},
        {"%.2n", {-0.001}, "0.00"},
        {"%n", {-1234.5}, "-1,234.50"},
        {"%f", {2.5}, "2.50"},
        {"%.3d", {7}, "007"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%x", {255}, "FF"},
        {"%u", {3000000000u}, "3000000000"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d", {4, 7}, "   7"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%d", {-9223372036854775807LL - 1}, "-9223372036854775808"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(formatPattern(QString::fromUtf8(k.pattern), k.args), QString::fromUtf8(k.expected)) << k.pattern;
}

TEST(TextFormat, WrongArgumentsNeverFail)
{
    CLocale c;
    struct Case {
        const char *pattern;
        std::initializer_list<FormatArg> args;
        const char *expected;
    };
    // Wrong arguments are turned, not rejected: "abc" as %d becomes 0 and 2.6 rounds up to 3; a
    // null expected value means the output has no fixed text and only its length is checked.
    const Case cases[] = {
        {"%d of %d", {}, "%d of %d"},                   // missing arguments stay visible
        {"%d of %d", {5}, "5 of %d"},
        {"%s", {12}, "12"},                             // a number where text is expected
        {"%d", {"17"}, "17"},                           // a numeric text where a number is expected
        {"%d", {"abc"}, "0"},
        {"%d", {2.6}, "3"},
        {"%s", {1, 2, 3}, "1"},                         // surplus arguments are ignored
        {"%99:s", {"a"}, "%99:s"},                      // index beyond the arguments
        {"100%", {}, "100%"},                           // lone percent at the end
        {"%q %s", {"x"}, "%q x"},                       // unknown type letter
        {"%999999999999d", {1}, nullptr},               // huge width is clamped
        {"%.99999999f", {1.0}, nullptr},                // huge precision is clamped
        {"%*.*f", {-5, 999999, 1.0}, nullptr},
    };
    for (const auto &k : cases) {
        const QString got = formatPattern(QString::fromUtf8(k.pattern), k.args);
        // Huge widths or precisions have no fixed result, so for them the test only demands that
        // the output stays at most 10000 characters.
        if (k.expected)
            EXPECT_EQ(got, QString::fromUtf8(k.expected)) << k.pattern;
        else
            EXPECT_LE(got.size(), 10000) << k.pattern;
    }
}

TEST(TextFormat, GermanSeparatorsFromTheLocale)
{
    // German sets dot thousands and comma decimals for %n, so 1234567.891 to two places gives
    // 1.234.567,89.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatPattern(QStringLiteral("%.2n"), {1234567.891}), QStringLiteral("1.234.567,89"));
    // Restored by hand; a failing EXPECT does not leave the test early, so this line still runs.
    QLocale::setDefault(QLocale::system());
}
