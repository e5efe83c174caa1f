#pragma once
// The dashboard page: fourteen white panels of counter rows and pie charts on a grey,
// vertically scrolled box, laid out in as many columns as the width allows. Its panels
// and rows come from the dashboard table (views/dashboard_model.h); a click on a
// clickable row or chart asks for that row's analysis view.
#include "views/dashboard_model.h"

#include <QHash>
#include <QScrollArea>
#include <functional>

class QChartView;
class QLabel;
class QPieSeries;

namespace ovl {

class TDashboardPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit TDashboardPage(QWidget *parent = nullptr);

    // Every panel in its empty state: captions in the current language, every value
    // "-", charts without slices; then the panels are placed.
    void ClearDashBoard();
    // Fills every label and chart from the figures and scrolls to the top.
    void CreateDashBoard(const CrawlFigures &figures, const QLocale &locale = QLocale());
    // Sizes the back panel and arranges the panels in columns when their number changed.
    void PlaceDashboardPanels();

    // Whether a view can be opened (its node exists); rows and charts whose view cannot
    // be opened are not clickable. Default: every view.
    std::function<bool(int)> CanOpenView;
    // Whether the page is the one on screen; layout waits until it is. Default: visible.
    std::function<bool()> IsActive;

    QWidget *DashboardBackPanel = nullptr;
    int FDashboardColumnCount = -1;

    // The number of pixels one wheel step scrolls.
    static constexpr int kWheelStep = 20;

signals:
    void viewRequested(int viewId);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct RowWidgets
    {
        const DashboardRowDef *def = nullptr;
        QLabel *caption = nullptr;
        QLabel *value = nullptr;
    };
    struct PanelWidgets
    {
        const DashboardPanelDef *def = nullptr;
        QWidget *panel = nullptr;
        QLabel *caption = nullptr;
        QChartView *chart = nullptr;
        QPieSeries *series = nullptr;
    };
    void buildPanels();
    void setCaptions();
    void setClickTarget(QWidget *w, int view);
    void refreshClickTargets();
    void fillChart(PanelWidgets &p, const std::vector<DashboardSlice> &slices);

    QWidget *m_content = nullptr;
    std::vector<PanelWidgets> m_panels;
    std::vector<RowWidgets> m_rows;
};

} // namespace ovl
