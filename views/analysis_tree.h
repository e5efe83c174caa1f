#pragma once
// The analysis tree: one node per view of the catalogue, each holding its view object.
#include "analysis/analysis_object.h"

#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>

namespace ovl {

class TAnalysisTreeView : public QTreeWidget, public AnalysisTreeBuilder
{
    Q_OBJECT
public:
    explicit TAnalysisTreeView(QWidget *parent = nullptr);
    ~TAnalysisTreeView() override;

    // AnalysisTreeBuilder
    void clearTree() override;
    void addNode(int parentId, const QString &titleTextId, const QString &englishTitle,
                 std::unique_ptr<TAnalysisDataObject> data) override;
    void finishTree() override;

    // The view object of a node (nullptr for none).
    TAnalysisDataObject *dataObject(const QTreeWidgetItem *item) const;
    // The first node in tree order whose view has the id.
    QTreeWidgetItem *findNode(int viewId) const;
    // Every node in tree order (each node before its children).
    std::vector<QTreeWidgetItem *> nodesInOrder() const;

    // Gives every node its caption (caption(id)) and re-applies the node colours.
    void recaption(const std::function<QString(int)> &caption);
    // Nodes whose view is refused (the data the view reads was not stored) are drawn red.
    void setRefusedViews(const std::function<bool(int)> &refused);

signals:
    // A click, a double click or Enter on a node.
    void nodeActivated(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyColours();

    std::map<const QTreeWidgetItem *, std::unique_ptr<TAnalysisDataObject>> m_objects;
    std::map<int, QTreeWidgetItem *> m_lastNodeOfId;
    std::function<bool(int)> m_refused;
};

// The colour of the node text of a refused view ($000000D5).
inline constexpr quint32 kRefusedNodeColour = 0x000000D5;

} // namespace ovl
