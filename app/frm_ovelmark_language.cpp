// The language switch beyond commands and ribbon pages: every label and group box,
// the column headers of the detail lists, the grids' filter words, the ribbon's tab
// groups, the chart titles; then the views rebuild what is on screen.
#include "texts/texts.h"

#include "app/frm_ovelmark.h"
#include "views/result_grid.h"
#include "views/url_detail_view.h"
#include "crawler/domain_crawler.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVariant>

#include <initializer_list>

namespace ovl {
namespace {

struct LabelBinding
{
    const char *name;
    TextId text;
    bool colon;
};

const LabelBinding kLabelBindings[] = {
#include "app/label_bindings.inc"
};

struct ColumnBinding
{
    const char *name;
    std::initializer_list<TextId> columns;
};

const ColumnBinding kColumnBindings[] = {
#include "app/column_bindings.inc"
};

// The words of the result grids' filter drop-down: fixed words of this window, not
// texts of the table.
const char *const kFilterWordsGerman[] = {"Beginnt mit", "Endet mit", "Enthält", "Enthält nicht", "Gleich",
                                          "Ungleich", "Größer gleich", "Kleiner gleich", "Löschen"};
const char *const kFilterWordsEnglish[] = {"Starts with", "Ends with", "Contains", "Not contains", "Equal",
                                           "Not equal", "Larger than", "Smaller than", "Clear"};

void setControlText(QObject *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(text);
    else if (control->property("text").isValid())
        control->setProperty("text", text);
    else if (control->property("title").isValid())
        control->setProperty("title", text);
}

void setHeaders(QWidget *list, const QStringList &headers)
{
    if (auto *tree = qobject_cast<QTreeWidget *>(list)) {
        if (tree->columnCount() < headers.size())
            tree->setColumnCount(int(headers.size()));
        QTreeWidgetItem *h = tree->headerItem();
        for (int i = 0; i < headers.size(); ++i)
            h->setText(i, headers[i]);
    } else if (auto *table = qobject_cast<QTableWidget *>(list)) {
        if (table->columnCount() < headers.size())
            table->setColumnCount(int(headers.size()));
        for (int i = 0; i < headers.size(); ++i) {
            QTableWidgetItem *h = table->horizontalHeaderItem(i);
            if (!h)
                table->setHorizontalHeaderItem(i, h = new QTableWidgetItem);
            h->setText(headers[i]);
        }
    } else {
        // A view of our own makes: it reads its headers from this property.
        list->setProperty("columnHeaders", headers);
    }
}

} // namespace

void TfrmOvelmark::applyLanguageBindings(TLanguageID LanguageID)
{
    // Labels and group boxes; a control not built yet is skipped.
    for (const LabelBinding &b : kLabelBindings) {
        // Every control of the name: a page may hold its own copy of a caption.
        const QList<QWidget *> controls = findChildren<QWidget *>(QString::fromLatin1(b.name));
        if (controls.isEmpty())
            continue;
        QString text = uiText(b.text);
        if (text.isEmpty())
            continue; // no wording in either language: keep the caption it has
        if (b.colon)
            text += QLatin1Char(':');
        for (QWidget *control : controls)
            setControlText(control, text);
    }
    // Column headers of the detail lists.
    for (const ColumnBinding &b : kColumnBindings) {
        QStringList headers;
        for (TextId id : b.columns)
            headers << uiText(id);
        for (QWidget *list : findChildren<QWidget *>(QString::fromLatin1(b.name)))
            setHeaders(list, headers);
    }
    // The ribbon's tab groups, by index.
    tbpMainPager->setProperty("tabGroups", QStringList{uiText(TextId::txtReports), uiText(TextId::txtExtras),
                                                       uiText(TextId::txtAnalysis_2)});
    // The filter words of both grids: emptied and filled again, nine each.
    if (LanguageID == lIdGerman || LanguageID == lIdEnglish) {
        QStringList words;
        for (const char *w : LanguageID == lIdGerman ? kFilterWordsGerman : kFilterWordsEnglish)
            words << QString::fromUtf8(w);
        for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
            grid->setProperty("filterWords", words);
    }

    // The "no profile" item of the two profile boxes.
    for (QComboBox *box : {cbReportTemplate, cbReportTemplate2})
        if (box && box->count() > 0)
            box->setItemText(0, uiText(TextId::txtNoReportTemplateSelected));

    // The detail view's tree, lines, tabs and charts.
    if (DetailView)
        DetailView->Retranslate();
    // The analysis tree's captions and the title of the open view, then the page on
    // screen in the new language: only once started, with a crawl open and the work
    // area showing.
    if (viewHooks.UpdateAnalysisTreeView)
        viewHooks.UpdateAnalysisTreeView();
    // Only a change of language builds the open view again: the same language applied
    // once more (after a tool window closes) leaves the view and a prepared report alone.
    const bool changed = LanguageID != m_viewsLanguage;
    m_viewsLanguage = LanguageID;
    if (changed && tbpAnalyserPager->currentWidget() == pWebSiteStructure && !IsLoading && DomainCrawler &&
        !DomainCrawler->FResultDataBaseFileName.isEmpty() && viewHooks.RebuildOpenView)
        viewHooks.RebuildOpenView();
}

} // namespace ovl
