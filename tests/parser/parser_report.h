#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class TParser32;

namespace ovl::test {

// Everything a parse leaves in the parser, written out as UTF-8 lines: every
// counter, every element with its attributes, the text runs, the word list
// with its counts and the URL lists. Two parsers that report the same text
// give the crawl the same results.
QByteArray parserReport(const TParser32 &parser);

// The report of ParseHTML, ParseXML and ParseCSS over Source, followed by the
// static conversions (VisibleText, ConvertEntities, ConvertWhiteSpace) of it.
QByteArray fullParserReport(TParser32 &parser, const QString &Source);

// Hex SHA-1 of data.
QByteArray reportDigest(const QByteArray &data);

// A deterministic page for the differential checks: a mix of markup pieces,
// references, words in several scripts and white space, made from seed.
QString generatedPage(std::uint32_t seed, int pieces);

} // namespace ovl::test
