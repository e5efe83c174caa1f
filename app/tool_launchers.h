#pragma once
// The commands of the main window that open a tool window (downloaders, sitemap
// assistant, URL ping assistant, ping server settings, settings dialog, source and
// log viewer, update manager). Each command follows one launch pattern: the crawl
// check, the data check, the window built with the main window as owner, given its
// inputs, shown modally and freed, then the main window brought up to date.
//
// A tool window joins by adding its opener to the table in tool_launchers.cpp
// (kOpeners). A command whose window has no opener yet stays disabled, with a
// tooltip saying so.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ovl {

class TfrmOvelmark;

// What a tool window gets from the main window when its command opens it.
struct ToolLaunch
{
    QWidget *owner = nullptr;      // the main window
    int workMode = 0;              // the command's work mode (TDownloadWorkMode and the like)
    QString resultDatabase;        // the open crawl's result database; empty when none
    QStringList givenURLList;      // ping commands: one ping queue item "ID#|UIS|#URL"
    QString url;                   // source commands: the selected row's URL
    qint64 id = -1;                // acSourceFromDB: the selected row's ID
    QString file;                  // acViewLOGFile, acViewSitemapInEditor: the chosen file
};

// Builds the window, gives it the inputs, shows it modally and frees it.
using ToolWindowOpener = std::function<void(const ToolLaunch &)>;

// The entry call the source and log viewer makes, passed as its work mode.
enum ViewerLaunch { vlSourceFromDB = 0, vlSourceFromWeb = 1, vlLOGFile = 2, vlSitemapFile = 3 };

// Fills the table with the openers of the tool windows that exist (tool_windows.cpp).
void registerBuiltInToolWindows(QHash<QString, ToolWindowOpener> &table);
// The URL ping assistant and the ping server settings dialog (ping_tool_windows.cpp).
void registerPingToolWindows(QHash<QString, ToolWindowOpener> &table);

class ToolLaunchers
{
public:
    explicit ToolLaunchers(TfrmOvelmark &window);

    // Connects every launcher command to its handler.
    void connectCommands();
    // Run at the end of UpdateButtons: a command whose window is missing stays off.
    void applyAvailability();

    // Whether the window class has an opener ("TfrmSourceCodeEditor").
    static bool windowAvailable(const QString &windowClass);
    // Replaces the opener of a window class (tests put a recorder in its place);
    // an empty opener makes the window unavailable. Returns the previous one.
    static ToolWindowOpener setOpener(const QString &windowClass, ToolWindowOpener opener);
    // The tooltip of a command whose window is missing, in the current language.
    static QString notAvailableText();
    // Every window class a launcher command opens.
    static QStringList windowClasses();

private:
    void launch(int row);
    void sourceCommand(bool fromDatabase);
    void fileCommand(bool sitemap);

    TfrmOvelmark &m_window;
};

} // namespace ovl
