// libFuzzer target: the three scanners and the conversions on arbitrary input.
// The first byte chooses how the rest becomes text (UTF-8, or raw UTF-16 so
// that lone surrogates reach the parser); the checks below abort on any
// result that is not bounded by the input.
#include "parser/parser32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::int64_t totalOrig(const TParsedElementList &list)
{
    std::int64_t sum = 0;
    for (const auto &e : list)
        sum += e->TagOrig.size() + e->TagContent.size();
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QString text;
    if (data[0] & 1) {
        QString raw(qsizetype((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(raw.data(), data + 1, size_t(raw.size()) * 2);
        text = raw;
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    }
    static TParser32 parser; // reused, as a worker reuses its parser
    TParser32 &p = parser;

    p.ParseHTML(text);
    const std::int64_t n = p.CompleteSize;
    check(n == text.size());
    check(p.ContentSize >= 0 && p.ContentSize <= n);
    check(p.CleanedContentSize <= p.ContentSize);
    std::int64_t content = 0;
    for (const QString &s : p.Content)
        content += s.size();
    check(content == p.CleanedContentSize);
    check(p.WordCount <= p.CharCount && p.CharCount <= p.CleanedContentSize);
    std::int64_t counted = 0;
    for (qsizetype i = 0; i < p.DifferentWordsList.Count(); ++i)
        counted += p.DifferentWordsList.Counter(i);
    check(counted == p.WordCount);
    // Each kind's element texts are disjoint pieces of the page (headings: seven kinds).
    check(totalOrig(p.ParsedATagList) <= 2 * n);
    check(totalOrig(p.ParsedHTagList) <= 14 * n);
    check(totalOrig(p.ParsedMajorTagsList) <= 4 * n);
    for (const auto &e : p.ParsedATagList)
        check(text.contains(e->TagOrig));
    (void)p.CreateDifferentWordsListString();

    p.ParseCSS(text);
    check(p.CSSUrlList.Count() <= n);
    p.ParseXML(text);
    check(p.XMLUrlList.Count() <= n);

    check(TParser32::ConvertEntities(text).size() <= text.size());
    check(TParser32::ConvertWhiteSpace(text).size() <= text.size());
    QList<TAttributeItem> attrs;
    p.ParseTagElementAttributes(text, attrs);
    check(attrs.size() <= text.size());
    return 0;
}
