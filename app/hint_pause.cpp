#include "app/hint_pause.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace ovl {

HintHidePause::HintHidePause(int milliseconds, QObject *parent) : QObject(parent), m_ms(milliseconds) {}

bool HintHidePause::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // Views and tab bars give hints per item from their own event handling: those
    // keep the toolkit's timing. A widget's own hint is shown here.
    if (widget->toolTip().isEmpty())
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), m_ms);
    return true;
}

void SetHintHidePause(QCoreApplication &app, int milliseconds)
{
    app.installEventFilter(new HintHidePause(milliseconds, &app));
}

} // namespace ovl
