#pragma once
#include "parser/sorted_string_list.h"
#include "texts/char_classes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

enum TParserResultStatus { prNone = 0, prOK = 1, prFailed = 2 };

enum TTagType {
    ttATag = 0,
    ttMETATag = 1,
    ttLinkTag = 2,
    ttImgTag = 3,
    ttHTag = 4,
    ttBaseTag = 5,
    ttTitleTag = 6,
    ttDOCTypeTag = 7,
    ttH1Tag = 8,
    ttH2Tag = 9,
    ttH3Tag = 10,
    ttH4Tag = 11,
    ttH5Tag = 12,
    ttH6Tag = 13,
};

// One attribute of a tag: the name in lower case and the value without its
// quotes, character references converted (empty for an attribute without "=").
struct TAttributeItem
{
    QString Key;
    QString Value;
};

// One element the crawl measures (link, anchor, image, meta, heading, title,
// base, doctype), as the scanner met it.
class TParsedElement
{
public:
    TTagType TagType = ttATag;
    QString TagOrig;       // the element text as in the source
    bool TagInHead = false;
    bool TagInBody = false;
    QList<TAttributeItem> Attrs;
    QString TagContent;    // inner text (A, H, H1-H6, TITLE) or doctype text
    QString TagName;       // "H", "H1".."H6", "title", "base", "doctype"; else empty
};

// An element list owns its elements.
using TParsedElementList = std::vector<std::unique_ptr<TParsedElement>>;

// The document parser: one forward scan over an HTML page (or a style sheet,
// or an XML document) that keeps the elements the crawl measures, the visible
// text and its words, and about thirty counters. One instance per thread; the
// results stay valid until the next parse or Reset.
//
// The scan is linear in the length of the source and its results are bounded
// by it, whatever the page holds: elements left unclosed end where the next
// element of their kind opens, and every look-ahead is bounded.
class TParser32
{
public:
    TParser32();
    ~TParser32();
    TParser32(const TParser32 &) = delete;
    TParser32 &operator=(const TParser32 &) = delete;

    QString SourceCode;
    bool IsHeaderSection = false;
    bool IsBodySection = false;
    std::int64_t CompleteSize = 0;
    std::int64_t ContentSize = 0;
    std::int64_t CleanedContentSize = 0;
    std::int64_t SourceCodeSize = 0;
    double ContentSourceRatio = 0;
    TParserResultStatus ParserResultStatus = prNone;
    std::int64_t CommentCount = 0;
    std::int64_t CDATACount = 0;
    std::int64_t DTDCount = 0;
    std::int64_t PHPCount = 0;
    std::int64_t XMLCount = 0;
    std::int64_t IMGCount = 0;
    std::int64_t VIDEOCount = 0;
    std::int64_t DOCTypeCount = 0;
    std::int64_t MetaCount = 0;
    std::int64_t HTotal = 0;
    std::int64_t HCount = 0;
    std::int64_t H1Count = 0;
    std::int64_t H2Count = 0;
    std::int64_t H3Count = 0;
    std::int64_t H4Count = 0;
    std::int64_t H5Count = 0;
    std::int64_t H6Count = 0;
    std::int64_t ScriptCount = 0;
    std::int64_t StyleCount = 0;
    std::int64_t TitleCount = 0;
    std::int64_t BaseCount = 0;
    std::int64_t WordCount = 0;
    std::int64_t CharCount = 0;
    std::int64_t DescriptionOccCount = 0;
    std::int64_t KeywordsOccCount = 0;
    QStringList Content;
    QStringList UnknownParsedElements;
    TSortedStringList DifferentWordsList;
    std::int64_t ExtractedURLs = 0;
    std::int64_t ExtractedDifferentURLs = 0;
    std::int64_t ValidURLs = 0;
    std::int64_t InValidURLs = 0;
    std::int64_t InValidPreparationURLs = 0;
    TSortedStringList XMLUrlList;
    TSortedStringList CSSUrlList;
    TParsedElementList ParsedLinkTagList;
    TParsedElementList ParsedATagList;
    TParsedElementList ParsedMETATagList;
    TParsedElementList ParsedHTagList;
    TParsedElementList ParsedIMGTagList;
    TParsedElementList ParsedMajorTagsList;

    void Reset();
    void ParseHTML(const QString &Source);
    void ParseXML(const QString &Source);
    void ParseCSS(const QString &Source);

    // Empties Attrs and fills it from the attribute text TagSource.
    void ParseTagElementAttributes(QStringView TagSource, QList<TAttributeItem> &Attrs) const;
    // Builds one element from its text and appends it to its list.
    void CreateTagElement(const QString &CompleteTag, TTagType ElementTagType);
    // The characters of Text from P up to the first TAB, LF, CR, blank, "/", ">"
    // or the end of the text.
    static QString PeekStr(QStringView Text, qsizetype P);
    // Reads one attribute name or value (quoted or up to a character of
    // UntilChars) and moves CurrentPos past it.
    static QString ReadStr(QStringView Text, qsizetype &CurrentPos, const TCharSet &UntilChars);

    // Digits to a code point; no digits, NUL, a surrogate or a value beyond
    // U+10FFFF give U+FFFD. A character that is no digit starts a new number.
    static char32_t HexToChar(QStringView Value);
    static char32_t DecToChar(QStringView Value);
    static QString ConvertEntities(QStringView S);
    static QString ConvertWhiteSpace(QStringView S);
    // The text a browser shows for an element's inner HTML: tags and comments removed,
    // character references decoded, every run of white space one blank, none at the ends.
    static QString VisibleText(QStringView innerHTML);
    static QString StrLeft(const QString &Value, std::int64_t Count);
    QString CreateDifferentWordsListString() const;

private:
    struct PendingElement;
    void scanHTML(QStringView s);
    void finishPending(QStringView s, std::vector<PendingElement> &pending);
    void countWords(QStringView t);
    void buildElement(const QString &completeTag, TTagType type, bool inHead, bool inBody,
                      TParsedElement *into);

    QString FRunBuffer;
    QString FWhiteBuffer;
    QString FSpanBuffer;
};
