#pragma once
// The preview of prepared pages: page thumbnails beside the pages, navigation (first,
// prior, next, last, page number), and four zoom modes. Pages are drawn when they come
// into view; nothing is prepared again. Anchor links jump to their page; URL links are
// handed to the owner through urlActivated.
#include "reports/engine/prepared_report.h"

#include <QUrl>
#include <QWidget>
#include <memory>

class QAbstractScrollArea;
class QComboBox;
class QListView;
class QSpinBox;
class QToolButton;

namespace ovl::report {

class ChartDrawer;

enum class ZoomMode { Default, ManyPages, PageWidth, WholePage };

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    std::shared_ptr<const PreparedReport> report() const { return m_report; }
    void clear();

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    double scale() const;     // screen pixels per report unit
    int columns() const;      // pages side by side

    void setThumbnailsVisible(bool visible);
    bool thumbnailsVisible() const;
    int thumbnailCount() const;

    int currentPage() const { return m_current; }   // from 0
    void setCurrentPage(int index);
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(m_current - 1); }
    void nextPage() { setCurrentPage(m_current + 1); }
    void lastPage();
    // Scrolls the pages by pixels: toward the first page when positive.
    void scrollBy(int pixels);

    // Where page `index` is drawn, in the page area's viewport coordinates.
    QRect pageRect(int index) const;
    QWidget *pageArea() const;

signals:
    void currentPageChanged(int index);
    void urlActivated(const QUrl &url);

private:
    class Canvas;
    class Thumbnails;
    friend class Canvas;
    void relayout();
    void updateControls();
    void activateAt(const QPoint &viewportPos);

    std::shared_ptr<const PreparedReport> m_report;
    std::unique_ptr<ChartDrawer> m_charts;
    ZoomMode m_mode = ZoomMode::WholePage;
    int m_current = 0;
    Canvas *m_canvas = nullptr;
    Thumbnails *m_thumbModel = nullptr;
    QListView *m_thumbnails = nullptr;
    QToolButton *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
};

} // namespace ovl::report
