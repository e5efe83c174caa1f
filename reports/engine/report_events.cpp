/*
 * Supplies the report engine with values and messages drawn from snapshots rather than from live
 * widgets. The two value callbacks capture their snapshot by shared pointer, so the snapshot stays
 * alive as long as the callback does. Each callback answers only the value names it recognises and
 * returns std::nullopt for any other name. urlReportLists() is the single table tying each URL
 * detail list to its data source and value names: addUrlReportDataSources sizes the sources from
 * it, and urlDetailValueCallback reads rows through it, so the same snapshot should feed both. The
 * progress and notice helpers only assemble translated strings.
 */
#include "reports/engine/report_events.h"

#include "reports/engine/data_source.h"
#include "texts/text_format.h"
#include "texts/texts.h"

namespace ovl::report {

using ovl::texts::text;
using TI = TextId;

ValueCallback todoValueCallback(std::shared_ptr<const TodoSnapshot> snapshot)
{
    return [snapshot](const QString &name, const ValueContext &context) -> std::optional<QString> {
        static const QString key = QStringLiteral("TODOLISTGROUPITEM");
        if (!name.contains(key, Qt::CaseInsensitive))
            return std::nullopt;
        QString rest = name;
        rest.remove(key, Qt::CaseInsensitive);
        bool ok = false;
        const int group = rest.toInt(&ok, 10);
        if (rest.isEmpty() || !ok || group < 0 || snapshot->groupCount < group || group > 9)
            return QString();
        // wanted counts only items of this group. With item groups [1, 3, 3, 2, 3] and record 1 of
        // UserDataSet3, the loop skips index 0, counts index 1 as 0 and returns the caption at
        // index 2. A negative or too-large record matches nothing and falls through to an empty
        // text.
        const int wanted = context.recordNo(QStringLiteral("UserDataSet%1").arg(group));
        int count = 0;
        for (const TodoSnapshot::Item &item : snapshot->items) {
            if (item.group != group)
                continue;
            if (count == wanted)
                return item.caption;
            ++count;
        }
        return QString();
    };
}

const std::vector<UrlReportList> &urlReportLists()
{
    // Built once, on the first call; the function-local static is initialised thread-safely, and
    // every caller gets the same vector, whose order is the search order of
    // urlDetailValueCallback.
    static const std::vector<UrlReportList> lists = [] {
        std::vector<UrlReportList> out;
        // Each name's column is its position in the initializer list, with 0 being the row's
        // caption, so names must be given in the list view's column order.
        auto add = [&](const char *dataSet, const char *listView, std::initializer_list<const char *> names) {
            UrlReportList list;
            list.dataSet = QString::fromLatin1(dataSet);
            list.listView = QString::fromLatin1(listView);
            int column = 0;
            for (const char *name : names) {
                list.names << QString::fromLatin1(name);
                list.columns.push_back(column++);
            }
            out.push_back(list);
        };
        add("URLReportMETATAgsDataSet", "lvMETATags", {"METATAG", "METATAGCONTENT", "METATAGSOURCE"});
        add("URLReportConnectionDataSet", "lvConnecionStatusProtocol", {"CONNECTION"});
        add("URLReportHTMLTagUsageDataSet", "lvHTMLTagUsage", {"HTMLTAG", "HTMLTAGUSAGECOUNT"});
        add("URLReportCSSTagUsageDataSet", "lvCSSTagUsage", {"CSSTAG", "CSSTAGUSAGECOUNT"});
        add("URLReportRedirectionDataSet", "lvRedirects", {"REDIRECTIONDESTINATION", "REDIRECTIONMETHOD", "REDIRECTIONNUMBER"});
        add("URLReportHTagsDataSet", "lvhTags", {"HTAGTYPE", "HTAGCONTENT", "HTAGSIZE", "HTAGSOURCE"});
        add("URLReportLinkedURLsDataSet", "lvLinkedSites",
            {"LINKEDURL", "LINKEDHTTPSTATUS", "LINKEDMIMETYPE", "LINKEDTITLE", "LINKEDKEYWORDS", "LINKEDDESCRIPTION",
             "LINKEDROBOTS", "LINKEDCANONICAL"});
        add("URLReportParentURLsDataSet", "lvParentURLs",
            {"PARENTURL", "PARENTHTTPSTATUS", "PARENTMIMETYPE", "PARENTTITLE", "PARENTKEYWORDS", "PARENTDESCRIPTION",
             "PARENTROBOTS", "PARENTCANONICAL"});
        add("URLReportKeywordsDataSet", "lvURLKeywords", {"KEYWORD"});
        add("URLReportKeywordsInTItleTagDataSet", "lvKeywordsInTitleTag", {"KEYWORDINTITLE", "KEYWORDINTITLEUSAGE"});
        add("URLReportKeywordsInDescriptionTagDataSet", "lvKeywordsInDescriptionTag",
            {"KEYWORDINDESCRIPTION", "KEYWORDINDESCRIPTIONUSAGE"});
        add("URLReportKeywordsInHTagsDataSet", "lvKeywordsInHTags", {"KEYWORDINHTAGS", "KEYWORDINHTAGSUSAGE"});
        add("URLReportKeywordsInContentDataSet", "lvKeywordsInContent", {"KEYWORDINCONTENT", "KEYWORDINCONTENTUSAGE"});
        add("URLReportLinkTagListDataSet", "lvLinkTags",
            {"LINKTAGTYPE", "LINKTAGREL", "LINKTAGHREF", "LINKTAGHREFLANG", "LINKTAGTARGET", "LINKTAGSOURCE"});
        add("URLReportATagListDataSet", "lvATags",
            {"ATAGCONTENT", "ATAGTITLE", "ATAGTARGET", "ATAGHREF", "ATAGHREFLANG", "ATAGLANG", "ATAGTYPE", "ATAGREL",
             "ATAGSOURCE"});
        add("URLReportIMGTagListDataSet", "lvIMGTags",
            {"IMGTAGALT", "IMGTAGALTSIZE", "IMGTAGTITLE", "IMGTAGTITLESIZE", "IMGTAGSRC", "IMGTAGWIDTH", "IMGTAGHEIGHT",
             "IMGTAGLANG", "IMGTAGSOURCE"});
        // Adds one list per letter: for 'A', the dataSet is "URLReportWordsA", the list view is
        // "lvAWords", and the names are "CHARAWORD" and "CHARAWORDUSAGE"; the same pattern runs
        // through 'Z'.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            UrlReportList list;
            list.dataSet = QStringLiteral("URLReportWords") + QChar(letter);
            list.listView = QStringLiteral("lv%1Words").arg(QChar(letter));
            list.names << QStringLiteral("CHAR%1WORD").arg(QChar(letter))
                       << QStringLiteral("CHAR%1WORDUSAGE").arg(QChar(letter));
            list.columns = {0, 1};
            out.push_back(list);
        }
        add("URLReportWordsNumbers", "lvNumbers", {"CHAR09WORD", "CHAR09WORDUSAGE"});
        add("URLReportWordsOthers", "lvOtherWords", {"CHAROTHERWORD", "CHAROTHERWORDUSAGE"});
        add("URLReportWordsAllWords", "lvAllWords", {"CHARALLWORD", "CHARALLWORDUSAGE"});
        return out;
    }();
    return lists;
}

void addUrlReportDataSources(Report &report, const UrlDetailSnapshot &snapshot)
{
    // Every list gets a source, even when the snapshot lacks its list view; such a source exists
    // with zero records rather than being absent.
    for (const UrlReportList &list : urlReportLists()) {
        auto it = snapshot.lists.find(list.listView);
        const int count = it == snapshot.lists.end() ? 0 : int(it->second.size());
        report.addDataSource<CountedDataSource>(list.dataSet, count);
    }
}

ValueCallback urlDetailValueCallback(std::shared_ptr<const UrlDetailSnapshot> snapshot)
{
    return [snapshot](const QString &name, const ValueContext &context) -> std::optional<QString> {
        for (const UrlReportList &list : urlReportLists()) {
            // Names match with exact letter case, and the first list in urlReportLists() that
            // contains the name answers it.
            const qsizetype at = list.names.indexOf(name);
            if (at < 0)
                continue;
            // The row is the current record of this list's own source, as registered by
            // addUrlReportDataSources; a record outside the snapshot's rows yields an empty text.
            const int record = context.recordNo(list.dataSet);
            auto it = snapshot->lists.find(list.listView);
            if (it == snapshot->lists.end() || record < 0 || record >= int(it->second.size()))
                return QString();
            const QStringList &row = it->second[size_t(record)];
            // For "LINKEDTITLE" at index 3, column 3 reads row[3], the third sub-item after the
            // caption; a row shorter than that yields an empty text.
            const int column = list.columns[size_t(at)];
            return column < row.size() ? row[column].trimmed() : QString();
        }
        return std::nullopt;
    };
}

QString reportProgressText(int page, bool finalPass)
{
    // finalPass picks the optical-processing label; otherwise the data-processing label is used.
    return text(TI::txtCreatingReportPage) + QString::number(page) + QStringLiteral(" (")
        + text(finalPass ? TI::txtOpticalProcessing : TI::txtDataProcessing) + QStringLiteral(")");
}

std::optional<ReportNotice> reportNotice(int progressType, bool analysisReport, TReportMode mode,
                                         const QString &viewTitle, const NoticeSettings &settings)
{
    QString name;
    // rmNone names no report, so it gives no notice whatever the progress type. The analyse-view
    // mode names the report by the view's title instead of a fixed text.
    switch (mode) {
    case rmNone: return std::nullopt;
    case rmAnalyseView: name = viewTitle; break;
    case rmUrl: name = text(TI::txtURLReport); break;
    case rmAnalysis: name = text(TI::txtAnalysisReport); break;
    case rmDomain: name = text(TI::txtDomainReport); break;
    }
    // Each type needs its own setting switched on, and type 0 (created) is noticed only for
    // analysis reports. Any type other than 0, 1 or 2 gives no notice.
    switch (progressType) {
    case 0:
        if (!analysisReport || !settings.FntOnReportCreation)
            return std::nullopt;
        return ReportNotice{text(TI::txtReportCreated), ovl::texts::formatText(TI::txtTheReportSWasSuccessfullyCreated, {name})};
    case 1:
        if (!settings.FntOnExportReport)
            return std::nullopt;
        return ReportNotice{text(TI::txtReportExported), ovl::texts::formatText(TI::txtTheReportSWasSuccessfullyExported, {name})};
    case 2:
        if (!settings.FntOnPrintReport)
            return std::nullopt;
        return ReportNotice{text(TI::txtReportPrinted), ovl::texts::formatText(TI::txtTheReportSWasSuccessfullyPrinted, {name})};
    }
    return std::nullopt;
}

} // namespace ovl::report
