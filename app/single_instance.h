#pragma once
// Only one instance of the program runs: the first one listens on a local socket named
// after the upper-cased program name; a second start asks it to raise its window and
// ends.
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace ovl {

class SingleInstanceGuard : public QObject
{
public:
    // name: the upper-cased base name of the program file.
    explicit SingleInstanceGuard(const QString &name, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the only instance (it now holds the guard). False when
    // another instance answered: it has been asked to raise its window. A guard left
    // behind by an instance that crashed is taken over. When the guard cannot be set
    // up at all, true is returned without guarding.
    bool tryAcquire();

    // Called on this (the first) instance when a later start asks it to come forward.
    void setRaiseHandler(std::function<void()> handler) { m_raise = std::move(handler); }

    bool isGuarding() const;

private:
    void onConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_raise;
};

// The guard's name for the running program: the file's base name, upper-cased.
QString singleInstanceName();

} // namespace ovl
