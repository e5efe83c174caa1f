// The parser's results, held against digests of what an earlier, plainly
// written version of the scanner reported for the same pages: a change made
// for speed must leave every counter, element, attribute, text run and word
// exactly as it was. On a mismatch the new digest is printed; a change of
// results that is meant must say so and record the new value here.
#include "parser/parser32.h"
#include "parser_report.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

using ovl::test::fullParserReport;
using ovl::test::generatedPage;
using ovl::test::reportDigest;

QByteArray digestOfGenerated(std::uint32_t firstSeed, int pages, int pieces)
{
    TParser32 parser;
    QByteArray all;
    for (int k = 0; k < pages; ++k) {
        const QString page = generatedPage(firstSeed + std::uint32_t(k), pieces);
        all += reportDigest(fullParserReport(parser, page));
    }
    return reportDigest(all);
}

} // namespace

TEST(ParserResultsStay, OnTheSamplePage)
{
    TParser32 parser;
    const QString page = QString::fromUtf8(ovl::test::readFile(QStringLiteral(OVL_PARSER_DATA "/sample.html")));
    EXPECT_EQ(reportDigest(fullParserReport(parser, page)).toStdString(), "a7d2aed317e5b34a123f0839fcfd90b997c63577");
}

TEST(ParserResultsStay, OnGeneratedPages)
{
    struct Case { std::uint32_t firstSeed; int pages; int pieces; const char *digest; };
    const Case cases[] = {
        {1, 400, 40, "ebae2ea8490c81909cee3bfcda0d5e86f3727294"},
        {1000, 200, 400, "3bcbb08eee7ec27c3709003508c7e96ee0f6d39b"},
        {5000, 20, 6000, "c077418dea3e547e3aa4e2c8963f06eb30fbd2f3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstSeed);
        EXPECT_EQ(digestOfGenerated(c.firstSeed, c.pages, c.pieces).toStdString(), c.digest);
    }
}

TEST(ParserResultsStay, TheParserIsReusable)
{
    // A parser that parsed other pages reports what a fresh one does.
    TParser32 used;
    TParser32 fresh;
    for (std::uint32_t seed = 77; seed < 97; ++seed) {
        const QString page = generatedPage(seed, 300);
        const QByteArray a = fullParserReport(used, page);
        const QByteArray b = fullParserReport(fresh, page);
        ASSERT_EQ(a, b) << "seed " << seed;
        fresh.Reset();
    }
}
