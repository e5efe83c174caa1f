#pragma once
// The to-do list as data: nine groups of findings, each finding with its text, severity
// and the analysis view that lists what it is about. Built from a CrawlFigures snapshot
// by the table views/data/todo.tsv; the page on screen and the reports read the result.
#include "views/dashboard_model.h"

#include <QString>
#include <initializer_list>
#include <vector>

namespace ovl {

// Severity images of the to-do items.
enum TToDoImage { tiError = 0, tiWarning = 1, tiInformation = 2, tiQuestion = 3 };

struct ToDoItem
{
    int number = 0;        // the finding's place in the table (1 to 121)
    QString Caption;
    int ImageIndex = tiInformation;
    int StateIndex = -1;   // the view a double click opens; -1: none
    int GroupID = 0;
};

struct ToDoGroup
{
    int GroupID = 0;       // tgAnalysis 0 ... tgIMGTag 8
    QString Header;
    std::vector<ToDoItem> items;
};

// The nine groups in order, each with the findings whose test holds, in table order.
// Texts in the current language.
std::vector<ToDoGroup> BuildToDoList(const CrawlFigures &figures);

// Every finding of the table, whatever the figures (for checks of the table itself).
struct ToDoItemDef
{
    int number = 0;
    int group = 0;
    QString test;          // gt0, lt1, ne, gt399, eq1, empty
    QStringList sources;
    QString textId;
    QStringList arguments;
    int image = 0;
    int view = -1;
};
const std::vector<ToDoItemDef> &ToDoItemDefs();

// Puts the values, in order, in place of the "%d" marks of a text. Nothing else of the
// text is read as a directive. False, and the text unchanged, when the number of marks
// differs from the number of values.
bool FillCountMarks(QString &text, const std::vector<qint64> &values);

} // namespace ovl
