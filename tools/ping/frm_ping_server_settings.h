#pragma once
// The ping server settings dialog: the ping engine's settings, the ping servers in
// their groups, and the ping server profiles. It edits the store in PingServerObject
// in place; OK and Apply have the store write its files. After every change the
// server tree is built again from the store, so each node names its own entry.
#include "texts/text_ids.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovl {

class TPingServerProfile;

enum TPingServerWorkMode : unsigned char { pswmGlobalSettings = 0, pswmPingServerList, pswmPingServerProfileManager };
enum TFormWorkMode : unsigned char { fwmAdd = 0, fwmEdit, pspAdd, pspEdit, pspAddServer };

class TfrmPingServerSettings : public QDialog
{
public:
    enum Page {
        pPingServerGeneral, pPingServerManager, pPingServerProfileManager, pAddPingServerGroup, pAddPingServer,
        pAddPingServerProfile, pAddServerToProfile
    };

    explicit TfrmPingServerSettings(QWidget *owner = nullptr);

    void SetWorkMode(TPingServerWorkMode mode);
    void Load();
    // False when a file could not be written (the error has been shown).
    bool Save();
    void SetLanguage(int languageId);
    void UpdateButtons();

    TPingServerWorkMode CurrentWorkMode() const { return m_workMode; }
    TFormWorkMode CurrentFormWorkMode() const { return m_formWorkMode; }
    int currentPage() const;

    // Questions and notices go through these, so tests can answer them.
    std::function<bool(QWidget *, const QString &)> confirm;
    std::function<void(QWidget *, const QString &)> information;
    std::function<void()> openHelp;

    QAction *action(const QString &name) const;
    QTreeWidget *serverTree() const { return tvPingServerList; }
    QTreeWidget *addTree() const { return tvAddPingServerToProfile; }
    QComboBox *profileBox() const { return cbPingServerProfileSelection; }
    QLineEdit *profileDescription() const { return edPingServerProfielDescription; }
    QTreeWidget *profileServers() const { return lvProfileGroupsAndServer; }
    QComboBox *groupBox() const { return cbServerGroups; }
    QComboBox *priorityBox() const { return cbThreadPriority; }
    QSpinBox *threadsBox() const { return seNumberOfThreads; }
    QCheckBox *updateBox() const { return cbUpdateURLLastPingDateInDB; }
    QLineEdit *edit(const QString &name) const;
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }
    QPushButton *applyButton() const { return btnApply; }
    QPushButton *defaultsButton() const { return btnDefaults; }
    QToolButton *germanButton() const { return btnGerman; }
    QToolButton *englishButton() const { return btnEnglish; }
    QLabel *pageTitle(int page) const;
    QMenu *contextMenu() const { return PingServerListPopup; }
    // Makes the node the only selected and the focused one, as a click does.
    void selectNode(QTreeWidgetItem *item);
    // What a mouse button released over the server tree does.
    void tvPingServerListMouseUp(Qt::MouseButton button, const QPoint &pos);

    void btnOKClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void fillServerTree(const void *select = nullptr);
    void refillGroupChoice();
    TPingServerProfile *chosenProfile() const;
    QTreeWidgetItem *focusedNode(int level) const;
    bool CheckAdding();
    void showPage(int page, TextId title, TextId description, TextId okCaption);
    void backToMainPage();

    void acAddGroupExecute();
    void acEditGroupExecute();
    void acDeleteGroupExecute();
    bool AddGroup();
    bool ReplaceGroup();
    void acAddServerExecute();
    void acEditServerExecute();
    void acDeleteServerExecute();
    bool AddServer();
    bool ReplaceServer();
    void DisplaySelectedItem();
    void acAddProfileExecute();
    void acEditProfileExecute();
    void acDeleteProfileExecute();
    bool AddProfile();
    bool ReplaceProfile();
    void acAddServerToProfileExecute();
    void LoadServerListForAdding();
    void AddServerToProfile();
    void acDeleteServerFromProfileExecute();
    void setProfileChecks(int effect);
    void profileCheckboxClick();
    void acRestoreDefaultPingServerListExecute();
    void RestoreDefaultPingServer();

    TPingServerWorkMode m_workMode = pswmGlobalSettings;
    TFormWorkMode m_formWorkMode = fwmAdd;
    bool m_filling = false;

    QStackedWidget *tbpMainPager = nullptr;
    QLabel *lblCaption = nullptr;
    QStackedWidget *tbSettingsPager = nullptr;
    QSpinBox *seNumberOfThreads = nullptr;
    QComboBox *cbThreadPriority = nullptr;
    QCheckBox *cbUpdateURLLastPingDateInDB = nullptr;
    QTreeWidget *tvPingServerList = nullptr;
    QComboBox *cbPingServerProfileSelection = nullptr;
    QLineEdit *edPingServerProfielDescription = nullptr;
    QTreeWidget *lvProfileGroupsAndServer = nullptr;
    QLineEdit *edGermanDesc = nullptr, *edEnglishDesc = nullptr;
    QLineEdit *edServerURL = nullptr, *edServerGermanDesc = nullptr, *edServerEnglishDesc = nullptr;
    QComboBox *cbServerGroups = nullptr;
    QLineEdit *edPingServerProfileTitle = nullptr, *edPingServerProfileDescription = nullptr;
    QTreeWidget *tvAddPingServerToProfile = nullptr;
    QList<QLabel *> m_titles, m_descriptions;   // by page
    QHash<QString, QLabel *> m_labels;          // field and group labels by their text's job
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr, *btnDefaults = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    QMenu *PingServerListPopup = nullptr;
    QHash<QString, QAction *> m_actions;
};

} // namespace ovl
