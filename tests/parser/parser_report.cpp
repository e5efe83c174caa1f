/*
 * Writes everything a TParser32 holds after a parse as line-based UTF-8 text, so that two parsers
 * or two runs can be compared byte for byte, or through a short hex digest. parserReport writes
 * scalar fields as key=value lines, then each list as a count line followed by indented entries.
 * Every string goes through one escaping writer, so no value can break onto another line.
 * fullParserReport takes one parser through ParseHTML, ParseXML and ParseCSS and appends a report
 * after each, because each parse replaces what the previous one left; it then adds the three
 * static conversions. generatedPage builds repeatable mixed input from a seed for these
 * comparisons.
 */
#include "parser_report.h"

#include "parser/parser32.h"

#include <QCryptographicHash>
#include <cstdio>

namespace ovl::test {

namespace {

// Goes through qlonglong so every integer field prints in the same decimal form; for example, key
// "status" with value 0 gives the line "status=0".
void line(QByteArray &out, const char *key, std::int64_t v)
{
    out += key;
    out += '=';
    out += QByteArray::number(qlonglong(v));
    out += '\n';
}

// Control characters, quotes, backslashes and lone surrogates are escaped, so that every
// value stays on its own line and no two reports read alike by accident.
void text(QByteArray &out, const QString &s)
{
    // A caller may store a null text differently from an empty one.
    if (s.isNull()) {
        // Unquoted, so a null text can never read the same as a quoted text whose characters are
        // n, u, l, l.
        out += "null";
        return;
    }
    out += '"';
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 32 || c == u'"' || c == u'\\' || (c >= 0xD800 && c <= 0xDFFF)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            // Here ch is a single unit outside the surrogate range, so toUtf8 gives its complete
            // one- to three-byte encoding.
            out += QString(ch).toUtf8();
        }
    }
    out += '"';
}

void element(QByteArray &out, const TParsedElement &e)
{
    // The enum and flags are written as plain integers, so renumbering the tag type enum changes
    // every report that holds an element.
    out += "  type=" + QByteArray::number(int(e.TagType));
    out += " head=" + QByteArray::number(int(e.TagInHead));
    out += " body=" + QByteArray::number(int(e.TagInBody));
    out += " name=";
    text(out, e.TagName);
    out += "\n  orig=";
    text(out, e.TagOrig);
    out += "\n  content=";
    text(out, e.TagContent);
    out += '\n';
    // Attributes are written in parsed order, so a parser that finds the same attributes in
    // another order gives a different report.
    for (const TAttributeItem &a : e.Attrs) {
        out += "  attr ";
        text(out, a.Key);
        out += ' ';
        text(out, a.Value);
        out += '\n';
    }
}

void elements(QByteArray &out, const char *name, const TParsedElementList &list)
{
    // The count comes first, so an empty list still writes a line and the boundary between two
    // lists stays clear.
    line(out, name, std::int64_t(list.size()));
    for (const auto &e : list)
        element(out, *e);
}

void sortedList(QByteArray &out, const char *name, const TSortedStringList &list)
{
    // Entries are written in the list's own index order together with each Counter, so both the
    // sort order and the counts are compared.
    line(out, name, list.Count());
    for (qsizetype i = 0; i < list.Count(); ++i) {
        out += "  ";
        text(out, list.Strings(i));
        out += ' ' + QByteArray::number(list.Counter(i)) + '\n';
    }
}

} // namespace

QByteArray parserReport(const TParser32 &p)
{
    QByteArray out;
    // Scalars come first, in a fixed order; a parser field reaches the report only if it is
    // written here or in the counters table.
    line(out, "status", p.ParserResultStatus);
    line(out, "sourceSize", p.SourceCode.size());
    line(out, "isHeader", p.IsHeaderSection);
    line(out, "isBody", p.IsBodySection);
    line(out, "complete", p.CompleteSize);
    line(out, "content", p.ContentSize);
    line(out, "cleaned", p.CleanedContentSize);
    line(out, "sourceCode", p.SourceCodeSize);
    char ratio[64];
    // %.17g gives enough digits to round-trip any double, so ratios that differ only in the last
    // bit still give different reports.
    std::snprintf(ratio, sizeof ratio, "ratio=%.17g\n", p.ContentSourceRatio);
    out += ratio;
    // These keys are report names, not field names. The table order is the output order, so
    // reordering it changes every report and digest.
    const std::pair<const char *, std::int64_t> counters[] = {
        {"comments", p.CommentCount}, {"cdata", p.CDATACount}, {"dtd", p.DTDCount},
        {"php", p.PHPCount}, {"xml", p.XMLCount}, {"img", p.IMGCount},
        {"video", p.VIDEOCount}, {"doctype", p.DOCTypeCount}, {"meta", p.MetaCount},
        {"hTotal", p.HTotal}, {"h", p.HCount}, {"h1", p.H1Count}, {"h2", p.H2Count},
        {"h3", p.H3Count}, {"h4", p.H4Count}, {"h5", p.H5Count}, {"h6", p.H6Count},
        {"script", p.ScriptCount}, {"style", p.StyleCount}, {"title", p.TitleCount},
        {"base", p.BaseCount}, {"words", p.WordCount}, {"chars", p.CharCount},
        {"descriptionOcc", p.DescriptionOccCount}, {"keywordsOcc", p.KeywordsOccCount},
        {"extracted", p.ExtractedURLs}, {"extractedDifferent", p.ExtractedDifferentURLs},
        {"valid", p.ValidURLs}, {"invalid", p.InValidURLs},
        {"invalidPreparation", p.InValidPreparationURLs},
    };
    for (const auto &[key, value] : counters)
        line(out, key, value);
    // Text runs and unknown elements are written in stored order, each behind its count line.
    line(out, "contentRuns", p.Content.size());
    for (const QString &s : p.Content) {
        out += "  ";
        text(out, s);
        out += '\n';
    }
    line(out, "unknown", p.UnknownParsedElements.size());
    for (const QString &s : p.UnknownParsedElements) {
        out += "  ";
        text(out, s);
        out += '\n';
    }
    // The encoded word string is written at the end as well, so both the list and its string form
    // are compared.
    sortedList(out, "differentWords", p.DifferentWordsList);
    sortedList(out, "xmlUrls", p.XMLUrlList);
    sortedList(out, "cssUrls", p.CSSUrlList);
    elements(out, "linkTags", p.ParsedLinkTagList);
    elements(out, "aTags", p.ParsedATagList);
    elements(out, "metaTags", p.ParsedMETATagList);
    elements(out, "hTags", p.ParsedHTagList);
    elements(out, "imgTags", p.ParsedIMGTagList);
    elements(out, "majorTags", p.ParsedMajorTagsList);
    out += "wordString=";
    text(out, p.CreateDifferentWordsListString());
    out += '\n';
    return out;
}

QByteArray fullParserReport(TParser32 &parser, const QString &Source)
{
    // Section headers keep the runs apart. Each parse replaces the previous results, so each
    // report has to be taken right after its parse; the order HTML, XML, CSS is part of the
    // expected output.
    QByteArray out = "[html]\n";
    parser.ParseHTML(Source);
    out += parserReport(parser);
    out += "[xml]\n";
    parser.ParseXML(Source);
    out += parserReport(parser);
    out += "[css]\n";
    parser.ParseCSS(Source);
    out += parserReport(parser);
    out += "[visible]\n";
    // The three conversions are static and work on Source alone, so they do not depend on the
    // parser state left above.
    text(out, TParser32::VisibleText(Source));
    out += "\n[entities]\n";
    text(out, TParser32::ConvertEntities(Source));
    out += "\n[white]\n";
    text(out, TParser32::ConvertWhiteSpace(Source));
    out += '\n';
    return out;
}

QByteArray reportDigest(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

QString generatedPage(std::uint32_t seed, int pieces)
{
    // xorshift32: the same pages on every machine and library.
    std::uint32_t x = seed ? seed : 0x9E3779B9u;
    // Each call moves the shared state x one xorshift step forward, so the order of calls fixes
    // the page. A state of zero would stay zero under these shifts, which is why a zero seed is
    // replaced above. bound must be nonzero.
    auto next = [&x](std::uint32_t bound) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x % bound;
    };
    // Incomplete tags, lone quotes and partial references sit next to complete elements. Picks
    // index into this array, so adding, removing or reordering entries changes every page
    // generated from a given seed.
    static const char *const kMarkup[] = {
        "<a ", "<a>", "</a>", "<A HREF=\"/x?a=1&amp;b=2\">", "<a href='/q'>", "<a href=/bare title=x>",
        "</A>", "<h", "<h>", "</h>", "<h1>", "</h1>", "<H2 class=\"c\">", "</h2>", "<h3>", "</H3>",
        "<h4 id=a>", "</h4>", "<h5>", "</h5>", "<h6 ", "</H6>", "<h7>", "<title>", "</title>",
        "<TITLE lang=de>", "</TITLE>", "<img ", "<img src=\"/i.png\" alt=\"A &quot;b&quot;\">",
        "<IMG SRC=/p.jpg/>", "<meta ", "<meta name=\"description\" content=\"D &auml; x\">",
        "<meta http-equiv=refresh content='0; url=/n'>", "<link ", "<link rel=stylesheet href=\"/s.css\">",
        "<base href=\"http://h/\">", "<base ", "<video", "<video src=\"v.mp4\">", "</video>",
        "<head>", "</head>", "<HEAD>", "<body>", "<BODY class=b>", "</body>", "<script>",
        "<script type=\"text/javascript\">var a = '<a href=x>';", "</script>", "</SCRIPT>", "<style>",
        "p { background: url(/b.png) }", "</style>", "<!--", "-->", "<!-- c -->", "<![CDATA[", "]]>",
        "<!DOCTYPE ", "<!DOCTYPE html>", "<!doctype html PUBLIC \"-//W3C//DTD\">", "<!DOCTYPE>", "<!>",
        "<?xml ", "<?xml version=\"1.0\"?>", "<?php ", "?>", "<?>", "<>", "style=\"", "style=\"color:red\"",
        "href=\"", "src=\"", "='", "=", "\"", "'", ">", "<", "/>", "/", "<p>", "</p>", "<div id=\"m\">",
        "</div>", "<br/>", "<span\tclass=s\n>", "<loc>", "</loc>", "<LOC>http://h/a</LOC>", "<link>",
        "</link>", "<link>http://h/f</link>", "url(", "url('", "url(\"/u.gif\")", ")", ".mpeg", ".mp4",
        ".Qt", "&amp;", "&AMP;", "&lt;", "&gt;", "&nbsp;", "&thetasym;", "&euro;", "&bogus;", "&", "&#",
        "&#x", "&#55296;", "&#x10FFFF;", "&#x1F600;", "&#39;", "&#038;", "&#0;", "&#99999999;", ";",
        "&amp", "&#65", "\r\n", "\t", "\n", " ", "  ", "\r", "\n\n\t ",
    };
    // Words mix letter case, several scripts, byte-escaped UTF-8 sequences and punctuation inside
    // or around words. The same ordering rule applies as for the markup array.
    static const char *const kWords[] = {
        "the", "The", "THE", "Debian", "debian", "package", "apt-get", "install", "x86_64", "2026",
        "3.14", "e-mail", "über", "Über", "Straße", "STRASSE", "Käse", "ÄÖÜ", "naïve", "café",
        "Ελληνικά", "Русский", "日本語", "\xF0\x9F\x98\x80", "\xF0\x90\x90\x80x", "a_b", "[x]", "^up",
        "`q`", "(paren)", "end.", "what?", "a,b", "c:d", "e;f", "g/h", "i\\j", "k!", "#tag", "@home",
        "ﬁle", "İstanbul", "ß", "ǅ",
    };
    QByteArray page;
    for (int i = 0; i < pieces; ++i) {
        // Values 0–4 pick markup, 5–8 a word and 9 a single blank. After any piece, one draw in
        // three adds an extra blank, so pieces often touch with nothing between them.
        const std::uint32_t r = next(10);
        if (r < 5)
            page += kMarkup[next(std::uint32_t(std::size(kMarkup)))];
        else if (r < 9)
            page += kWords[next(std::uint32_t(std::size(kWords)))];
        else
            page += ' ';
        if (next(3) == 0)
            page += ' ';
    }
    // Each piece is valid UTF-8, so the conversion keeps the bytes exactly as they were joined.
    return QString::fromUtf8(page);
}

} // namespace ovl::test
