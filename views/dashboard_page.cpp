/*
 * Builds the dashboard as a scroll area whose content widget holds a back panel, and creates one
 * framed white panel per entry of DashboardPanels() once, each with an orange caption, an optional
 * pie chart and one row widget per row definition. The labels and charts are filled later:
 * ClearDashBoard puts "-" in every value and empties the charts, and CreateDashBoard evaluates
 * each row and chart from a CrawlFigures snapshot. Captions, values and chart viewports that open
 * a view carry its id in a property and are watched by the page's event filter, which emits
 * viewRequested on a left-button release. PlaceDashboardPanels sizes the back panel to the
 * viewport and moves the panels only when their column count changes.
 */
#include "views/dashboard_page.h"

#include "views/grid_display.h"

#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ovl {
namespace {

const QColor kPageGrey(128, 128, 128);
const QColor kCaptionOrange(255, 114, 0);
const QColor kBodyText(68, 68, 68);
constexpr int kCaptionHeight = 25;
constexpr int kChartHeight = 250;
constexpr int kRowHeight = 16;
// Dynamic property that setClickTarget stores on a widget and eventFilter reads back; a widget
// without it gives an invalid variant and is never treated as a click target.
const char *const kViewProperty = "dashboardView";

// The size is set in pixels, not points, so the 11-pixel text stays inside rows of the fixed
// kRowHeight on any screen.
QFont bodyFont(bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

// QLabel paints its text with the WindowText role, and ValueLabel::paintEvent reads the same role,
// so this colours both kinds of label.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// A value that does not fit beside its caption ends in "…" rather than cutting the
// caption: the whole value stays the label's text, and its tooltip shows it.
class ValueLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Lets the layout shrink a value down to one digit plus the ellipsis; the height of 0 leaves
    // the height to the row's fixed size.
    QSize minimumSizeHint() const override { return QSize(fontMetrics().horizontalAdvance(QStringLiteral("0…")), 0); }

protected:
    // Replaces QLabel's own painting so that only the elided single line is drawn, in the label's
    // alignment, while text() keeps the full value.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect area = contentsRect();
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Default falls back to kBodyText, the same colour the captions use.
QColor colourOf(DashboardColour c)
{
    switch (c) {
    case DashboardColour::Red: return QColor(255, 0, 0);
    case DashboardColour::Black: return QColor(0, 0, 0);
    case DashboardColour::Default: break;
    }
    return kBodyText;
}

} // namespace

// The callbacks are set before ClearDashBoard because it calls refreshClickTargets and
// PlaceDashboardPanels, which call them. buildPanels must run first because ClearDashBoard only
// walks m_rows and m_panels.
TDashboardPage::TDashboardPage(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("DashboardScrollBox"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panels are always taller than the page: a fixed scroll bar keeps the width,
    // and with it the column count, steady.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content widget is sized by PlaceDashboardPanels, not by the scroll area.
    setWidgetResizable(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageGrey);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);

    m_content = new QWidget;
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);
    DashboardBackPanel = new QWidget(m_content);
    DashboardBackPanel->setObjectName(QStringLiteral("DashboardBackPanel"));
    // The gap above and left of the back panel is matched below by the 2 * kDashboardPanelGap that
    // PlaceDashboardPanels adds to the content height.
    DashboardBackPanel->move(kDashboardPanelGap, kDashboardPanelGap);
    setWidget(m_content);

    CanOpenView = [](int) { return true; };
    IsActive = [this] { return isVisible(); };
    buildPanels();
    ClearDashBoard();
}

// def and r are stored as pointers into the table that DashboardPanels() returns by reference, not
// as copies. Each panel's height comes from that table, and its layout has no margins, so the
// table's rows must fit into it.
void TDashboardPage::buildPanels()
{
    const QFont rowFont = bodyFont(false);
    for (const DashboardPanelDef &def : DashboardPanels()) {
        PanelWidgets p;
        p.def = &def;
        auto *panel = new QFrame(DashboardBackPanel);
        panel->setObjectName(def.name);
        panel->setFixedSize(kDashboardPanelWidth, def.height);
        panel->setFrameShape(QFrame::Box);
        panel->setLineWidth(1);
        QPalette white = panel->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, kBodyText);
        panel->setPalette(white);
        panel->setAutoFillBackground(true);
        auto *lay = new QVBoxLayout(panel);
        // Rows of 18 pixels and separators of 3 fill each panel's fixed height.
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);

        p.caption = new QLabel(panel);
        p.caption->setObjectName(def.name + QStringLiteral("Caption"));
        p.caption->setFixedHeight(kCaptionHeight);
        p.caption->setIndent(3);
        p.caption->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-family: Tahoma; "
                                                "font-size: 13px; font-weight: bold; border-top-left-radius: 4px; "
                                                "border-top-right-radius: 4px; }")
                                     .arg(kCaptionOrange.name()));
        lay->addWidget(p.caption);

        // Only panels whose definition names a chart get a chart view; for the others p.chart and
        // p.series stay null, which later code checks.
        if (def.hasChart()) {
            p.chart = new QChartView(panel);
            p.chart->setObjectName(def.chartName);
            p.chart->setFixedHeight(kChartHeight);
            p.chart->setRenderHint(QPainter::Antialiasing);
            p.chart->setFrameShape(QFrame::NoFrame);
            auto *c = new QChart;
            c->setBackgroundBrush(Qt::white);
            c->setBackgroundRoundness(0);
            c->setMargins(QMargins(0, 0, 0, 0));
            c->legend()->hide();
            QFont titleFont = bodyFont(true);
            c->setTitleFont(titleFont);
            c->setTitleBrush(kCaptionOrange);
            // The series is kept in PanelWidgets so that fillChart can refill it without going
            // through the chart view.
            p.series = new QPieSeries;
            p.series->setPieSize(0.8);
            c->addSeries(p.series);
            p.chart->setChart(c);
            // The viewport, not the chart view, receives the mouse events, so the filter goes
            // there.
            setClickTarget(p.chart->viewport(), def.chartView);
            lay->addWidget(p.chart);
        }

        for (const DashboardRowDef &r : def.rows) {
            // A separator is a 2-pixel sunken line with 6 pixels on each side and 1 below, giving
            // the 3 pixels counted above.
            if (r.kind == DashboardRowDef::Separator) {
                auto *line = new QFrame(panel);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                line->setFixedHeight(2);
                auto *holder = new QWidget(panel);
                auto *hl = new QHBoxLayout(holder);
                hl->setContentsMargins(6, 0, 6, 1);
                hl->addWidget(line);
                lay->addWidget(holder);
                continue;
            }
            // Each row is 18 pixels: kRowHeight plus the 1-pixel top and bottom margins. A Blank
            // row keeps only this empty widget and gets no RowWidgets, so it is never filled.
            auto *row = new QWidget(panel);
            row->setFixedHeight(kRowHeight + 2);
            auto *hl = new QHBoxLayout(row);
            hl->setContentsMargins(4, 1, 4, 1);
            hl->setSpacing(4);
            lay->addWidget(row);
            if (r.kind == DashboardRowDef::Blank)
                continue;
            if (r.hasSwatch) {
                auto *swatch = new QFrame(row);
                // The first six characters of the row name are replaced, e.g. "dbplblFoo" gives
                // "dbpcpFoo".
                swatch->setObjectName(QStringLiteral("dbpcp") + r.name.mid(6));
                swatch->setFixedSize(12, 12);
                swatch->setFrameShape(QFrame::Box);
                QPalette sp = swatch->palette();
                sp.setColor(QPalette::Window, colourFromBGR(r.swatch));
                // The swatch's frame is drawn in a darker shade of its own fill.
                sp.setColor(QPalette::WindowText, colourFromBGR(r.swatch).darker(130));
                swatch->setPalette(sp);
                swatch->setAutoFillBackground(true);
                hl->addWidget(swatch);
            }
            RowWidgets w;
            w.def = &r;
            w.caption = new QLabel(row);
            w.caption->setObjectName(r.name);
            w.caption->setFont(bodyFont(true));
            // The caption keeps its whole width ("Domainregistrierung"); a long value
            // gives way and ends in "…".
            w.caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
            w.value = new ValueLabel(row);
            w.value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            w.value->setObjectName(r.name + QStringLiteral("Text"));
            w.value->setFont(rowFont);
            w.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Stretch 1 on the caption and 0 on the value push the value to the right edge.
            hl->addWidget(w.caption, 1);
            hl->addWidget(w.value, 0);
            setTextColour(w.caption, kBodyText);
            // The caption and the value of a row open the same view.
            setClickTarget(w.caption, r.view);
            setClickTarget(w.value, r.view);
            m_rows.push_back(w);
        }
        // If a panel is taller than its contents, the stretch keeps the rows at the top.
        lay->addStretch(1);
        p.panel = panel;
        m_panels.push_back(p);
    }
}

// The view id is stored even when it is -1; eventFilter and refreshClickTargets then ignore the
// widget because the id is negative.
void TDashboardPage::setClickTarget(QWidget *w, int view)
{
    w->setProperty(kViewProperty, view);
    w->installEventFilter(this);
}

// Only the cursor is set here; eventFilter asks CanOpenView again on every click.
void TDashboardPage::refreshClickTargets()
{
    // Whether a view can be opened depends on the tree, which may be built after the page.
    auto apply = [this](QWidget *w) {
        const int view = w->property(kViewProperty).toInt();
        if (view >= 0 && CanOpenView(view))
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    };
    for (const RowWidgets &r : m_rows) {
        apply(r.caption);
        apply(r.value);
    }
    for (const PanelWidgets &p : m_panels)
        if (p.chart)
            apply(p.chart->viewport());
}

// Only a left-button release on a widget with a view id of 0 or more that CanOpenView accepts is
// consumed; every other event goes on to QScrollArea.
bool TDashboardPage::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        const QVariant v = watched->property(kViewProperty);
        if (me->button() == Qt::LeftButton && v.isValid()) {
            const int view = v.toInt();
            if (view >= 0 && CanOpenView(view)) {
                emit viewRequested(view);
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(watched, e);
}

// Each caption's tooltip repeats its text.
void TDashboardPage::setCaptions()
{
    for (PanelWidgets &p : m_panels) {
        p.caption->setText(p.def->title());
        if (p.chart)
            p.chart->chart()->setTitle(p.def->chartTitle());
    }
    for (const RowWidgets &r : m_rows) {
        r.caption->setText(r.def->caption());
        r.caption->setToolTip(r.caption->text());
    }
}

// clear() removes the previous slices, so an empty vector leaves an empty pie. Slice labels use
// the default QLocale, not the locale passed to CreateDashBoard, and share their colour with the
// matching row's swatch.
void TDashboardPage::fillChart(PanelWidgets &p, const std::vector<DashboardSlice> &slices)
{
    p.series->clear();
    for (const DashboardSlice &s : slices) {
        auto *slice = p.series->append(CountText(s.value, QLocale()), static_cast<qreal>(s.value));
        slice->setColor(colourFromBGR(s.colour));
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
        slice->setLabelFont(bodyFont(false));
        slice->setLabelArmLengthFactor(0.1);
        slice->setLabelColor(kBodyText);
    }
}

// Unlike CreateDashBoard, this also places the panels; every value turns black, not the default
// text colour.
void TDashboardPage::ClearDashBoard()
{
    verticalScrollBar()->setValue(0);
    setCaptions();
    for (const RowWidgets &r : m_rows) {
        r.value->setText(QStringLiteral("-"));
        setTextColour(r.value, colourOf(DashboardColour::Black));
    }
    for (PanelWidgets &p : m_panels)
        if (p.chart)
            fillChart(p, {});
    refreshClickTargets();
    PlaceDashboardPanels();
}

// The given locale is used for the row texts only; chart labels use the default locale in
// fillChart.
void TDashboardPage::CreateDashBoard(const CrawlFigures &figures, const QLocale &locale)
{
    verticalScrollBar()->setValue(0);
    setCaptions();
    for (const RowWidgets &r : m_rows) {
        const DashboardValue v = EvaluateDashboardRow(*r.def, figures, locale);
        r.value->setText(v.text);
        setTextColour(r.value, colourOf(v.colour));
        // The whole value where it may be shortened on screen.
        r.value->setToolTip(v.text);
    }
    for (PanelWidgets &p : m_panels)
        if (p.chart)
            fillChart(p, DashboardChartSlices(*p.def, figures));
    refreshClickTargets();
}

// The back panel and content are resized on every call, but panels move only when the page is
// active and the column count has changed. FDashboardColumnCount starts at -1, so the first active
// call always places them; a count below 1 leaves the panels where they are.
void TDashboardPage::PlaceDashboardPanels()
{
    const int width = viewport()->width() - 2 * kDashboardPanelGap;
    const int height = DashboardBackPanelHeight();
    DashboardBackPanel->resize(qMax(width, 0), height);
    // Content width equals the viewport, so no horizontal scrolling; its height adds the gap above
    // and below the back panel.
    m_content->resize(viewport()->width(), height + 2 * kDashboardPanelGap);
    if (IsActive && !IsActive())
        return;
    const int c = DashboardColumnCount(DashboardBackPanel->width());
    if (c == FDashboardColumnCount || c < 1)
        return;
    FDashboardColumnCount = c;
    const std::vector<QRect> rects = DashboardPanelRects(c);
    // Stops at the shorter of the two lists, so a mismatch never indexes past either.
    for (size_t i = 0; i < m_panels.size() && i < rects.size(); ++i)
        m_panels[i].panel->setGeometry(rects[i]);
}

void TDashboardPage::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    PlaceDashboardPanels();
}

void TDashboardPage::showEvent(QShowEvent *e)
{
    QScrollArea::showEvent(e);
    // The page may have been made before the texts were loaded.
    setCaptions();
    PlaceDashboardPanels();
}

// A wheel delta of -120 (toward the user) moves the bar down by kWheelStep, 20 pixels, and +120
// moves it up by 20, whatever the delta's size. A zero vertical delta, as from a horizontal wheel,
// goes to QScrollArea.
void TDashboardPage::wheelEvent(QWheelEvent *e)
{
    // One fixed step per wheel event, whatever the system's scroll setting.
    const int steps = e->angleDelta().y();
    if (steps == 0) {
        QScrollArea::wheelEvent(e);
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + (steps < 0 ? kWheelStep : -kWheelStep));
    e->accept();
}

} // namespace ovl
