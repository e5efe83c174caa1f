/*
 * Shows a prepared report in a widget made of three parts: a tool bar with first, prior,
 * page-number, next and last controls, a list of thumbnails, and a scrolling canvas that lays
 * pages out in a grid of equal cells. The canvas holds no child widgets. It computes each page's
 * position from the zoom mode, the viewport size and the scroll values, and paints only the rows
 * in view. m_current is the current page index. setCurrentPage() scrolls to a page, and
 * updateControls() brings the buttons, page box and thumbnail selection in line with it. A click
 * on the canvas is converted to report units and matched against item hyperlinks.
 */
#include "reports/engine/report_preview.h"

#include "reports/engine/chart_painter.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHash>

namespace ovl::report {

namespace {
// Margin in pixels around and between page cells; scale() takes it off both sides of the viewport
// before fitting.
constexpr int kGap = 12;        // pixels around pages
constexpr int kThumbWidth = 96;
} // namespace

// Has one row per prepared page. The display text is the page number counted from 1. The
// decoration is a thumbnail painted the first time a view asks for it and then kept by row until
// reset().
class ReportPreview::Thumbnails : public QAbstractListModel
{
public:
    explicit Thumbnails(ReportPreview *preview) : QAbstractListModel(preview), m_preview(preview) {}

    void reset()
    {
        beginResetModel();
        m_cache.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_preview->m_report ? 0 : m_preview->m_report->pageCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_preview->m_report)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignHCenter | Qt::AlignBottom);
        if (role != Qt::DecorationRole)
            return {};
        auto it = m_cache.constFind(index.row());
        if (it != m_cache.constEnd())
            return *it;
        const PreparedPage &page = m_preview->m_report->page(index.row());
        // The thumbnail keeps the page's proportions at kThumbWidth wide, so a 794 x 1123 page
        // gives 96 x 135 pixels. A zero width would divide by zero, so a fixed ratio is used in
        // that case.
        const double ratio = page.width > 0 ? page.height / page.width : 1.414;
        QPixmap pixmap(kThumbWidth, int(kThumbWidth * ratio));
        pixmap.fill(Qt::white);
        {
            QPainter painter(&pixmap);
            paintPage(painter, QRectF(pixmap.rect()), *m_preview->m_report, index.row(), m_preview->m_charts.get());
            painter.setPen(Qt::gray);
            painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        }
        // Once the cache passes 400 pictures it is emptied whole, which bounds memory; thumbnails
        // are then painted again as views ask for them.
        if (m_cache.size() > 400)
            m_cache.clear();
        m_cache.insert(index.row(), pixmap);
        return pixmap;
    }

private:
    ReportPreview *m_preview;
    mutable QHash<int, QPixmap> m_cache;
};

class ReportPreview::Canvas : public QAbstractScrollArea
{
public:
    explicit Canvas(ReportPreview *preview) : QAbstractScrollArea(preview), m_preview(preview)
    {
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        // Every scroll change calls updateControls(), which checks sender() to decide whether the
        // current page follows the view.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_preview->updateControls(); });
    }

    // the largest page of the report (cells are that size), in report units
    QSizeF pageSize() const { return m_pageSize; }

    // The cell size takes the largest width and the largest height over all pages, which may come
    // from different pages. With no report, or only empty sizes, it stays 794 x 1123.
    void reportChanged()
    {
        m_pageSize = QSizeF(794, 1123);
        if (const auto &report = m_preview->m_report) {
            QSizeF size(0, 0);
            for (int i = 0; i < report->pageCount(); ++i)
                size = size.expandedTo(QSizeF(report->page(i).width, report->page(i).height));
            if (!size.isEmpty())
                m_pageSize = size;
        }
    }

    // Returns pixels per report unit. With a 1000 x 800 viewport and 794 x 1123 cells, w = 976 and
    // h = 776. PageWidth then gives 1.229, WholePage gives 0.691 (the height limits it), and
    // ManyPages gives min(964 / 1588, 0.691) = 0.607, which leaves room for two cells and a gap.
    double scale() const
    {
        const QSizeF page = pageSize();
        const QSize view = viewport()->size();
        const double w = std::max(50.0, double(view.width() - 2 * kGap));
        const double h = std::max(50.0, double(view.height() - 2 * kGap));
        switch (m_preview->m_mode) {
        case ZoomMode::Default: return 1.0;
        case ZoomMode::PageWidth: return w / page.width();
        case ZoomMode::WholePage: return std::min(w / page.width(), h / page.height());
        case ZoomMode::ManyPages: return std::min((w - kGap) / (2 * page.width()), h / page.height());   // two across at least
        }
        return 1.0;
    }

    int columns() const
    {
        if (m_preview->m_mode != ZoomMode::ManyPages)
            return 1;
        const double cell = pageSize().width() * scale() + kGap;
        // Continuing the example, a cell is 794 * 0.607 + 12 = 494, and (1000 - 12) / 494 = 2.0.
        // The added 0.01 keeps such an exact fit from rounding down to one column.
        return std::max(1, int((viewport()->width() - kGap) / cell + 0.01));
    }

    // Cells run left to right, then top to bottom, and the grid is centred when it is narrower
    // than the viewport. The rect uses the page's own size, so a smaller page sits in the top-left
    // corner of its cell. The result is in viewport pixels, already shifted by both scroll bars.
    QRect pageRect(int index) const
    {
        const QSizeF page = pageSize();
        const double s = scale();
        const int cols = columns();
        const int cellW = int(page.width() * s) + kGap, cellH = int(page.height() * s) + kGap;
        const int rowsWidth = cols * cellW + kGap;
        const int left = std::max(0, (viewport()->width() - rowsWidth) / 2);
        QSizeF own(page);
        if (m_preview->m_report)
            own = QSizeF(m_preview->m_report->page(index).width, m_preview->m_report->page(index).height);
        return QRect(left + kGap + (index % cols) * cellW - horizontalScrollBar()->value(),
                     kGap + (index / cols) * cellH - verticalScrollBar()->value(), int(own.width() * s),
                     int(own.height() * s));
    }

    void relayout()
    {
        const int count = m_preview->m_report ? m_preview->m_report->pageCount() : 0;
        const QSizeF page = pageSize();
        const double s = scale();
        const int cols = columns();
        // Ceiling division: 5 pages in 2 columns make 3 rows. The scroll ranges derive from the
        // page count, cell size, zoom mode and viewport size, so this runs again after each of
        // them changes.
        const int rows = (count + cols - 1) / cols;
        const int totalH = rows * (int(page.height() * s) + kGap) + kGap;
        const int totalW = cols * (int(page.width() * s) + kGap) + kGap;
        verticalScrollBar()->setRange(0, std::max(0, totalH - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setRange(0, std::max(0, totalW - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        viewport()->update();
    }

    // The pages whose row lies between the viewport's y0 and y1.
    std::pair<int, int> pagesBetween(int y0, int y1) const
    {
        const int count = m_preview->m_report ? m_preview->m_report->pageCount() : 0;
        const int cellH = int(pageSize().height() * scale()) + kGap;
        const int scroll = verticalScrollBar()->value();
        const int cols = columns();
        // Whole rows are returned as a half-open index range, clamped to the page count. The top
        // gap is taken off so that rows start where the cells do, and max(1, cellH) guards against
        // a zero cell height.
        const int firstRow = std::max(0, (y0 + scroll - kGap) / std::max(1, cellH));
        const int lastRow = std::max(0, (y1 + scroll) / std::max(1, cellH));
        return {std::min(count, firstRow * cols), std::min(count, (lastRow + 1) * cols)};
    }

    // Returns -1 for a point in a gap or beside a smaller page.
    int pageAt(const QPoint &pos) const
    {
        const auto [from, to] = pagesBetween(pos.y(), pos.y());
        for (int i = from; i < to; ++i)
            if (pageRect(i).contains(pos))
                return i;
        return -1;
    }

    // Returns the first page whose bottom edge lies below a third of the viewport height, so a
    // page scrolled mostly out at the top no longer counts as current.
    int topPage() const
    {
        const int count = m_preview->m_report ? m_preview->m_report->pageCount() : 0;
        const auto [from, to] = pagesBetween(0, viewport()->height());
        for (int i = from; i < to; ++i)
            if (pageRect(i).bottom() > viewport()->height() / 3)
                return i;
        return std::max(0, std::min(from, count - 1));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        const auto &report = m_preview->m_report;
        if (!report)
            return;
        const QRect visible = viewport()->rect();
        const auto [from, to] = pagesBetween(visible.top(), visible.bottom());
        for (int i = from; i < to; ++i) {
            const QRect r = pageRect(i);
            if (!r.intersects(visible))
                continue;
            // The translucent shadow is filled first, so the page painted next lies on top of it.
            painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
            paintPage(painter, QRectF(r), *report, i, m_preview->m_charts.get());
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // Scale and column count depend on the viewport size, so the scroll ranges are recomputed
        // on every resize.
        relayout();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_preview->activateAt(event->position().toPoint());
    }

private:
    ReportPreview *m_preview;
    QSizeF m_pageSize = QSizeF(794, 1123);
};

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent), m_charts(std::make_unique<QtChartDrawer>())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    auto button = [&](QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_first = button(QStyle::SP_MediaSkipBackward);
    m_prior = button(QStyle::SP_MediaSeekBackward);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setRange(0, 0);
    // A typed number jumps once it is complete: on Enter, or when typing pauses (each
    // digit alone would jump to page 8, then 80, then 805).
    m_pageBox->setKeyboardTracking(false);
    // Each text change restarts the 800 ms timer. When the timer fires, interpretText() commits
    // the typed number, which then reaches the valueChanged handler below.
    auto *typingPause = new QTimer(this);
    typingPause->setSingleShot(true);
    typingPause->setInterval(800);
    connect(m_pageBox, &QSpinBox::textChanged, typingPause, [typingPause] { typingPause->start(); });
    connect(typingPause, &QTimer::timeout, m_pageBox, [this] { m_pageBox->interpretText(); });
    bar->addWidget(m_pageBox);
    m_next = button(QStyle::SP_MediaSeekForward);
    m_last = button(QStyle::SP_MediaSkipForward);
    bar->addStretch(1);
    outer->addLayout(bar);

    auto *body = new QHBoxLayout();
    m_thumbnails = new QListView(this);
    m_thumbModel = new Thumbnails(this);
    m_thumbnails->setModel(m_thumbModel);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setIconSize(QSize(kThumbWidth, int(kThumbWidth * 1.42)));
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setFixedWidth(kThumbWidth + 40);
    body->addWidget(m_thumbnails);
    m_canvas = new Canvas(this);
    body->addWidget(m_canvas, 1);
    outer->addLayout(body, 1);

    connect(m_first, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_prior, &QToolButton::clicked, this, &ReportPreview::priorPage);
    connect(m_next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &ReportPreview::lastPage);
    // Values below 1 occur only when there is no report (range 0..0). A value equal to the current
    // page does not scroll again.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (value >= 1 && value - 1 != m_current)
            setCurrentPage(value - 1);
    });
    connect(m_thumbnails, &QListView::clicked, this, [this](const QModelIndex &index) { setCurrentPage(index.row()); });
    updateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    m_current = 0;
    // reportChanged() must run before relayout(), because the new cell size feeds the scroll
    // ranges. The thumbnail cache is dropped because its rows belong to the old pages.
    m_canvas->reportChanged();
    m_thumbModel->reset();
    m_canvas->verticalScrollBar()->setValue(0);
    relayout();
    updateControls();
}

void ReportPreview::clear() { setReport(nullptr); }

void ReportPreview::setZoomMode(ZoomMode mode)
{
    // The page is remembered before the scale changes, because the old scroll position points
    // elsewhere in the new layout.
    const int page = m_current;
    m_mode = mode;
    relayout();
    setCurrentPage(page);
}

double ReportPreview::scale() const { return m_canvas->scale(); }
int ReportPreview::columns() const { return m_canvas->columns(); }

void ReportPreview::setThumbnailsVisible(bool visible) { m_thumbnails->setVisible(visible); }
bool ReportPreview::thumbnailsVisible() const { return !m_thumbnails->isHidden(); }
int ReportPreview::thumbnailCount() const { return m_thumbModel->rowCount(); }

QRect ReportPreview::pageRect(int index) const { return m_canvas->pageRect(index); }
QWidget *ReportPreview::pageArea() const { return m_canvas->viewport(); }

void ReportPreview::scrollBy(int pixels)
{
    QScrollBar *bar = m_canvas->verticalScrollBar();
    // Positive pixels move the view towards the first page; the scroll bar keeps the value inside
    // its range.
    bar->setValue(bar->value() - pixels);
}

void ReportPreview::setCurrentPage(int index)
{
    const int count = m_report ? m_report->pageCount() : 0;
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    const QRect r = m_canvas->pageRect(index);
    // r.top() is relative to the current scroll, so adding it puts the page's top kGap below the
    // viewport edge. Near the end, the scroll range may stop short of that.
    m_canvas->verticalScrollBar()->setValue(m_canvas->verticalScrollBar()->value() + r.top() - kGap);
    if (index != m_current) {
        m_current = index;
        emit currentPageChanged(index);
    }
    updateControls();
}

void ReportPreview::lastPage()
{
    if (m_report)
        setCurrentPage(m_report->pageCount() - 1);
}

void ReportPreview::relayout() { m_canvas->relayout(); }

void ReportPreview::updateControls()
{
    const int count = m_report ? m_report->pageCount() : 0;
    // When sender() is the canvas's vertical scroll bar, the current page is taken from the view
    // instead of being kept.
    if (count > 0 && sender() == m_canvas->verticalScrollBar()) {
        const int top = m_canvas->topPage();
        if (top != m_current) {
            m_current = top;
            emit currentPageChanged(top);
        }
    }
    m_first->setEnabled(count > 0 && m_current > 0);
    m_prior->setEnabled(count > 0 && m_current > 0);
    m_next->setEnabled(count > 0 && m_current < count - 1);
    m_last->setEnabled(count > 0 && m_current < count - 1);
    m_pageBox->setEnabled(count > 0);
    // Signals are blocked while the page box and thumbnail selection are set, so these updates do
    // not feed back into setCurrentPage().
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(count > 0 ? 1 : 0, count);
    m_pageBox->setValue(count > 0 ? m_current + 1 : 0);
    m_pageBox->setSuffix(count > 0 ? QStringLiteral(" / %1").arg(count) : QString());
    if (count > 0) {
        const QSignalBlocker blockList(m_thumbnails->selectionModel());
        m_thumbnails->setCurrentIndex(m_thumbModel->index(m_current));
    }
}

void ReportPreview::activateAt(const QPoint &pos)
{
    const int index = m_canvas->pageAt(pos);
    if (index < 0 || !m_report)
        return;
    const QRect r = m_canvas->pageRect(index);
    const PreparedPage &page = m_report->page(index);
    // Converts the click to the page's report units. For example, on a 794-unit page drawn 397
    // pixels wide, a click 100 pixels from its left edge becomes x = 200.
    const QPointF unit((pos.x() - r.left()) * page.width / std::max(1, r.width()),
                       (pos.y() - r.top()) * page.height / std::max(1, r.height()));
    // Items are tried in page order. The first linked item under the point ends the search, even
    // when its anchor name is unknown and nothing happens.
    for (const PreparedItem &item : page.items) {
        const Hyperlink *link = m_report->link(item);
        if (!link || !item.rect().contains(unit))
            continue;
        if (link->kind == Hyperlink::Kind::Anchor) {
            auto it = m_report->anchors().find(link->value);
            if (it != m_report->anchors().end())
                setCurrentPage(it->second.page);
        } else if (link->kind == Hyperlink::Kind::Url) {
            emit urlActivated(QUrl(link->value));
        }
        return;
    }
}

} // namespace ovl::report
