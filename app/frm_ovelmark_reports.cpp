// The main window's side of the report profiles: the store's life, the two profile
// boxes of the report ribbons and the profile manager command.
#include "app/frm_ovelmark.h"

#include "app/dialogs.h"
#include "app/progress_windows.h"
#include "reports/profiles/report_profile_manager.h"
#include "reports/profiles/report_profile_store.h"
#include "texts/texts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace ovl {

// The store reports errors and progress through these callbacks, so its messages and busy window
// appear on this window.
void TfrmOvelmark::createReportProfiles()
{
    ReportProfiles = new TReportProfilesObject;
    ReportProfiles->NotifyWindow = handle();
    ReportProfiles->ShowError = [this](const QString &text) { dialogs().information(this, text); };
    ReportProfiles->ShowProgress = [this](const QString &text) { showBusyWindow(text); };
    ReportProfiles->HideProgress = [this] { closeBusyWindow(); };
}

// Item 0 of the box is "no profile", so any index at or below 0 means no choice. The item data
// holds the profile's address as an integer, and it is returned only if the store still holds that
// profile.
TReportProfile *TfrmOvelmark::chosenReportProfile() const
{
    if (!ReportProfiles || !cbReportTemplate || cbReportTemplate->currentIndex() <= 0)
        return nullptr;
    auto *p = reinterpret_cast<TReportProfile *>(cbReportTemplate->currentData().value<quintptr>());
    // The box is refilled by a posted message: a profile deleted meanwhile is no choice.
    return ReportProfiles->indexOf(p) >= 0 ? p : nullptr;
}

// -1 stands for no chosen profile.
int TfrmOvelmark::chosenReportTemplateID() const
{
    const TReportProfile *p = chosenReportProfile();
    return p ? p->FTemplateID : -1;
}

// Rebuilds both boxes from the store and keeps the user's choice. It is kept first as the same
// profile object, at its store index plus one for the "no profile" item; for example, store index
// 2 becomes box index 3. Failing that, the first item with the same identity is chosen, and
// otherwise item 0.
void TfrmOvelmark::UpdateReportTemplateCombobox()
{
    // The chosen profile itself is kept when it is still in the store (old identities can
    // repeat); else the first with its identity.
    const TReportProfile *chosen = chosenReportProfile();
    // When the chosen profile is gone from the store, the identity stored on the item (UserRole +
    // 1) still allows finding a profile with the same identity.
    const int chosenId = chosen ? chosen->FTemplateID
                         : (cbReportTemplate->currentIndex() > 0 ? cbReportTemplate->currentData(Qt::UserRole + 1).toInt()
                                                                   : -1);
    // Read before the boxes are cleared, because clearing resets the index.
    const bool hadChoice = cbReportTemplate->currentIndex() > 0;
    for (QComboBox *box : {cbReportTemplate, cbReportTemplate2}) {
        // Blocks the signals, so the step-keeping lambdas of connectReportProfileCommands'
        // neighbour do not fire for every item added.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(txtNoReportTemplateSelected(), QVariant::fromValue<quintptr>(0));
        if (ReportProfiles)
            for (int i = 0; i < ReportProfiles->count(); ++i) {
                TReportProfile *p = ReportProfiles->at(i);
                box->addItem(p->FTemplateName, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
                box->setItemData(box->count() - 1, p->FTemplateID, Qt::UserRole + 1);
            }
        int select = 0;
        if (hadChoice && ReportProfiles) {
            const int at = chosen ? ReportProfiles->indexOf(chosen) : -1;
            if (at >= 0)
                select = at + 1;
            else
                for (int i = 1; i < box->count(); ++i)
                    if (box->itemData(i, Qt::UserRole + 1).toInt() == chosenId) {
                        select = i;
                        break;
                    }
        }
        box->setCurrentIndex(select);
    }
}

void TfrmOvelmark::connectReportProfileCommands()
{
    connect(action(QStringLiteral("acReportProfileManager")), &QAction::triggered, this,
            [this] { acReportProfileManagerExecute(); });
}

// Prompts default to the window's dialogs, and the hooks may replace the prompts or the modal
// exec. Afterwards, the current language is applied again, and the buttons are updated.
void TfrmOvelmark::acReportProfileManagerExecute()
{
    if (!ReportProfiles)
        return;
    ProfileManagerPrompts prompts;
    prompts.information = [this](QWidget *parent, const QString &text) { dialogs().information(parent, text); };
    prompts.confirm = [this](QWidget *parent, const QString &title, const QString &instruction) {
        return dialogs().taskConfirm(parent, Dialogs::TaskIcon::Warning, title, instruction, QString(), false);
    };
    prompts.openHelp = [this] { OpenMakerLink(QStringLiteral("acShowHelpWebsite")); };
    if (m_options.profileManagerPrompts)
        m_options.profileManagerPrompts(prompts);
    TfrmReportProfileManager manager(ReportProfiles, prompts, this);
    manager.SetMode(pwmProfileList);
    if (m_options.profileManagerShown)
        m_options.profileManagerShown(manager);
    else
        manager.exec();
    // The manager may have switched the language.
    SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

} // namespace ovl
