// The command that asks the maker's update service for a newer version, and the
// ribbon's help button.
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "settings/app_settings.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QAction>
#include <QApplication>
#include <QCursor>

namespace ovl {

void TfrmOvelmark::connectUpdateCommands()
{
    connect(action(QStringLiteral("acCheckForUpdates")), &QAction::triggered, this,
            [this] { acCheckForUpdatesExecute(); });
}

void TfrmOvelmark::tbpMainPagerHelpClick()
{
    // The ribbon's help button opens the online help, as its command does.
    OpenMakerLink(QStringLiteral("acShowHelpWebsite"));
}

void TfrmOvelmark::acCheckForUpdatesExecute()
{
    if (ApplicationSettings) {
        TApplicationSettingsObject &s = *ApplicationSettings;
        // The check's own messages (no connection, an answer it cannot use) go to the
        // user through this window while the check runs.
        auto previous = s.UpdateCheckNotify;
        s.UpdateCheckNotify = [this](TUpdateCheckMessage m) {
            if (m == ucmNoInternetConnection)
                dialogs().taskMessage(this, Dialogs::TaskIcon::Warning, uiText(TextId::txtNoInternetConnection),
                                      uiText(TextId::txtThereIsNoConnectionToTheInternetAvailabl),
                                      uiText(TextId::txtPleaseEnsureToHaveAFunctionalInternetCon));
            else
                dialogs().information(this, uiText(TextId::txtCouldNotRetrieveUpdateInformation));
        };
        // One request with its time-outs; the window shows that it waits.
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const int result = s.CheckUpdates(true);
        QApplication::restoreOverrideCursor();
        s.UpdateCheckNotify = std::move(previous);

        // Offline or failed, the check's message was the answer. "The latest version"
        // is said only when the service answered: after no answer at all the user,
        // who asked, learns that nothing could be found out.
        if (result == ucrNoAnswer || result == ucrOtherReply) {
            dialogs().information(this, uiText(TextId::txtCouldNotRetrieveUpdateInformation));
        } else if (result == ucrChecked || result == ucrUnknownProduct) {
            if (!s.UpdateAvailable) {
                dialogs().information(this, uiText(TextId::txtYouAreUsingTheLatestVersionOfOvelmarkThe));
            } else if (s.OvelmarkUpdateAvailable) {
                const QString question =
                    texts::formatText(TextId::txtThereIsAnUpdateForYourSoftwareAvailableW, {s.WebOvelmarkVersion});
                if (dialogs().taskConfirm(this, Dialogs::TaskIcon::Information, uiText(TextId::txtCheckForUpdates),
                                          question, QString(), true)) {
                    UpdateButtons(); // the update manager's command is enabled by what was found
                    action(QStringLiteral("acLaunchUpdateManager"))->trigger();
                }
            }
        }
        SetLanguage(s.FCurrentLanguageID);
    }
    UpdateButtons();
}

} // namespace ovl
