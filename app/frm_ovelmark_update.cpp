// The command that asks the maker's update service for a newer version, and the
// ribbon's help button.
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "app/update_check_job.h"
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
    StartUpdateCheck(true);
}

QString TfrmOvelmark::updateCheckFailureText() const
{
    if (!ApplicationSettings)
        return {};
    const TApplicationSettingsObject &s = *ApplicationSettings;
    const QString detail = s.UpdateCheckFailureDetail;
    switch (s.UpdateCheckFailure) {
    case ucfNone: return {};
    case ucfNoAddress: return uiText(TextId::txtNoAddressOfTheUpdateServiceIsSetEnterItI);
    case ucfNotHttps: return texts::formatText(TextId::txtTheAddressOfTheUpdateServiceIsNoHttpsAdd, {detail});
    case ucfNoAnswer: return texts::formatText(TextId::txtTheUpdateServiceDidNotAnswerS, {detail});
    case ucfStatus: return texts::formatText(TextId::txtTheUpdateServiceAnsweredWithTheStatusS, {detail});
    case ucfUnreadable: return uiText(TextId::txtTheAnswerOfTheUpdateServiceCouldNotBeRea);
    }
    return {};
}

void TfrmOvelmark::StartUpdateCheck(bool asked)
{
    if (!ApplicationSettings || m_updateCheck)
        return;
    TApplicationSettingsObject &s = *ApplicationSettings;
    // The check's own messages (no connection, an answer it cannot use) go to the
    // user through this window when the user asked; they say what failed.
    auto previous = s.UpdateCheckNotify;
    if (asked)
        s.UpdateCheckNotify = [this](TUpdateCheckMessage m) {
            if (m == ucmNoInternetConnection)
                dialogs().taskMessage(this, Dialogs::TaskIcon::Warning, uiText(TextId::txtNoInternetConnection),
                                      uiText(TextId::txtThereIsNoConnectionToTheInternetAvailabl),
                                      uiText(TextId::txtPleaseEnsureToHaveAFunctionalInternetCon));
            else
                dialogs().information(this, uiText(TextId::txtCouldNotRetrieveUpdateInformation) +
                                                QLatin1Char('\n') + updateCheckFailureText());
        };
    int result = ucrSkipped;
    const std::optional<UpdateCheckRequest> request = s.BeginUpdateCheck(asked, &result);
    s.UpdateCheckNotify = previous;
    if (!request) {
        finishUpdateCheck(asked, result);
        return;
    }
    // The request runs elsewhere; the window stays live and shows that it waits.
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_updateCheck = std::make_unique<UpdateCheckJob>(*request, [this, asked](const UpdateCheckReply &reply) {
        QApplication::restoreOverrideCursor();
        // The job is freed once its answer has been handled, not inside its own call.
        m_updateCheck.release()->deleteLater();
        if (!ApplicationSettings || ClosingApp)
            return;
        TApplicationSettingsObject &settings = *ApplicationSettings;
        auto kept = settings.UpdateCheckNotify;
        if (asked)
            settings.UpdateCheckNotify = [this](TUpdateCheckMessage) {
                dialogs().information(this, uiText(TextId::txtCouldNotRetrieveUpdateInformation) +
                                                QLatin1Char('\n') + updateCheckFailureText());
            };
        const int finished = settings.FinishUpdateCheck(reply);
        settings.UpdateCheckNotify = std::move(kept);
        finishUpdateCheck(asked, finished);
    });
    UpdateButtons();
}

void TfrmOvelmark::finishUpdateCheck(bool asked, int result)
{
    if (!ApplicationSettings)
        return;
    TApplicationSettingsObject &s = *ApplicationSettings;
    if (asked) {
        // Offline or failed, the check's message was the answer. "The latest version"
        // is said only when the service answered: after no answer at all the user,
        // who asked, learns that nothing could be found out, and why.
        if (result == ucrNoAnswer) {
            dialogs().information(this, uiText(TextId::txtCouldNotRetrieveUpdateInformation) + QLatin1Char('\n') +
                                            updateCheckFailureText());
        } else if (result == ucrOtherReply) {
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
