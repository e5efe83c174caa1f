#pragma once
#include "analysis/analysis_catalogue.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovl {

class TApplicationSettingsObject;

// The thresholds the catalogue's statements compare with, read from the settings object.
AnalysisThresholds thresholdsFromSettings(const TApplicationSettingsObject &settings);

// Sort direction of a result grid.
enum TSortDirection { sdAscending, sdDescending };

// Pages of the main window's analysis pager, by a view's ViewLayout.
enum TViewLayout {
    vlSitemaps = 0,
    vlSummaryChartAndGrid = 1,
    vlDashboard = 2,
    vlGrid = 3,
    vlToDoList = 4,
    vlTextPage = 5,
    vlServerMap = 6,
    vlServerInformation = 7,
    vlReport = 8,
    vlIconFile = 9,
};

// One analysis view: the page that shows it, its id, its SQL with the default and the
// current sort, and the statement that counts its rows. Owned by its tree node.
class TAnalysisDataObject
{
public:
    int ViewLayout = 0;
    int ID = 0;
    QString DefaultBaseSQL;        // up to and including "ORDER BY"; the whole SQL without sort
    int DefaultSortColumn = -1;
    QString DefaultSortColName;
    TSortDirection DefaultSortDir = sdAscending;
    QString DefaultSortDirName;
    QString DefaultSQLExec;
    int CurrentSortColumn = -1;
    QString CurrentSortColName;
    TSortDirection CurrentSortDir = sdAscending;
    QString CurrentSortDirName;
    QString CurrentSQLExec;        // the statement now, without a closing semicolon
    QString SQLCountString;        // "SELECT COUNT(*) FROM ...;" or empty

    // A click on the header of grid column SortCol whose field is SortColName: a new
    // column sorts in the present direction, the same column flips the direction.
    // The field name goes into the SQL, so only a plain identifier is taken; any
    // other name, and any click on a view without sort, leaves the statement as it is.
    void CreateNewSQLExec(int SortCol, const QString &SortColName);

    // The statement to run: CurrentSQLExec and a semicolon, or empty. When the view
    // sorts on a text BLOB column the ORDER BY is made alphabetical (see
    // alphabeticalSortSQL); every other statement is returned as it stands.
    QString GetCurrentSQLExec() const;
};

// Firebird orders a text BLOB column by where its value is stored, not by its text.
// When sql ends in "ORDER BY <field> ASC|DESC" and the field is a text BLOB column of
// the result database, returns the statement wrapped so that it sorts on the collated
// leading characters of that field; any other statement comes back unchanged.
QString alphabeticalSortSQL(const QString &sql);
// The parts of a view statement: the statement without its closing sort, and the sort
// field and direction (empty field: the statement has no sort this program made).
// Understands both a plain "... ORDER BY <field> ASC|DESC" and what alphabeticalSortSQL
// makes of it; a closing ";" is allowed.
struct SortedStatement
{
    QString select;
    QString sortField;
    bool descending = false;
};
SortedStatement splitSortedStatement(const QString &sql);
// The expression a statement sorts the field by, the field named through qualifier
// (may be empty): the collated leading characters of a text BLOB column, else the field.
QString sortKeyExpression(const QString &field, const QString &qualifier);
// Whether the name (any letter case) is a text BLOB column of the result database.
bool isTextBlobColumn(const QString &field);
// How many leading characters of a text BLOB take part in an alphabetical sort.
inline constexpr int kAlphabeticalSortPrefix = 250;

// Where the catalogue puts its nodes: the main window's analysis tree implements it.
class AnalysisTreeBuilder
{
public:
    virtual ~AnalysisTreeBuilder() = default;
    // Removes every node (and its data object).
    virtual void clearTree() = 0;
    // Adds a node under the node of parentId (-1: a root); the parent was added before.
    // The title is the UI text titleTextId (English wording given for reference).
    virtual void addNode(int parentId, const QString &titleTextId, const QString &englishTitle,
                         std::unique_ptr<TAnalysisDataObject> data) = 0;
    // Every node is in: expand the tree and select the first node.
    virtual void finishTree() = 0;
};

// The analysis catalogue: builds the analysis tree.
class TAnalysisObject
{
public:
    TAnalysisObject() = default;

    void Initialise() {}
    void LoadAnalysisSettings() {}
    void SaveAnalysisSettings() {}
    void Reset() {}

    // Builds the tree into TreeView, replacing what it held; nothing when it is absent.
    // The thresholds are read from ThresholdsSource at this moment. Always -1.
    int LoadAnalysisFunctions(AnalysisTreeBuilder *TreeView);

    // Where the thresholds come from; unset: the global settings object, and the
    // built-in values when there is none.
    std::function<AnalysisThresholds()> ThresholdsSource;

    // The data object of one catalogue row with the given thresholds.
    static std::unique_ptr<TAnalysisDataObject> CreateDataObject(const CatalogueRow &row,
                                                                 const AnalysisCatalogue &catalogue,
                                                                 const AnalysisThresholds &thresholds);
};

// The one catalogue object, created and freed by the main window.
extern TAnalysisObject *AnalysisObject;

} // namespace ovl
