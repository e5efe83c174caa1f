/*
 * Finds the foldable line ranges of a source text and lets the editor hide and show them from a
 * margin at its left. FindFoldRegions pairs tags or braces as character offsets, turns them into
 * line numbers through LineIndex, and sorts them so each start line has one region. FoldingEditor
 * keeps those regions, recomputing them 300 ms after the last edit, or at once when foldRegions or
 * toggleFold finds them stale; a recompute shows every line and forgets the folds. FoldArea only
 * forwards painting and clicks to the editor, which maps a y position to the visible line under
 * it.
 */
#include "tools/source_viewer/folding_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace ovl {
namespace {

// The margin widget; its width comes from the editor, and the editor's resizeEvent places it over
// the left viewport margin.
class FoldArea : public QWidget
{
public:
    explicit FoldArea(FoldingEditor *editor) : QWidget(editor), m_editor(editor) { setCursor(Qt::PointingHandCursor); }
    QSize sizeHint() const override { return {m_editor->foldAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintFoldArea(event); }
    void mousePressEvent(QMouseEvent *event) override { m_editor->foldAreaClicked(int(event->position().y())); }

private:
    FoldingEditor *m_editor;
};

// Line number of every character offset, by the line starts.
class LineIndex
{
public:
    explicit LineIndex(const QString &text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('\n'))
                m_starts.push_back(i + 1);
    }
    int lineOf(qsizetype offset) const
    {
        return int(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
    }

private:
    std::vector<qsizetype> m_starts;
};

} // namespace

QVector<FoldRegion> FindFoldRegions(const QString &text, SourceStyler styler)
{
    QVector<FoldRegion> out;
    const LineIndex lines(text);
    // An opening and closing mark on the same line give no region.
    auto add = [&](qsizetype open, qsizetype close) {
        const FoldRegion r{lines.lineOf(open), lines.lineOf(close)};
        if (r.lastBlock > r.firstBlock)
            out.push_back(r);
    };
    if (styler == SourceStyler::HTML) {
        // Group 1 holds the slash of an end tag and group 2 the name, lowercased below so that
        // BODY and body pair.
        static const QRegularExpression tag(QStringLiteral("<(/?)(body|head|html|script|style|form)\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
        std::vector<std::pair<QString, qsizetype>> open;
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(2).toLower();
            if (m.captured(1).isEmpty()) {
                // Inside a script or a style sheet nothing but its own end tag counts.
                if (!open.empty() && (open.back().first == QLatin1String("script") || open.back().first == QLatin1String("style")))
                    continue;
                open.emplace_back(name, m.capturedStart());
                continue;
            }
            // The nearest open element of that name; those opened after it stay unclosed.
            for (auto o = open.rbegin(); o != open.rend(); ++o) {
                if (o->first == name) {
                    add(o->second, m.capturedStart());
                    // std::next(o).base() is the forward position of o itself, so the matched
                    // element and everything opened after it are dropped; with html, body, form
                    // open, an end tag of body closes body and leaves html.
                    open.erase(std::next(o).base(), open.end());
                    break;
                }
            }
        }
    } else if (styler == SourceStyler::JS || styler == SourceStyler::PHP || styler == SourceStyler::CSS) {
        // Braces count wherever they stand; a '}' with none open is skipped and a '{' never closed
        // gives no region.
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('{')) {
                open.push_back(i);
            } else if (text.at(i) == QLatin1Char('}') && !open.empty()) {
                add(open.back(), i);
                open.pop_back();
            }
        }
    }
    // By first line, the one reaching furthest comes first, so unique below keeps the widest
    // region, and the list stays sorted for the lower_bound in paintFoldArea.
    std::sort(out.begin(), out.end(), [](const FoldRegion &a, const FoldRegion &b) {
        return a.firstBlock != b.firstBlock ? a.firstBlock < b.firstBlock : a.lastBlock > b.lastBlock;
    });
    // One mark per line: the widest region that starts there.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const FoldRegion &a, const FoldRegion &b) { return a.firstBlock == b.firstBlock; }),
              out.end());
    return out;
}

FoldingEditor::FoldingEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    m_area = new FoldArea(this);
    setViewportMargins(foldAreaWidth(), 0, 0, 0);
    // Each edit restarts the single-shot timer, so a burst of typing recomputes once, 300 ms after
    // its last change.
    m_recompute.setSingleShot(true);
    m_recompute.setInterval(300);
    connect(&m_recompute, &QTimer::timeout, this, [this] {
        if (m_dirty)
            recompute();
    });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        m_dirty = true;
        m_recompute.start();
    });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        // A nonzero dy is a scroll, which the margin follows by the same amount; otherwise only
        // the strip that changed is repainted.
        if (dy)
            m_area->scroll(0, dy);
        else
            m_area->update(0, rect.y(), m_area->width(), rect.height());
    });
}

int FoldingEditor::foldAreaWidth() const
{
    // One line height plus 4 pixels leaves room for the square mark.
    return fontMetrics().height() + 4;
}

void FoldingEditor::setFoldStyler(SourceStyler styler)
{
    m_styler = styler;
    m_dirty = true;
    m_recompute.start();
}

const QVector<FoldRegion> &FoldingEditor::foldRegions()
{
    if (m_dirty)
        recompute();
    return m_regions;
}

void FoldingEditor::showAll()
{
    bool changed = false;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (!b.isVisible()) {
            b.setVisible(true);
            changed = true;
        }
    if (changed) {
        // Without marking the contents dirty, the layout keeps the hidden lines' old geometry and
        // the change does not show.
        document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
    }
}

void FoldingEditor::recompute()
{
    // Old folds are cleared because an edit can shift the line numbers they were stored under.
    m_dirty = false;
    m_recompute.stop();
    showAll();
    m_folded.clear();
    m_regions = FindFoldRegions(toPlainText(), m_styler);
    m_area->update();
}

bool FoldingEditor::isFolded(int blockNumber) const
{
    return m_folded.contains(blockNumber);
}

bool FoldingEditor::toggleFold(int blockNumber)
{
    // Called for its effect: brings m_regions up to date before the search.
    foldRegions();
    const auto it = std::find_if(m_regions.begin(), m_regions.end(),
                                 [&](const FoldRegion &r) { return r.firstBlock == blockNumber; });
    if (it == m_regions.end())
        return false;
    const bool fold = !isFolded(blockNumber);
    if (fold)
        m_folded.insert(blockNumber);
    else
        m_folded.remove(blockNumber);
    // The region's first line stays visible; lines firstBlock + 1 through lastBlock are hidden or
    // shown.
    QTextBlock b = document()->findBlockByNumber(it->firstBlock + 1);
    const QTextBlock last = document()->findBlockByNumber(it->lastBlock);
    const int from = b.position();
    for (; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next()) {
        if (fold) {
            b.setVisible(false);
        } else {
            b.setVisible(true);
            // A region folded inside this one stays folded.
            const auto inner = std::find_if(m_regions.begin(), m_regions.end(), [&](const FoldRegion &r) {
                return r.firstBlock == b.blockNumber() && r.lastBlock <= it->lastBlock;
            });
            if (inner != m_regions.end() && m_folded.contains(inner->firstBlock))
                b = document()->findBlockByNumber(inner->lastBlock);
        }
    }
    // The caret must not stay on a hidden line.
    if (fold && textCursor().blockNumber() > it->firstBlock && textCursor().blockNumber() <= it->lastBlock) {
        // The caret moves to the region's first line, which stays visible.
        QTextCursor c(document()->findBlockByNumber(it->firstBlock));
        setTextCursor(c);
    }
    // Relayout runs from the first changed line to the end of the region's last line.
    document()->markContentsDirty(from, last.position() + last.length() - from);
    viewport()->update();
    m_area->update();
    return true;
}

void FoldingEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    m_area->setGeometry(QRect(r.left(), r.top(), foldAreaWidth(), r.height()));
}

void FoldingEditor::paintFoldArea(QPaintEvent *event)
{
    QPainter p(m_area);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_regions.isEmpty())
        return;
    // The box is the line height less 6 pixels, but never under 7.
    const int size = std::max(7, fontMetrics().height() - 6);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
        if (geometry.top() > event->rect().bottom())
            break;
        const int number = block.blockNumber();
        // A binary search works because m_regions is sorted by first line with one region per
        // line.
        const auto region = std::lower_bound(m_regions.cbegin(), m_regions.cend(), number,
                                             [](const FoldRegion &r, int n) { return r.firstBlock < n; });
        if (region == m_regions.cend() || region->firstBlock != number)
            continue;
        const int top = int(geometry.top());
        const QRect box((foldAreaWidth() - size) / 2, top + (fontMetrics().height() - size) / 2, size, size);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(box);
        p.setPen(palette().color(QPalette::WindowText));
        const int cy = box.center().y(), cx = box.center().x();
        p.drawLine(box.left() + 2, cy, box.right() - 2, cy);
        // The horizontal bar is always drawn; a folded region adds the vertical one, making a
        // plus.
        if (isFolded(number))
            p.drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    }
}

void FoldingEditor::foldAreaClicked(int y)
{
    // Visible lines are walked from the top until one spans y; a click below the last line does
    // nothing.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
        if (r.top() > y)
            break;
        if (y < r.bottom()) {
            toggleFold(block.blockNumber());
            return;
        }
    }
}

} // namespace ovl
