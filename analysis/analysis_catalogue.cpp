/*
 * Reads the tab-separated analysis catalogue into macros and view rows, and expands the bracketed
 * names in a row's statement text. AnalysisThresholds exposes its integer members by name through
 * one table of member pointers, so value, setValue and names work from the same set. parse checks
 * each line and throws CatalogueError with the 1-based line number on the first bad one.
 * analysisCatalogue parses the embedded resource on first call and keeps the result.
 * expandCatalogueText looks up [name] among the catalogue's macros and {name} among the
 * thresholds, both by exact match.
 */
#include "analysis/analysis_catalogue.h"

#include <QFile>
#include <QStringList>

namespace ovl {

namespace {

// One named threshold: its settings name and the int member it reads and writes.
struct ThresholdField
{
    const char16_t *name;
    // A pointer-to-member, applied with ->* to any AnalysisThresholds object, so one static table
    // serves every instance.
    int AnalysisThresholds::*member;
};

// The only list of threshold names; names() returns them in this order. A member left out here
// cannot be read, set or used as {Setting}.
const ThresholdField kThresholdFields[] = {
    {u"TitleTagMinLength", &AnalysisThresholds::TitleTagMinLength},
    {u"TitleTagMaxLength", &AnalysisThresholds::TitleTagMaxLength},
    {u"DescriptionTagMinLength", &AnalysisThresholds::DescriptionTagMinLength},
    {u"DescriptionTagMaxLength", &AnalysisThresholds::DescriptionTagMaxLength},
    {u"KeywordTagMinLength", &AnalysisThresholds::KeywordTagMinLength},
    {u"KeywordTagMaxLength", &AnalysisThresholds::KeywordTagMaxLength},
    {u"KeywordsMinCount", &AnalysisThresholds::KeywordsMinCount},
    {u"KeywordsMaxCount", &AnalysisThresholds::KeywordsMaxCount},
    {u"HeaderTagMinLength", &AnalysisThresholds::HeaderTagMinLength},
    {u"HeaderTagMaxLength", &AnalysisThresholds::HeaderTagMaxLength},
    {u"H1TagMinLength", &AnalysisThresholds::H1TagMinLength},
    {u"H1TagMaxLength", &AnalysisThresholds::H1TagMaxLength},
    {u"H2TagMinLength", &AnalysisThresholds::H2TagMinLength},
    {u"H2TagMaxLength", &AnalysisThresholds::H2TagMaxLength},
    {u"H3TagMinLength", &AnalysisThresholds::H3TagMinLength},
    {u"H3TagMaxLength", &AnalysisThresholds::H3TagMaxLength},
    {u"H4TagMinLength", &AnalysisThresholds::H4TagMinLength},
    {u"H4TagMaxLength", &AnalysisThresholds::H4TagMaxLength},
    {u"H5TagMinLength", &AnalysisThresholds::H5TagMinLength},
    {u"H5TagMaxLength", &AnalysisThresholds::H5TagMaxLength},
    {u"H6TagMinLength", &AnalysisThresholds::H6TagMinLength},
    {u"H6TagMaxLength", &AnalysisThresholds::H6TagMaxLength},
    {u"ImageTitleTagMinLength", &AnalysisThresholds::ImageTitleTagMinLength},
    {u"ImageTitleTagMaxLength", &AnalysisThresholds::ImageTitleTagMaxLength},
    {u"ImageAltTagMinLength", &AnalysisThresholds::ImageAltTagMinLength},
    {u"ImageAltTagMaxLength", &AnalysisThresholds::ImageAltTagMaxLength},
};

// Linear search with an exact, case-sensitive comparison, so "titletagminlength" finds nothing;
// null when no entry matches.
const ThresholdField *findThreshold(QStringView name)
{
    for (const auto &f : kThresholdFields)
        if (name == QStringView(f.name))
            return &f;
    return nullptr;
}

[[noreturn]] void fail(int line, const QString &what)
{
    throw CatalogueError(QStringLiteral("analysis catalogue, line %1: %2").arg(line).arg(what).toStdString());
}

// Strict conversion: QString::toInt fails on empty text, on trailing characters such as "12a" and
// on values outside int range, and the error names the field.
int toInt(const QString &s, int line, const char *what)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok)
        fail(line, QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(what), s));
    return v;
}

// A lone "-" marks an absent value in the catalogue; it becomes an empty QString, which the row
// checks and CreateDataObject treat as not given.
QString dashToEmpty(const QString &s)
{
    return s == QLatin1String("-") ? QString() : s;
}

} // namespace

// An empty optional rather than zero for an unknown name, so callers can tell a missing name from
// a threshold set to 0.
std::optional<int> AnalysisThresholds::value(QStringView name) const
{
    if (const ThresholdField *f = findThreshold(name))
        return this->*(f->member);
    return std::nullopt;
}

bool AnalysisThresholds::setValue(QStringView name, int v)
{
    if (const ThresholdField *f = findThreshold(name)) {
        this->*(f->member) = v;
        return true;
    }
    return false;
}

// Built on the first call by a function-local static and returned by reference for the rest of the
// program.
const std::vector<QString> &AnalysisThresholds::names()
{
    static const std::vector<QString> all = [] {
        std::vector<QString> v;
        for (const auto &f : kThresholdFields)
            v.push_back(QString::fromUtf16(f.name));
        return v;
    }();
    return all;
}

// Linear scan in row order; the first row with that id wins, so a later duplicate id is never
// found. The pointer is valid only while rows is unchanged.
const CatalogueRow *AnalysisCatalogue::find(int id) const
{
    for (const auto &r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

// First match wins for duplicate macro names; the comparison is exact.
const QString *AnalysisCatalogue::macro(QStringView name) const
{
    for (const auto &m : macros)
        if (m.name == name)
            return &m.text;
    return nullptr;
}

// Blank lines and lines starting with '#' are skipped but still counted, so reported line numbers
// match the lines of the file.
AnalysisCatalogue AnalysisCatalogue::parse(const QString &text)
{
    AnalysisCatalogue cat;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts CRLF line ends; otherwise the last field would keep a '\r' and, for example,
        // "yes" would fail the count check.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // split always returns at least one element, so f[0] exists even for a line without a tab.
        const QStringList f = line.split(QLatin1Char('\t'));
        const int lineNo = i + 1;
        if (f[0] == QLatin1String("macro")) {
            // Exactly name and text, so a tab inside a macro's text makes a fourth field and is
            // rejected.
            if (f.size() != 3)
                fail(lineNo, QStringLiteral("a macro line has 3 fields"));
            cat.macros.push_back({f[1], f[2]});
        } else if (f[0] == QLatin1String("view")) {
            // Fields: id, constant, parent, layout, title text id, English title, SELECT, FROM,
            // sort field, sort direction, sort column, count flag.
            if (f.size() != 13)
                fail(lineNo, QStringLiteral("a view line has 13 fields, not %1").arg(f.size()));
            CatalogueRow r;
            r.id = toInt(f[1], lineNo, "id");
            r.constant = f[2];
            r.parentId = f[3] == QLatin1String("-") ? -1 : toInt(f[3], lineNo, "parent");
            r.layout = toInt(f[4], lineNo, "layout");
            r.titleTextId = f[5];
            r.titleEnglish = f[6];
            r.select = dashToEmpty(f[7]);
            r.from = dashToEmpty(f[8]);
            r.sortField = dashToEmpty(f[9]);
            r.sortDir = dashToEmpty(f[10]);
            // Parsed on every view line, so the sort column must be a number even when there is no
            // sort field.
            r.sortColumn = toInt(f[11], lineNo, "sort column");
            if (f[12] != QLatin1String("yes") && f[12] != QLatin1String("-"))
                fail(lineNo, QStringLiteral("count is \"yes\" or \"-\""));
            r.hasCount = f[12] == QLatin1String("yes");
            // A statement needs both parts; for example, a SELECT given with FROM "-" is rejected.
            if (r.select.isEmpty() != r.from.isEmpty())
                fail(lineNo, QStringLiteral("SELECT and FROM are both given or both \"-\""));
            // With a sort field only the exact upper-case words ASC or DESC pass; without one the
            // direction is not checked.
            if (!r.sortField.isEmpty() && r.sortDir != QLatin1String("ASC") && r.sortDir != QLatin1String("DESC"))
                fail(lineNo, QStringLiteral("sort direction is ASC or DESC"));
            // Rows keep file order, which LoadAnalysisFunctions hands unchanged to the tree
            // builder.
            cat.rows.push_back(std::move(r));
        } else {
            fail(lineNo, QStringLiteral("unknown entry \"%1\"").arg(f[0]));
        }
    }
    return cat;
}

const AnalysisCatalogue &analysisCatalogue()
{
    // Parsed only on the first successful call. If reading or parsing throws, the static stays
    // uninitialised and the next call tries again.
    static const AnalysisCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/analysis/catalogue.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            throw CatalogueError("the analysis catalogue resource is missing");
        return AnalysisCatalogue::parse(QString::fromUtf8(file.readAll()));
    }();
    return catalogue;
}

// A single left-to-right pass. Inserted text is not scanned again, so a macro whose text holds [X]
// or {Y} keeps those characters literally.
QString expandCatalogueText(const QString &text, const AnalysisCatalogue &catalogue,
                            const AnalysisThresholds &thresholds)
{
    QString out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('[') && c != QLatin1Char('{')) {
            out += c;
            ++i;
            continue;
        }
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('}');
        // The first matching closer ends the name, so brackets cannot nest: in "[a{b]" the name is
        // "a{b".
        const qsizetype end = text.indexOf(close, i + 1);
        if (end < 0)
            throw CatalogueError(QStringLiteral("unclosed %1 in \"%2\"").arg(c).arg(text).toStdString());
        // Example: in "x{TitleTagMinLength}y", i is 1 and end is 19, so the name is the 17
        // characters between the braces; with the default thresholds the output is "x50y".
        const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
        if (c == QLatin1Char('[')) {
            const QString *m = catalogue.macro(name);
            if (!m)
                throw CatalogueError(QStringLiteral("unknown macro [%1]").arg(name).toStdString());
            out += *m;
        } else {
            const std::optional<int> v = thresholds.value(name);
            if (!v)
                throw CatalogueError(QStringLiteral("unknown setting {%1}").arg(name).toStdString());
            out += QString::number(*v);
        }
        // Continues just after the closing bracket.
        i = end + 1;
    }
    return out;
}

} // namespace ovl
