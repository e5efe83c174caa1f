/*
 * A tree widget that the analysis catalogue fills through the AnalysisTreeBuilder calls:
 * clearTree, then addNode once per node, then finishTree. Each node that has a data object owns it
 * in m_objects, keyed by the item. m_lastNodeOfId maps a view id to the most recently added node,
 * so later nodes can name it as their parent. Captions and the colouring of refused views are
 * reapplied by walking the tree in preorder. A click, a double click or Enter each emit
 * nodeActivated.
 */
#include "views/analysis_tree.h"

#include "views/grid_display.h"
#include "views/view_texts.h"

#include <QKeyEvent>

namespace ovl {

TAnalysisTreeView::TAnalysisTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvAnalysis"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { emit nodeActivated(i); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { emit nodeActivated(i); });
}

TAnalysisTreeView::~TAnalysisTreeView() = default;

void TAnalysisTreeView::clearTree()
{
    // clear deletes the items, so both maps of item pointers must be emptied as well, or they
    // would keep dangling keys.
    clear();
    m_objects.clear();
    m_lastNodeOfId.clear();
}

void TAnalysisTreeView::addNode(int parentId, const QString &titleTextId, const QString &englishTitle,
                                std::unique_ptr<TAnalysisDataObject> data)
{
    QTreeWidgetItem *parent = nullptr;
    // A negative parentId, or an id that no node has yet, makes a top-level node. When two nodes
    // share an id, the newer one becomes the parent.
    if (parentId >= 0) {
        const auto it = m_lastNodeOfId.find(parentId);
        if (it != m_lastNodeOfId.end())
            parent = it->second;
    }
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    QString caption = textByName(titleTextId);
    item->setText(0, caption.isEmpty() ? englishTitle : caption);
    // A node without data has no map entries, so it cannot be a parent and dataObject returns
    // nullptr for it.
    if (data) {
        m_lastNodeOfId[data->ID] = item;
        m_objects[item] = std::move(data);
    }
}

void TAnalysisTreeView::finishTree()
{
    expandAll();
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
    applyColours();
}

TAnalysisDataObject *TAnalysisTreeView::dataObject(const QTreeWidgetItem *item) const
{
    const auto it = m_objects.find(item);
    return it == m_objects.end() ? nullptr : it->second.get();
}

std::vector<QTreeWidgetItem *> TAnalysisTreeView::nodesInOrder() const
{
    std::vector<QTreeWidgetItem *> out;
    // The walk is recursive and visits each node before its children, in child order.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        out.push_back(i);
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c));
    };
    for (int t = 0; t < topLevelItemCount(); ++t)
        walk(topLevelItem(t));
    return out;
}

QTreeWidgetItem *TAnalysisTreeView::findNode(int viewId) const
{
    // This is a linear scan, so with duplicate ids it returns the first node in tree order, not
    // the one m_lastNodeOfId holds.
    for (QTreeWidgetItem *i : nodesInOrder()) {
        const TAnalysisDataObject *o = dataObject(i);
        if (o && o->ID == viewId)
            return i;
    }
    return nullptr;
}

void TAnalysisTreeView::recaption(const std::function<QString(int)> &caption)
{
    // Updates are off while every caption is rewritten. Nodes without data keep their caption.
    setUpdatesEnabled(false);
    for (QTreeWidgetItem *i : nodesInOrder())
        if (const TAnalysisDataObject *o = dataObject(i))
            i->setText(0, caption(o->ID));
    applyColours();
    setUpdatesEnabled(true);
}

void TAnalysisTreeView::setRefusedViews(const std::function<bool(int)> &refused)
{
    m_refused = refused;
    applyColours();
}

void TAnalysisTreeView::applyColours()
{
    for (QTreeWidgetItem *i : nodesInOrder()) {
        const TAnalysisDataObject *o = dataObject(i);
        // Without a refused function, every node's foreground is reset. An empty QVariant in
        // ForegroundRole restores the default text colour.
        if (o && m_refused && m_refused(o->ID))
            i->setForeground(0, colourFromBGR(kRefusedNodeColour));
        else
            i->setData(0, Qt::ForegroundRole, QVariant());
    }
}

void TAnalysisTreeView::keyPressEvent(QKeyEvent *event)
{
    // Enter is consumed only when there is a current item; otherwise the key goes to the base
    // class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit nodeActivated(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace ovl
