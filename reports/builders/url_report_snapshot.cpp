/*
 * Copies what the URL detail view shows into a UrlReportSnapshot, so that building the report
 * never reads a widget. It takes the tree's kinds from each top-level item's data, then the title
 * and URL labels. It then reads every named control on the pager's first pages (one per detail
 * kind): label and line texts, group box titles, plain texts, tab captions, and each tree list's
 * header captions and rows. The rows go into one shared UrlDetailSnapshot, which later data
 * sources hold.
 */
#include "reports/builders/url_sections.h"

#include "views/url_detail_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>

namespace ovl::report {

namespace {

// The text a label or line field shows, as plain text (a link label gives its link
// text); empty for other controls.
QString SnapshotControlText(const QWidget *w)
{
    // A label whose text is rich, whether set as such or detected under AutoText, goes through a
    // text fragment so its tags do not print; plain text is returned as it stands.
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        const QString text = label->text();
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return QTextDocumentFragment::fromHtml(text).toPlainText();
        return text;
    }
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return {};
}

} // namespace

UrlReportSnapshot SnapshotUrlReport(const TURLDetailView &view)
{
    UrlReportSnapshot s;
    auto lists = std::make_shared<UrlDetailSnapshot>();
    for (int i = 0; i < view.tvDetailsView->topLevelItemCount(); ++i) {
        // Items without a value at Qt::UserRole + 1 are skipped, so kinds lists only the tree rows
        // that carry a kind, in tree order.
        const QVariant kind = view.tvDetailsView->topLevelItem(i)->data(0, Qt::UserRole + 1);
        if (kind.isValid())
            s.kinds.push_back(kind.toInt());
    }
    // Either label may be null and is then skipped; a present one is stored under its object name.
    for (const QLabel *label : {view.lblDetailsViewTitle, view.lblDetailViewURL})
        if (label)
            s.controls.insert(label->objectName(), SnapshotControlText(label));
    // The pager's page index stands for the kind; the bound on both counts keeps a pager with
    // fewer pages from being indexed past its end.
    for (int kind = 0; kind < kURLDetailKindCount && kind < view.DetailsPager->count(); ++kind) {
        for (const QWidget *w : view.DetailsPager->widget(kind)->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            // Section tables look controls up by name, so an unnamed widget could never be
            // printed.
            if (name.isEmpty())
                continue;
            // QHash::insert replaces an earlier entry, so when two pages hold controls of the same
            // name, the later page's text wins.
            if (qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w))
                s.controls.insert(name, SnapshotControlText(w));
            else if (const auto *box = qobject_cast<const QGroupBox *>(w))
                s.controls.insert(name, box->title());
            else if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w))
                s.controls.insert(name, edit->toPlainText());
            else if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
                // Each tab caption is stored under its tab page's object name, not under the tab
                // widget's.
                for (int t = 0; t < tabs->count(); ++t)
                    s.controls.insert(tabs->widget(t)->objectName(), tabs->tabText(t));
            } else if (const auto *list = qobject_cast<const QTreeWidget *>(w)) {
                QStringList header;
                for (int c = 0; c < list->columnCount(); ++c)
                    header << list->headerItem()->text(c);
                // The captions and the rows share the list's name as their key; field c of each
                // row matches caption c.
                s.headers[name] = header;
                std::vector<QStringList> &rows = lists->lists[name];
                for (int r = 0; r < list->topLevelItemCount(); ++r) {
                    QStringList row;
                    for (int c = 0; c < list->columnCount(); ++c)
                        row << list->topLevelItem(r)->text(c);
                    rows.push_back(row);
                }
            }
        }
    }
    s.lists = lists;
    s.picture = view.picture();
    s.sourceSize = view.tempSourceCodeSizeCount;
    s.contentSize = view.tempContentSizeCount;
    return s;
}

} // namespace ovl::report
