#pragma once
#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ovl {

class CatalogueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The integer thresholds of the settings that the statements of the analysis views
// compare with. Filled from the settings object when the catalogue is built; the
// member initialisers are the settings' values at creation.
struct AnalysisThresholds
{
    int TitleTagMinLength = 50, TitleTagMaxLength = 60;
    int DescriptionTagMinLength = 150, DescriptionTagMaxLength = 160;
    int KeywordTagMinLength = 150, KeywordTagMaxLength = 175;
    int KeywordsMinCount = 5, KeywordsMaxCount = 10;
    int HeaderTagMinLength = 5, HeaderTagMaxLength = 60;
    int H1TagMinLength = 5, H1TagMaxLength = 60;
    int H2TagMinLength = 5, H2TagMaxLength = 60;
    int H3TagMinLength = 5, H3TagMaxLength = 60;
    int H4TagMinLength = 5, H4TagMaxLength = 60;
    int H5TagMinLength = 5, H5TagMaxLength = 60;
    int H6TagMinLength = 5, H6TagMaxLength = 60;
    int ImageTitleTagMinLength = 5, ImageTitleTagMaxLength = 60;
    int ImageAltTagMinLength = 5, ImageAltTagMaxLength = 60;

    // The threshold of that settings name (exact spelling); nothing for any other name.
    std::optional<int> value(QStringView name) const;
    // Sets a threshold by name; false for an unknown name.
    bool setValue(QStringView name, int value);
    // Every name value() knows.
    static const std::vector<QString> &names();
};

// One node of the analysis tree as the catalogue gives it, before expansion.
struct CatalogueRow
{
    int id = 0;
    QString constant;       // the view's constant, "avURLList"
    int parentId = -1;      // -1 for a root
    int layout = 0;         // page of the analysis pager
    QString titleTextId;    // UI text id of the node's title
    QString titleEnglish;   // its English wording
    QString select;         // SELECT list (may hold [MACRO]); empty: no statement
    QString from;           // FROM text (may hold [MACRO] and {Setting}); empty: no statement
    QString sortField;      // empty: no sort
    QString sortDir;        // "ASC" or "DESC"; empty without sort
    int sortColumn = -1;    // grid column of the sort field; -1 without sort
    bool hasCount = false;  // the view has a count statement
};

struct CatalogueMacro
{
    QString name;
    QString text;
};

struct AnalysisCatalogue
{
    std::vector<CatalogueMacro> macros;
    std::vector<CatalogueRow> rows;   // tree order: each node followed by its children

    const CatalogueRow *find(int id) const;
    const QString *macro(QStringView name) const;

    // Parses the catalogue text; CatalogueError names the line of a malformed entry.
    static AnalysisCatalogue parse(const QString &text);
};

// The program's catalogue, read once from the compiled-in resource.
const AnalysisCatalogue &analysisCatalogue();

// Replaces every [MACRO] by its text and every {Setting} by the decimal value of that
// threshold. Only these integers and the macro texts of the catalogue ever go into a
// statement. An unknown name or an unclosed bracket throws CatalogueError.
QString expandCatalogueText(const QString &text, const AnalysisCatalogue &catalogue,
                            const AnalysisThresholds &thresholds);

} // namespace ovl
