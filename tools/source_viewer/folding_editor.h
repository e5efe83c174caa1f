#pragma once
// The viewer's text editor with code folding: a margin at its left marks where a
// foldable region starts (the elements BODY, HEAD, HTML, SCRIPT, STYLE and FORM of a
// page; a block between braces in a script, style sheet or PHP file) and a click on
// the mark hides or shows the region's lines. An edit recomputes the regions and
// shows every line again.
#include "tools/source_viewer/source_loading.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QVector>

namespace ovl {

struct FoldRegion
{
    int firstBlock = 0;   // the line with the opening mark; stays visible
    int lastBlock = 0;    // the line with the closing mark
};

// The foldable regions of a text under a styler, by line number, outermost first.
// Only regions of more than one line count.
QVector<FoldRegion> FindFoldRegions(const QString &text, SourceStyler styler);

class FoldingEditor : public QPlainTextEdit
{
public:
    explicit FoldingEditor(QWidget *parent = nullptr);

    void setFoldStyler(SourceStyler styler);
    // The regions of the current text (recomputed at once if an edit is pending).
    const QVector<FoldRegion> &foldRegions();
    // Folds or unfolds the region that starts on the line; false when none does.
    bool toggleFold(int blockNumber);
    bool isFolded(int blockNumber) const;

    int foldAreaWidth() const;
    void paintFoldArea(QPaintEvent *event);
    void foldAreaClicked(int y);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void recompute();
    void showAll();

    QWidget *m_area = nullptr;
    SourceStyler m_styler = SourceStyler::None;
    QVector<FoldRegion> m_regions;
    QSet<int> m_folded;   // the first lines of the regions the user folded
    QTimer m_recompute;
    bool m_dirty = true;
};

} // namespace ovl
