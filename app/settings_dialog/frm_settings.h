#pragma once
// The settings dialog: a tree of nodes on the left chooses one page on the right;
// OK, Cancel, Apply and Defaults at the bottom, with the two language buttons.
#include "app/settings_dialog/settings_mode.h"
#include "app/settings_dialog/settings_page.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovl {

class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *owner = nullptr);

    void LoadSettings();
    void SaveSettings();
    void SetSettingsMode(TSettingsMode mode);
    // Opens on the page of the node named nodeName ("ProxySettingsNode", ...);
    // false for a name the tree does not hold.
    bool ShowNode(const QString &nodeName);
    void SetLanguage(TLanguageID language);

    // Opens the online help; the main window gives the maker's help page.
    std::function<void()> openHelp;
    // An information message with OK (a message box; tests replace it).
    std::function<void(const QString &)> showInformation;
    // Opens an address in the browser (a page's button; tests replace it).
    std::function<void(const QString &)> openURL;

    // For the window's own buttons and for tests.
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr, *btnDefaults = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    QTreeWidget *tvSettings = nullptr;
    QStackedWidget *tbSettingsPager = nullptr;
    QLabel *lblNothingTitle = nullptr, *lblNothingSelectedDescription = nullptr;
    QLabel *imgSettings = nullptr, *imgApplication = nullptr;
    QLabel *lblError = nullptr; // why OK or Apply refused to take the settings over

    // The page of the given object name ("pThreading"); null for none.
    settings_dialog::SettingsPage *page(const QString &name) const;
    QWidget *currentPage() const;
    QTreeWidgetItem *node(const QString &nodeName) const;

    void btnOKClick();
    void btnApplyClick();
    void btnDefaultsClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildSettingsTree();
    void tvSettingsClick();
    bool validateAll();
    void retranslateFrame();

    struct NodeEntry
    {
        QString name;
        TextId caption;
        QTreeWidgetItem *item;
        int page;       // pager index; -1: the "nothing selected" page
    };
    std::vector<NodeEntry> m_nodes;
    std::vector<settings_dialog::SettingsPage *> m_pages;
    std::vector<QLabel *> m_infoDescriptions; // pages that hold no settings
    QWidget *pNothingSelected = nullptr;
};

// Creates, loads and shows the dialog modally in the given mode (or on the page of
// nodeName when it is not empty) and frees it when it closes.
void ShowSettingsDialog(QWidget *owner, TSettingsMode mode, const QString &nodeName = {},
                        std::function<void()> openHelp = {});

} // namespace ovl
