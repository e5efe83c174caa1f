// The help lists of the analysis views: two HTML fragments on the desktop, written
// after the window has switched to each language, for the maker's online help pages.
#include "app/frm_ovelmark.h"

#include "app/dialogs.h"
#include "crawler/domain_crawler.h"
#include "settings/global_routines.h"
#include "views/analysis_tree.h"
#include "views/help_lists.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QDir>
#include <QFile>

namespace ovl {

void TfrmOvelmark::CreateAnalysisViewHTMLListsForOnlineHelp()
{
    const auto nodes = Views->tvAnalysis->nodesInOrder();
    const QString desktop = GetDesktopFolder();
    QDir().mkpath(desktop);
    for (TLanguageID language : {lIdGerman, lIdEnglish}) {
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = language;
        SetLanguage(language);
        // The window redraws in the new language meanwhile.
        WaitWithMessages(HelpListLanguageWait);
        std::vector<HelpListRow> rows;
        rows.reserve(nodes.size());
        for (QTreeWidgetItem *node : nodes) {
            const TAnalysisDataObject *view = Views->tvAnalysis->dataObject(node);
            const int id = view ? view->ID : -1;
            rows.push_back({GetStringFromID(id, vtmTitle, DomainCrawler), GetStringFromID(id, vtmDescription, DomainCrawler)});
        }
        const QString path = QDir(desktop).filePath(AnalysisViewHTMLListFileName(language));
        QFile::remove(path);
        QString error;
        if (!WriteAnalysisViewHTMLList(path, rows, language, &error)) {
            dialogs().information(this, QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
            return;
        }
    }
    dialogs().information(this, QStringLiteral("DONE"));
}

} // namespace ovl
