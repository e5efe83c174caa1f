/*
 * Copies what one page of a URL detail view shows into a UrlPageSnapshot. Each group box laid out
 * as a caption/value grid becomes a panel of rows. Each tree widget becomes a list of its visible
 * columns, and each plain text box gives its text plus the title of the nearest group box around
 * it. Charts are built from the view's details rather than from widgets. SnapshotControlText is
 * the one place that turns a label or line field into plain text, and panelOf uses it for both
 * columns.
 */
#include "reports/builders/view_report_snapshot.h"

#include "views/url_detail_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>

namespace ovl::report {

namespace {

// Rich text is parsed as HTML so tags and entities drop out and a link label yields its visible
// text. That covers text declared rich and, under AutoText, text that Qt::mightBeRichText guesses
// is rich; plain labels return unchanged.
QString plainOf(const QLabel *label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

} // namespace

// Any other widget, and a null pointer (qobject_cast of null gives null), yields an empty string.
QString SnapshotControlText(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return plainOf(l);
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return {};
}

namespace {

// Reads the grid row by row, with column 0 as caption and column 1 as value. A box whose layout is
// not a QGridLayout gives a panel holding only its title, and rows with no widget in column 0 are
// skipped.
UrlPageSnapshot::Panel panelOf(const QGroupBox *box)
{
    UrlPageSnapshot::Panel panel;
    panel.title = box->title();
    const auto *grid = qobject_cast<const QGridLayout *>(box->layout());
    if (!grid)
        return panel;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QLayoutItem *caption = grid->itemAtPosition(r, 0);
        const QLayoutItem *value = grid->itemAtPosition(r, 1);
        if (!caption || !caption->widget())
            continue;
        const QString captionText = SnapshotControlText(caption->widget());
        // A caption spanning both columns heads the rows after it.
        const bool heading = value && value->widget() == caption->widget();
        // A heading row, or a row whose column 1 holds nothing, is stored with an empty value
        // string.
        panel.rows.emplace_back(captionText, heading || !value ? QString() : SnapshotControlText(value->widget()));
    }
    return panel;
}

// The caption of the tab page that holds w, if any.
QString tabCaptionOf(const QWidget *w)
{
    // A tab page is parented to the QTabWidget's internal stack, so the tab widget is the
    // grandparent. The first ancestor that its grandparent tab widget lists as a page supplies the
    // caption.
    for (; w; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const auto *tabs = parent ? qobject_cast<const QTabWidget *>(parent->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(const_cast<QWidget *>(w)) >= 0)
            return tabs->tabText(tabs->indexOf(const_cast<QWidget *>(w)));
    }
    return {};
}

// Only top-level items are copied. Hidden columns are dropped from both the header and every row,
// so each row lines up with the header.
ListSnapshot listOf(const QTreeWidget *list)
{
    ListSnapshot out;
    out.title = tabCaptionOf(list);
    const QTreeWidgetItem *header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c))
            out.header << (header ? header->text(c) : QString());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList row;
        for (int c = 0; c < list->columnCount(); ++c)
            if (!list->isColumnHidden(c))
                row << item->text(c);
        out.rows.push_back(row);
    }
    return out;
}

} // namespace

UrlPageSnapshot SnapshotUrlPage(const TURLDetailView &view, int kind)
{
    UrlPageSnapshot snap;
    // A missing pager or a kind outside the pager's page range gives an empty snapshot.
    if (!view.DetailsPager || kind < 0 || kind >= view.DetailsPager->count())
        return snap;
    const QWidget *page = view.DetailsPager->widget(kind);
    // findChildren searches recursively, so nested grid-laid group boxes each become a panel of
    // their own.
    for (const QGroupBox *box : page->findChildren<QGroupBox *>())
        if (qobject_cast<const QGridLayout *>(box->layout()))
            snap.panels.push_back(panelOf(box));
    // Lists and texts are keyed by objectName; two widgets with the same name leave only the last
    // one found.
    for (const QTreeWidget *list : page->findChildren<QTreeWidget *>())
        snap.lists[list->objectName()] = listOf(list);
    for (const QPlainTextEdit *edit : page->findChildren<QPlainTextEdit *>()) {
        snap.texts[edit->objectName()] = edit->toPlainText();
        // The walk stops at the page, so the nearest enclosing group box inside the page titles
        // the text, and a text outside any box gets no title.
        for (const QWidget *w = edit->parentWidget(); w && w != page; w = w->parentWidget())
            if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
                snap.textTitles[edit->objectName()] = box->title();
                break;
            }
    }
    for (const TDetailChart &chart : DetailCharts(view.details())) {
        if (!chart.visible)
            continue;
        SummaryChartData data;
        data.title = DetailUIText(chart.title);
        for (const TDetailChartPoint &p : chart.points)
            data.points.push_back({DetailUIText(p.label), double(p.value), p.bgr});
        // rangeTo is the last point index, so a chart with no points gets -1.
        data.rangeTo = int(data.points.size()) - 1;
        snap.charts[QLatin1String(chart.name)] = data;
    }
    if (kind == udImageInfo)
        snap.picture = view.picture();
    return snap;
}

} // namespace ovl::report
