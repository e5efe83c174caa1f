#pragma once
// The start-up splash screen: the product picture with one line per loading step.
#include <QSplashScreen>
#include <QStringList>

namespace ovl {

class StartupSplash : public QSplashScreen
{
public:
    StartupSplash();
    // Adds a line under the earlier ones and repaints at once.
    void addLine(const QString &text);
    const QStringList &lines() const { return m_lines; }

protected:
    void drawContents(QPainter *painter) override;

private:
    QStringList m_lines;
};

} // namespace ovl
