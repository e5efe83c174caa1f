#pragma once
// How long a hint (tool tip) stays up: the program shows each widget's hint for a
// fixed time rather than the toolkit's length-dependent one.
#include <QObject>

class QCoreApplication;

namespace ovl {

class HintHidePause : public QObject
{
public:
    explicit HintHidePause(int milliseconds, QObject *parent = nullptr);
    int Milliseconds() const { return m_ms; }
    // Shows a widget's own hint for the pause; false for any other event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_ms;
};

// Installs the pause on the application; the filter lives as long as the application.
void SetHintHidePause(QCoreApplication &app, int milliseconds);

} // namespace ovl
