/*
 * Builds the to-do list page: a grey background around a white boxed panel with a coloured caption
 * bar above a one-column tree. CreateToDoList keeps a copy of the groups and rebuilds the tree
 * with one bold header row per group and one child row per finding. Each child row carries its
 * view, severity and group id in item data roles. A double click reads the view back from the row
 * and emits viewRequested when it is not -1 and CanOpenView allows it. The caption is set again on
 * every show and rebuild, so it follows the current language.
 */
#include "views/todo_page.h"

#include "views/view_texts.h"

#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ovl {
namespace {

// Paints a 16 by 16 mark: a warning gets a filled triangle with "!", every other index a disc,
// with "i" for information, "?" for question and "!" otherwise, so 0 and any unknown index both
// get the error disc.
QPixmap drawMark(int imageIndex)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    QString mark = QStringLiteral("!");
    if (imageIndex == tiWarning) {
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15, 15);
        triangle.lineTo(1, 15);
        triangle.closeSubpath();
        p.fillPath(triangle, QColor(241, 196, 15));
        p.setPen(QColor(120, 90, 0));
        p.drawPath(triangle);
        p.setPen(Qt::black);
        // The text box starts 3 pixels down, so the mark sits in the wider lower part of the
        // triangle, whose point is at the top.
        p.drawText(QRect(0, 3, 16, 13), Qt::AlignCenter, mark);
        return pm;
    }
    QColor disc(192, 57, 43);
    if (imageIndex == tiInformation || imageIndex == tiQuestion) {
        disc = QColor(41, 128, 185);
        mark = imageIndex == tiInformation ? QStringLiteral("i") : QStringLiteral("?");
    }
    p.setPen(disc.darker(130));
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, mark);
    return pm;
}

} // namespace

QIcon TToDoListPage::severityIcon(int imageIndex)
{
    // Painted once, on the first call; a QPixmap needs a running GUI application, so this must not
    // be called before one exists.
    static const QIcon icons[4] = {QIcon(drawMark(0)), QIcon(drawMark(1)), QIcon(drawMark(2)), QIcon(drawMark(3))};
    // An index outside 0..3 gives a null icon, so a row with an unknown severity shows no mark.
    return imageIndex >= 0 && imageIndex < 4 ? icons[imageIndex] : QIcon();
}

TToDoListPage::TToDoListPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToDoListScrollBox"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    dbpFailures = new QFrame(this);
    dbpFailures->setObjectName(QStringLiteral("dbpFailures"));
    // dbpFailures is declared as a QWidget, so it needs the cast to reach the frame shape.
    static_cast<QFrame *>(dbpFailures)->setFrameShape(QFrame::Box);
    QPalette white = dbpFailures->palette();
    white.setColor(QPalette::Window, Qt::white);
    dbpFailures->setPalette(white);
    dbpFailures->setAutoFillBackground(true);
    outer->addWidget(dbpFailures);
    auto *lay = new QVBoxLayout(dbpFailures);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(4);

    dbpFailuresCaption = new QLabel(dbpFailures);
    dbpFailuresCaption->setObjectName(QStringLiteral("dbpFailuresCaption"));
    dbpFailuresCaption->setFixedHeight(25);
    dbpFailuresCaption->setIndent(3);
    dbpFailuresCaption->setStyleSheet(QStringLiteral(
        "QLabel { background: #ff7200; color: white; font-family: Tahoma; font-size: 13px; font-weight: bold; "
        "border-top-left-radius: 4px; border-top-right-radius: 4px; }"));
    lay->addWidget(dbpFailuresCaption);

    lvToDoList = new QTreeWidget(dbpFailures);
    lvToDoList->setObjectName(QStringLiteral("lvToDoList"));
    lvToDoList->setColumnCount(1);
    lvToDoList->setHeaderHidden(true);
    lvToDoList->header()->setStretchLastSection(true);
    lvToDoList->setWordWrap(true);
    lvToDoList->setUniformRowHeights(false);
    lvToDoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvToDoList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvToDoList->setFrameShape(QFrame::NoFrame);
    lvToDoList->setIconSize(QSize(16, 16));
    lvToDoList->setStyleSheet(QStringLiteral("QTreeView::item { min-height: 24px; }"));
    // A double click opens a finding's view; it does not fold its group.
    lvToDoList->setExpandsOnDoubleClick(false);
    lay->addWidget(lvToDoList, 1);
    auto *inner = new QWidget(dbpFailures);
    inner->setFixedHeight(4);
    lay->addWidget(inner);

    // Allows every view by default; callers may replace it, but it must stay callable, because
    // itemDoubleClicked calls it without checking.
    CanOpenView = [](int) { return true; };
    connect(lvToDoList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { itemDoubleClicked(item); });
    setCaption();
}

void TToDoListPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Reading the caption again on show picks up a language change made while the page was hidden.
    setCaption();
}

void TToDoListPage::setCaption()
{
    dbpFailuresCaption->setText(textByName(QStringLiteral("txtToDoList_3")));
}

void TToDoListPage::CreateToDoList(const std::vector<ToDoGroup> &groups)
{
    // groups() returns this copy, so a report gets the same findings the list shows.
    m_groups = groups;
    setCaption();
    // Repaints are held off while the rows are added one by one and are turned back on at the end.
    lvToDoList->setUpdatesEnabled(false);
    lvToDoList->clear();
    QFont headerFont = lvToDoList->font();
    headerFont.setBold(true);
    for (const ToDoGroup &g : groups) {
        auto *header = new QTreeWidgetItem(lvToDoList, QStringList{g.Header});
        header->setFont(0, headerFont);
        // Header rows store view -1, so a double click on a header opens nothing, and with only
        // ItemIsEnabled set they cannot be selected.
        header->setData(0, Qt::UserRole, -1);
        header->setData(0, Qt::UserRole + 2, g.GroupID);
        header->setFlags(Qt::ItemIsEnabled);
        header->setForeground(0, QColor(255, 114, 0));
        for (const ToDoItem &it : g.items) {
            auto *item = new QTreeWidgetItem(header, QStringList{it.Caption});
            item->setIcon(0, severityIcon(it.ImageIndex));
            // The roles used here: UserRole holds the view, UserRole + 1 the severity and UserRole
            // + 2 the group id, the same layout as on the header rows.
            item->setData(0, Qt::UserRole, it.StateIndex);
            item->setData(0, Qt::UserRole + 1, it.ImageIndex);
            item->setData(0, Qt::UserRole + 2, it.GroupID);
        }
        header->setExpanded(true);
    }
    lvToDoList->setUpdatesEnabled(true);
}

void TToDoListPage::itemDoubleClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int view = item->data(0, Qt::UserRole).toInt();
    // Example: a finding with StateIndex 7 emits viewRequested(7) only when CanOpenView(7) returns
    // true.
    if (view != -1 && CanOpenView(view))
        emit viewRequested(view);
}

} // namespace ovl
