#pragma once
// The to-do list page: one white panel on grey holding the list of findings in nine
// groups, each finding with a severity mark. A double click on a finding asks for its
// analysis view.
#include "views/todo_model.h"

#include <QWidget>
#include <functional>

class QIcon;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovl {

class TToDoListPage : public QWidget
{
    Q_OBJECT
public:
    explicit TToDoListPage(QWidget *parent = nullptr);

    // Replaces the list with the groups and their findings; captions in the current
    // language.
    void CreateToDoList(const std::vector<ToDoGroup> &groups);
    // The panel's caption in the current language.
    void setCaption();
    // The groups the list shows now (a report copies them when its build starts).
    const std::vector<ToDoGroup> &groups() const { return m_groups; }

    // The severity marks: 0 error, 1 warning, 2 information, 3 question.
    static QIcon severityIcon(int imageIndex);

    QWidget *dbpFailures = nullptr;
    QLabel *dbpFailuresCaption = nullptr;
    QTreeWidget *lvToDoList = nullptr;

    // Whether a view can be opened; findings whose view cannot be opened do nothing on
    // a double click. Default: every view.
    std::function<bool(int)> CanOpenView;

signals:
    void viewRequested(int viewId);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void itemDoubleClicked(QTreeWidgetItem *item);
    std::vector<ToDoGroup> m_groups;
};

} // namespace ovl
