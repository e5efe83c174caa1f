#include "parser/parser32.h"

#include "parser/entity_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// A reference longer than this (with its "&" and ";") is not looked for: the
// longest named one has 10 characters, and a bound keeps the look-ahead short.
constexpr qsizetype kMaxReferenceLength = 32;

// Tag words are compared with keywords of at most this many characters; a
// longer word is read no further.
constexpr int kMaxKeyword = 8;

inline bool isWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool isTagWordStop(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'/' || c == u'>';
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

struct SeparatorTable
{
    std::array<bool, 128> t{};
    SeparatorTable()
    {
        for (int c = 0; c <= 32; ++c)
            t[size_t(c)] = true;
        for (char c : {'!', '(', ')', ',', '.', '/', ':', ';', '?', '\\'})
            t[size_t(c)] = true;
    }
};
const SeparatorTable kSeparators;

inline bool isSeparator(char16_t c)
{
    return c < 128 && kSeparators.t[c];
}

inline bool isWordStarter(char16_t c)
{
    if (inCharSet(LetterChars, c) || inCharSet(DigitChars, c))
        return true;
    switch (c) {
    case 0x00C4: case 0x00E4: case 0x00D6: case 0x00F6: case 0x00DC: case 0x00FC: case 0x00DF:
        return true;
    default:
        return false;
    }
}

TCharSet charSet(std::initializer_list<char> chars)
{
    TCharSet s;
    for (char c : chars)
        s.set(size_t(static_cast<unsigned char>(c)));
    return s;
}
const TCharSet kNameStops = charSet({'\t', '\n', '\r', ' ', '='});
const TCharSet kValueStops = charSet({'\t', '\n', '\r', ' '});

// The upper-cased tag word at p, read no further than a keyword can reach.
struct TagWord
{
    char w[kMaxKeyword + 2] = {};
    int len = 0; // kMaxKeyword + 1 when the word is longer than any keyword

    bool is(const char *kw) const
    {
        const size_t k = std::strlen(kw);
        return size_t(len) == k && std::memcmp(w, kw, k) == 0;
    }
};

TagWord peekWord(const char16_t *s, qsizetype n, qsizetype p)
{
    TagWord r;
    while (p < n && !isTagWordStop(s[p])) {
        if (r.len > kMaxKeyword)
            break;
        char16_t c = s[p];
        if (c >= 128) {
            c = QChar::toUpper(c);
            if (c >= 128)
                c = 0x7F; // can be part of no keyword
        } else if (c >= u'a' && c <= u'z') {
            c = char16_t(c - 32);
        }
        r.w[r.len++] = char(c);
        ++p;
    }
    return r;
}

// True when s holds lit (lower-case ASCII) at p, ignoring ASCII letter case.
bool matchAt(const char16_t *s, qsizetype n, qsizetype p, const char16_t *lit)
{
    for (; *lit; ++lit, ++p) {
        if (p >= n || asciiLower(s[p]) != *lit)
            return false;
    }
    return true;
}

qsizetype findChar(const char16_t *s, qsizetype n, qsizetype from, char16_t c)
{
    // The character is often a few places on ("<a href=x>"): look there
    // before paying for the library's vector search.
    const qsizetype near = std::min(n, from + 16);
    for (qsizetype q = from; q < near; ++q) {
        if (s[q] == c)
            return q;
    }
    if (near >= n)
        return -1;
    return QStringView(s, n).indexOf(QChar(c), near);
}

qsizetype findText(const char16_t *s, qsizetype n, qsizetype from, const char16_t *lit)
{
    if (from >= n)
        return -1;
    return QStringView(s, n).indexOf(QStringView(lit), from);
}

// Position of the first "</name>" (any case) at or after from, or -1.
qsizetype findClosingTag(const char16_t *s, qsizetype n, qsizetype from, const char16_t *name)
{
    const qsizetype len = qsizetype(std::char_traits<char16_t>::length(name));
    for (;;) {
        const qsizetype p = findChar(s, n, from, u'<');
        if (p < 0)
            return -1;
        if (p + 1 < n && s[p + 1] == u'/' && matchAt(s, n, p + 2, name) && p + 2 + len < n
            && s[p + 2 + len] == u'>')
            return p;
        from = p + 1;
    }
}

// The occurrences of "style=\"" (exact case) in text. Looked for from each
// "=", which is rarer than any letter of the word.
std::int64_t countStyleAttributes(QStringView text)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    std::int64_t count = 0;
    qsizetype p = 5;
    while ((p = findChar(s, n, p, u'=')) >= 0) {
        if (p + 1 < n && s[p + 1] == u'"' && s[p - 5] == u's' && s[p - 4] == u't' && s[p - 3] == u'y'
            && s[p - 2] == u'l' && s[p - 1] == u'e')
            ++count;
        ++p;
    }
    return count;
}

const char16_t *const kVideoExtensions[] = {
    u".mp4", u".m4p", u".m4v", u".amv", u".mpg", u".mp2", u".mpeg", u".mpe",
    u".mpv", u".m2v", u".svi", u".3gp", u".3g2", u".wmv", u".yuv", u".avi",
    u".mov", u".webm", u".mkv", u".flv", u".vob", u".qt",
};

std::int64_t countVideoExtensions(const char16_t *s, qsizetype n)
{
    std::int64_t count = 0;
    qsizetype p = 0;
    while ((p = findChar(s, n, p, u'.')) >= 0) {
        ++p;
        // Only a few letters can follow the dot of any of the extensions.
        const char16_t first = p < n ? asciiLower(s[p]) : u'\0';
        if (first != u'm' && first != u'a' && first != u's' && first != u'3' && first != u'w'
            && first != u'y' && first != u'f' && first != u'v' && first != u'q')
            continue;
        for (const char16_t *ext : kVideoExtensions) {
            if (ext[1] == first && matchAt(s, n, p, ext + 1))
                ++count;
        }
    }
    return count;
}

char32_t checkedCodePoint(std::uint32_t v)
{
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
        return 0xFFFD;
    return char32_t(v);
}

inline qsizetype putCodePoint(QChar *d, qsizetype w, char32_t cp)
{
    if (cp > 0xFFFF) {
        d[w++] = QChar(QChar::highSurrogate(cp));
        d[w++] = QChar(QChar::lowSurrogate(cp));
    } else {
        d[w++] = QChar(char16_t(cp));
    }
    return w;
}

// Overwrites out with S, references converted. A reference never takes more
// code units than its text, so S's length bounds the result.
void convertEntitiesInto(QStringView S, QString &out)
{
    const qsizetype n = S.size();
    out.resize(n);
    if (n <= 3) {
        std::copy_n(S.data(), n, out.data());
        return;
    }
    const char16_t *s = S.utf16();
    QChar *d = out.data();
    qsizetype w = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c != u'&') {
            d[w++] = QChar(c);
            ++i;
            continue;
        }
        const qsizetype limit = std::min(n, i + kMaxReferenceLength);
        qsizetype j = i + 1;
        while (j < limit && s[j] != u';')
            ++j;
        if (j >= limit) {
            d[w++] = QChar(c);
            ++i;
            continue;
        }
        const QStringView cand(s + i, j - i + 1);
        if (cand.size() >= 2 && cand[1] == u'#') {
            const char32_t cp = (cand.size() >= 4 && (cand[2] == u'x' || cand[2] == u'X'))
                                    ? TParser32::HexToChar(cand.mid(3, cand.size() - 4))
                                    : TParser32::DecToChar(cand.mid(2, cand.size() - 3));
            w = putCodePoint(d, w, cp);
            i = j + 1;
            continue;
        }
        if (const char16_t code = LookUpEntity(cand)) {
            d[w++] = QChar(code);
            i = j + 1;
            continue;
        }
        // No reference: keep the "&" and go on, so that references after a
        // stray "&" are still converted.
        d[w++] = QChar(c);
        ++i;
    }
    out.resize(w);
}

// Overwrites out with S, every run of white space shortened to one character:
// its first when that is a TAB or a blank, else (a line break) a blank; a run
// of line breaks at the start or the end of S is dropped. With StopAtAmp, gives
// up and returns false at the first "&" (the text needs its references
// converted first); else always true.
template <bool StopAtAmp>
bool whiteSpaceInto(QStringView S, QString &out)
{
    const qsizetype n = S.size();
    out.resize(n);
    const char16_t *s = S.utf16();
    QChar *d = out.data();
    qsizetype w = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c > u' ' || !isWhite(c)) {
            if (StopAtAmp && c == u'&')
                return false;
            d[w++] = QChar(c);
            ++i;
            // Most of a text is no white space: copy it in a tight loop.
            while (i < n && s[i] > u' ' && (!StopAtAmp || s[i] != u'&'))
                d[w++] = QChar(s[i++]);
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isWhite(s[j]))
            ++j;
        if (c == u' ' || c == u'\t')
            d[w++] = QChar(c);
        else if (i > 0 && j < n)
            d[w++] = QChar(u' ');
        i = j;
    }
    out.resize(w);
    return true;
}

void convertWhiteSpaceInto(QStringView S, QString &out)
{
    whiteSpaceInto<false>(S, out);
}

QString trimControls(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b).toString();
}

// The kinds whose element runs from the opening tag to a closing tag.
enum SpanKind { skA, skH, skH1, skH2, skH3, skH4, skH5, skH6, skTitle, skCount };

const char16_t *const kClosingNames[skCount] = {u"a", u"h", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"title"};

const TTagType kSpanTagTypes[skCount] = {ttATag,  ttHTag,  ttH1Tag, ttH2Tag,   ttH3Tag,
                                         ttH4Tag, ttH5Tag, ttH6Tag, ttTitleTag};

// ReadStr without the copy: the characters it would return, as a view of Text.
QStringView readSpan(QStringView Text, qsizetype &CurrentPos, const TCharSet &UntilChars)
{
    const qsizetype n = Text.size();
    qsizetype p = CurrentPos;
    while (p < n && isWhite(Text[p].unicode()))
        ++p;
    if (p >= n) {
        CurrentPos = n;
        return QStringView();
    }
    const QChar c = Text[p];
    if (c == u'"' || c == u'\'') {
        const qsizetype q = Text.indexOf(c, p + 1);
        if (q < 0) {
            CurrentPos = n;
            return Text.mid(p + 1);
        }
        CurrentPos = q + 1;
        return Text.mid(p + 1, q - p - 1);
    }
    const qsizetype b = p++;
    while (p < n && !inCharSet(UntilChars, Text[p].unicode()))
        ++p;
    CurrentPos = p;
    return Text.mid(b, p - b);
}

// An attribute name in lower case: ASCII directly, anything else the way
// QString::toLower does it (which may change the length).
QString lowerName(QStringView name)
{
    const char16_t *s = name.utf16();
    const qsizetype n = name.size();
    QString out(n, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 128)
            return name.toString().toLower();
        d[i] = QChar(asciiLower(c));
    }
    return out;
}

} // namespace

// An element whose end is looked for after the scan: the scan records where
// each one opens, so an element left unclosed can end where the next one of its
// kind opens instead of taking the rest of the page again and again.
struct TParser32::PendingElement
{
    int Kind;
    qsizetype Start;
    qsizetype OpenEnd; // after the opening tag's ">"
    TParsedElement *Element;
};

TParser32::TParser32() = default;

TParser32::~TParser32()
{
    Reset();
}

void TParser32::Reset()
{
    IsHeaderSection = false;
    IsBodySection = false;
    CompleteSize = ContentSize = CleanedContentSize = SourceCodeSize = 0;
    ContentSourceRatio = 0;
    ParserResultStatus = prOK;
    CommentCount = CDATACount = DTDCount = PHPCount = XMLCount = 0;
    IMGCount = VIDEOCount = DOCTypeCount = MetaCount = 0;
    HTotal = HCount = H1Count = H2Count = H3Count = H4Count = H5Count = H6Count = 0;
    ScriptCount = StyleCount = TitleCount = BaseCount = 0;
    WordCount = CharCount = 0;
    DescriptionOccCount = KeywordsOccCount = 0;
    ExtractedURLs = ExtractedDifferentURLs = ValidURLs = InValidURLs = InValidPreparationURLs = 0;
    Content.clear();
    UnknownParsedElements.clear();
    DifferentWordsList.Clear();
    XMLUrlList.Clear();
    CSSUrlList.Clear();
    for (TParsedElementList *list : {&ParsedLinkTagList, &ParsedATagList, &ParsedMETATagList,
                                     &ParsedHTagList, &ParsedIMGTagList, &ParsedMajorTagsList}) {
        while (!list->empty())
            list->pop_back();
    }
}

void TParser32::ParseHTML(const QString &Source)
{
    Reset();
    const char16_t *s = QStringView(Source).utf16();
    const qsizetype n = Source.size();
    VIDEOCount += countVideoExtensions(s, n);
    SourceCode = Source;
    CompleteSize = n;
    scanHTML(QStringView(Source));
    SourceCodeSize = CompleteSize - ContentSize;
    if (CompleteSize > 0)
        ContentSourceRatio = double(ContentSize) / double(CompleteSize) * 100.0;
}

void TParser32::scanHTML(QStringView view)
{
    const char16_t *s = view.utf16();
    const qsizetype n = view.size();
    std::vector<PendingElement> pending;

    auto afterNext = [&](qsizetype from, char16_t c) {
        const qsizetype p = findChar(s, n, from, c);
        return p < 0 ? n : p + 1;
    };
    auto afterText = [&](qsizetype from, const char16_t *lit) {
        const qsizetype p = findText(s, n, from, lit);
        return p < 0 ? n : p + qsizetype(std::char_traits<char16_t>::length(lit));
    };
    auto openSpan = [&](int kind, qsizetype start) {
        auto element = std::make_unique<TParsedElement>();
        element->TagType = kSpanTagTypes[kind];
        element->TagInHead = IsHeaderSection;
        element->TagInBody = IsBodySection;
        TParsedElementList &list = kind == skA       ? ParsedATagList
                                   : kind == skTitle ? ParsedMajorTagsList
                                                     : ParsedHTagList;
        pending.push_back(PendingElement{kind, start, afterNext(start + 1, u'>'), element.get()});
        list.push_back(std::move(element));
        return pending.back().OpenEnd;
    };
    auto singleTag = [&](qsizetype start, TTagType type) {
        const qsizetype end = afterNext(start + 1, u'>');
        const QString tag = view.mid(start, end - start).toString();
        StyleCount += countStyleAttributes(tag);
        CreateTagElement(tag, type);
        return end;
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        if (s[i] != u'<') {
            qsizetype e = findChar(s, n, i, u'<');
            if (e < 0)
                e = n;
            const QStringView run(s + start, e - start);
            ContentSize += run.size();
            // References are converted before white space is shortened (a
            // reference may stand for white space); a text with no "&" needs
            // one pass only.
            if (run.size() <= 3) {
                convertWhiteSpaceInto(run, FWhiteBuffer);
            } else if (!whiteSpaceInto<true>(run, FWhiteBuffer)) {
                convertEntitiesInto(run, FRunBuffer);
                convertWhiteSpaceInto(FRunBuffer, FWhiteBuffer);
            }
            const qsizetype len = FWhiteBuffer.size();
            if (len > 1 || (len == 1 && FWhiteBuffer[0] != u' ' && FWhiteBuffer[0] != u'\t')) {
                CleanedContentSize += len;
                Content.append(QString(FWhiteBuffer.constData(), len));
                countWords(Content.constLast());
            }
            i = e;
            continue;
        }

        const char16_t next = start + 1 < n ? s[start + 1] : u'\0';
        if (next == u'!') {
            const char16_t third = start + 2 < n ? s[start + 2] : u'\0';
            if (third == u'-') {
                ++CommentCount;
                i = afterText(start + 1, u"-->");
            } else if (third == u'[') {
                ++CDATACount;
                i = afterText(start + 2, u"]>");
            } else if (peekWord(s, n, start + 2).is("DOCTYPE")) {
                // The ">" is looked for right after the word, so that an empty
                // "<!DOCTYPE>" ends at its own ">" instead of at the next one.
                const qsizetype gtPos = findChar(s, n, start + 9, u'>');
                const qsizetype gt = gtPos < 0 ? n : gtPos;
                const qsizetype textStart = std::min(start + 10, gt);
                CreateTagElement(view.mid(textStart, gt - textStart).toString(), ttDOCTypeTag);
                i = gtPos < 0 ? n : gt + 1;
            } else {
                ++DTDCount;
                i = afterNext(start + 2, u'>'); // "<!>" ends at its own ">"
            }
            continue;
        }
        if (next == u'?') {
            const TagWord w = peekWord(s, n, start + 2);
            if (w.is("XML") || w.is("PHP")) {
                ++(w.is("XML") ? XMLCount : PHPCount);
                i = afterText(start + 2, u"?>");
            } else {
                i = afterNext(start + 2, u'>'); // "<?>" ends at its own ">"
            }
            continue;
        }

        const TagWord w = peekWord(s, n, start + 1);
        if (w.is("A")) {
            i = openSpan(skA, start);
        } else if (w.is("IMG")) {
            ++IMGCount;
            i = singleTag(start, ttImgTag);
        } else if (w.is("LINK")) {
            i = singleTag(start, ttLinkTag);
        } else if (w.is("META")) {
            ++MetaCount;
            i = singleTag(start, ttMETATag);
        } else if (w.is("BASE")) {
            ++BaseCount;
            i = singleTag(start, ttBaseTag);
        } else if (w.is("H")) {
            ++HTotal;
            ++HCount;
            i = openSpan(skH, start);
        } else if (w.len == 2 && w.w[0] == 'H' && w.w[1] >= '1' && w.w[1] <= '6') {
            const int level = w.w[1] - '0';
            ++HTotal;
            std::int64_t *const counts[] = {&H1Count, &H2Count, &H3Count, &H4Count, &H5Count, &H6Count};
            ++*counts[level - 1];
            i = openSpan(skH1 + level - 1, start);
        } else if (w.is("TITLE")) {
            ++TitleCount;
            i = openSpan(skTitle, start);
        } else if (w.is("SCRIPT")) {
            ++ScriptCount;
            const qsizetype q = findClosingTag(s, n, start + 7, u"script");
            i = q < 0 ? n : q + 9;
        } else if (w.is("STYLE")) {
            ++StyleCount;
            const qsizetype q = findClosingTag(s, n, start + 6, u"style");
            i = q < 0 ? n : q + 8;
        } else {
            if (w.is("VIDEO"))
                ++VIDEOCount;
            else if (w.is("HEAD"))
                IsHeaderSection = true;
            else if (w.is("BODY"))
                IsBodySection = true;
            // Resume at the next "<" or after the next ">"; looking from the
            // character after "<" keeps the text after a bare "<>".
            qsizetype j = start + 1;
            while (j < n && s[j] != u'<' && s[j] != u'>')
                ++j;
            i = (j < n && s[j] == u'>') ? j + 1 : j;
        }
    }

    finishPending(view, pending);
}

void TParser32::finishPending(QStringView view, std::vector<PendingElement> &pending)
{
    const char16_t *s = view.utf16();
    const qsizetype n = view.size();
    // Per kind: where the last search for the closing tag ended. Searches of
    // one kind start at increasing positions, so a result at or after the new
    // start is still the first one, and no stretch of the page is searched twice.
    std::array<qsizetype, skCount> closeFound;
    closeFound.fill(-2); // -2: nothing searched yet; -1: none to the end
    std::array<qsizetype, skCount> nextOfKind;
    nextOfKind.fill(n);

    // Walk backwards once to know where the next element of the same kind opens.
    std::vector<qsizetype> bound(pending.size());
    for (size_t k = pending.size(); k-- > 0;) {
        bound[k] = nextOfKind[size_t(pending[k].Kind)];
        nextOfKind[size_t(pending[k].Kind)] = pending[k].Start;
    }

    for (size_t k = 0; k < pending.size(); ++k) {
        const PendingElement &p = pending[k];
        const size_t kind = size_t(p.Kind);
        qsizetype &found = closeFound[kind];
        if (found == -2 || (found >= 0 && found < p.OpenEnd))
            found = findClosingTag(s, n, p.OpenEnd, kClosingNames[kind]);
        qsizetype end = bound[k];
        if (found >= 0 && found < end)
            end = found + 3 + qsizetype(std::char_traits<char16_t>::length(kClosingNames[kind]));
        const QString text = view.mid(p.Start, end - p.Start).toString();
        StyleCount += countStyleAttributes(text);
        buildElement(text, kSpanTagTypes[kind], p.Element->TagInHead, p.Element->TagInBody, p.Element);
    }
}

void TParser32::countWords(QStringView t)
{
    const char16_t *s = t.utf16();
    const qsizetype n = t.size();
    qsizetype tokenStart = -1;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isSeparator(s[i])) {
            ++CharCount;
            if (tokenStart < 0)
                tokenStart = i;
            continue;
        }
        if (tokenStart >= 0) {
            if (isWordStarter(s[tokenStart])) {
                DifferentWordsList.Add(QStringView(s + tokenStart, i - tokenStart));
                ++WordCount;
            }
            tokenStart = -1;
        }
    }
}

void TParser32::CreateTagElement(const QString &CompleteTag, TTagType ElementTagType)
{
    auto element = std::make_unique<TParsedElement>();
    TParsedElement *e = element.get();
    switch (ElementTagType) {
    case ttATag:
        ParsedATagList.push_back(std::move(element));
        break;
    case ttMETATag:
        ParsedMETATagList.push_back(std::move(element));
        break;
    case ttLinkTag:
        ParsedLinkTagList.push_back(std::move(element));
        break;
    case ttImgTag:
        ParsedIMGTagList.push_back(std::move(element));
        break;
    case ttHTag:
    case ttH1Tag:
    case ttH2Tag:
    case ttH3Tag:
    case ttH4Tag:
    case ttH5Tag:
    case ttH6Tag:
        ParsedHTagList.push_back(std::move(element));
        break;
    case ttBaseTag:
    case ttTitleTag:
    case ttDOCTypeTag:
        ParsedMajorTagsList.push_back(std::move(element));
        break;
    }
    buildElement(CompleteTag, ElementTagType, IsHeaderSection, IsBodySection, e);
}

void TParser32::buildElement(const QString &completeTag, TTagType type, bool inHead, bool inBody,
                             TParsedElement *e)
{
    e->TagOrig = completeTag;
    e->TagType = type;
    e->TagInHead = inHead;
    e->TagInBody = inBody;
    e->Attrs.clear();

    auto spanElement = [&](qsizetype skip, QStringView closing) {
        convertWhiteSpaceInto(QStringView(completeTag).mid(std::min(skip, completeTag.size())), FSpanBuffer);
        QStringView s(FSpanBuffer);
        // Only a closing tag is dropped: an element cut off by the end of the
        // page, or ended by the next one of its kind, keeps all its text.
        if (s.endsWith(closing, Qt::CaseInsensitive))
            s.chop(closing.size());
        const qsizetype k = s.indexOf(u'>');
        const QStringView attrs = k < 0 ? s : s.left(k);
        e->TagContent = (k < 0 ? s : s.mid(k + 1)).toString();
        if (!attrs.isEmpty())
            ParseTagElementAttributes(attrs, e->Attrs);
    };
    auto singleTag = [&](qsizetype skip) {
        QStringView s = QStringView(completeTag).mid(std::min(skip, completeTag.size()));
        if (s.endsWith(u'>'))
            s.chop(1);
        if (s.endsWith(u'/'))
            s.chop(1);
        if (!s.isEmpty())
            ParseTagElementAttributes(s, e->Attrs);
    };

    switch (type) {
    case ttATag:
        spanElement(2, u"</a>");
        break;
    case ttHTag:
        e->TagName = completeTag.mid(1, 1).toUpper().trimmed();
        spanElement(2, u"</h>");
        break;
    case ttH1Tag:
    case ttH2Tag:
    case ttH3Tag:
    case ttH4Tag:
    case ttH5Tag:
    case ttH6Tag: {
        e->TagName = completeTag.mid(1, 2).toUpper().trimmed();
        const char16_t closing[] = {u'<', u'/', u'h', char16_t(u'1' + (type - ttH1Tag)), u'>', 0};
        spanElement(3, QStringView(closing));
        break;
    }
    case ttTitleTag:
        e->TagName = QStringLiteral("title");
        spanElement(6, u"</title>");
        break;
    case ttMETATag:
    case ttLinkTag:
        singleTag(5);
        break;
    case ttImgTag:
        singleTag(4);
        break;
    case ttBaseTag:
        e->TagName = QStringLiteral("base");
        singleTag(5);
        break;
    case ttDOCTypeTag:
        ++DOCTypeCount;
        e->TagName = QStringLiteral("doctype");
        e->TagContent = trimControls(completeTag);
        break;
    }
}

void TParser32::ParseTagElementAttributes(QStringView TagSource, QList<TAttributeItem> &Attrs) const
{
    Attrs.clear();
    const qsizetype n = TagSource.size();
    // Room for the usual few attributes, so that adding them does not grow
    // the list again and again.
    Attrs.reserve(std::min<qsizetype>(4, n / 2 + 1));
    qsizetype p = 0;
    auto skipWhite = [&] {
        while (p < n && isWhite(TagSource[p].unicode()))
            ++p;
    };
    for (;;) {
        skipWhite();
        if (p >= n)
            break;
        TAttributeItem item;
        item.Key = lowerName(readSpan(TagSource, p, kNameStops));
        skipWhite();
        if (p < n && TagSource[p] == u'=') {
            ++p;
            skipWhite();
            const QStringView value = readSpan(TagSource, p, kValueStops);
            if (value.size() > 3 && value.contains(u'&'))
                convertEntitiesInto(value, item.Value);
            else
                item.Value = value.toString();
            // After "=", the value is an empty text even where none follows.
            if (item.Value.isNull())
                item.Value = QStringLiteral("");
        }
        Attrs.append(std::move(item));
    }
}

QString TParser32::PeekStr(QStringView Text, qsizetype P)
{
    qsizetype e = std::max<qsizetype>(P, 0);
    while (e < Text.size() && !isTagWordStop(Text[e].unicode()))
        ++e;
    return P >= Text.size() ? QString() : Text.mid(P, e - P).toString();
}

QString TParser32::ReadStr(QStringView Text, qsizetype &CurrentPos, const TCharSet &UntilChars)
{
    return readSpan(Text, CurrentPos, UntilChars).toString();
}

char32_t TParser32::DecToChar(QStringView Value)
{
    std::uint32_t v = 0;
    for (QChar ch : Value) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            v = std::min<std::uint32_t>(v * 10 + (c - u'0'), 0x110000);
        else
            v = 0;
    }
    return checkedCodePoint(v);
}

char32_t TParser32::HexToChar(QStringView Value)
{
    std::uint32_t v = 0;
    for (QChar ch : Value) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            d = -1;
        v = d < 0 ? 0 : std::min<std::uint32_t>(v * 16 + std::uint32_t(d), 0x110000);
    }
    return checkedCodePoint(v);
}

QString TParser32::ConvertEntities(QStringView S)
{
    QString out;
    convertEntitiesInto(S, out);
    return out;
}

QString TParser32::ConvertWhiteSpace(QStringView S)
{
    QString out;
    convertWhiteSpaceInto(S, out);
    return out;
}

QString TParser32::VisibleText(QStringView S)
{
    const char16_t *s = S.utf16();
    const qsizetype n = S.size();
    QString stripped;
    stripped.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        const char16_t next = i + 1 < n ? s[i + 1] : u'\0';
        const bool tagStart = c == u'<' && (next == u'/' || next == u'!' || next == u'?' ||
                                            (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z'));
        if (!tagStart) {
            stripped.append(QChar(c));
            ++i;
            continue;
        }
        if (next == u'!' && i + 3 < n && s[i + 2] == u'-' && s[i + 3] == u'-') {
            const qsizetype close = findText(s, n, i + 4, u"-->");
            i = close < 0 ? n : close + 3;
        } else {
            const qsizetype close = findChar(s, n, i + 1, u'>');
            i = close < 0 ? n : close + 1;
        }
    }
    QString decoded;
    convertEntitiesInto(stripped, decoded);
    QString out;
    out.reserve(decoded.size());
    bool blank = false;
    for (const QChar ch : std::as_const(decoded)) {
        if (isWhite(ch.unicode())) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out.append(QChar(u' '));
        blank = false;
        out.append(ch);
    }
    return out;
}

QString TParser32::StrLeft(const QString &Value, std::int64_t Count)
{
    if (Count <= 0)
        return QString();
    return Count >= Value.size() ? Value : Value.left(qsizetype(Count));
}

QString TParser32::CreateDifferentWordsListString() const
{
    const qsizetype count = DifferentWordsList.Count();
    if (count == 0)
        return QString(); // null, as callers store it
    qsizetype size = 0;
    for (qsizetype i = 0; i < count; ++i)
        size += DifferentWordsList.StringView(i).size() + 14 + 10;
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < count; ++i) {
        out += DifferentWordsList.StringView(i);
        out += u"#|TCS|#";
        // The counter in decimal, written without a string of its own.
        char16_t digits[12];
        int d = 12;
        std::uint32_t v = std::uint32_t(std::max<std::int32_t>(DifferentWordsList.Counter(i), 0));
        do {
            digits[--d] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v);
        out += QStringView(digits + d, 12 - d);
        out += u"#|TS|#";
    }
    return out;
}

void TParser32::ParseCSS(const QString &Source)
{
    Reset();
    SourceCode = Source;
    const QStringView view(Source);
    const qsizetype n = view.size();
    const char16_t *s = view.utf16();
    qsizetype i = 0;
    for (;;) {
        const qsizetype p = findChar(s, n, i, u'(');
        if (p < 0)
            break;
        if (p < 3 || !matchAt(s, n, p - 3, u"url")) {
            i = p + 1;
            continue;
        }
        const qsizetype close = findChar(s, n, p + 1, u')');
        const qsizetype end = close < 0 ? n : close;
        QStringView value = view.mid(p + 1, end - p - 1);
        if (value.startsWith(u'"') || value.startsWith(u'\''))
            value = value.mid(1);
        if (value.endsWith(u'"') || value.endsWith(u'\''))
            value.chop(1);
        if (!value.contains(u'<'))
            CSSUrlList.Add(value);
        if (close < 0)
            break;
        i = end;
    }
}

void TParser32::ParseXML(const QString &Source)
{
    Reset();
    SourceCode = Source;
    const QStringView view(Source);
    const qsizetype n = view.size();
    const char16_t *s = view.utf16();
    auto take = [&](qsizetype from, qsizetype to) {
        const QStringView value = view.mid(from, to - from);
        if (!value.contains(u'<'))
            XMLUrlList.Add(value);
    };
    qsizetype i = 0;
    // The next ">" at or after a position only moves forward: remembered, so that many
    // tags sharing one far ">" do not each search the rest of the source again.
    qsizetype nextGt = -2;
    auto gtFrom = [&](qsizetype from) {
        if (nextGt == -1 || (nextGt >= from && nextGt != -2))
            return nextGt;
        nextGt = findChar(s, n, from, u'>');
        return nextGt;
    };
    while (i < n) {
        const char16_t c = s[i];
        if (c == u'<') {
            const TagWord w = peekWord(s, n, i + 1);
            const bool loc = w.is("LOC");
            if (!loc && !w.is("LINK")) {
                ++i;
                continue;
            }
            const qsizetype gt = gtFrom(i + 1 + w.len);
            if (gt < 0)
                break;
            if (s[gt - 1] == u'/') {
                // "<link .../>" holds no value; its attributes are scanned on.
                i += 1 + w.len;
                continue;
            }
            const qsizetype q = findClosingTag(s, n, gt + 1, loc ? u"loc" : u"link");
            take(gt + 1, q < 0 ? n : q);
            if (q < 0)
                break;
            i = q + (loc ? 6 : 7);
            continue;
        }
        // Every double-quoted href and src value: sitemaps and feeds mostly
        // carry absolute addresses there.
        qsizetype valueStart = -1;
        if ((c == u'h' || c == u'H') && matchAt(s, n, i + 1, u"ref=\""))
            valueStart = i + 6;
        else if ((c == u's' || c == u'S') && matchAt(s, n, i + 1, u"rc=\""))
            valueStart = i + 5;
        if (valueStart < 0) {
            ++i;
            continue;
        }
        const qsizetype q = findChar(s, n, valueStart, u'"');
        take(valueStart, q < 0 ? n : q);
        if (q < 0)
            break;
        i = q + 1;
    }
}
