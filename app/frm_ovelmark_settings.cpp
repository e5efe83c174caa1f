// The five commands that open the settings dialog, each on its own page.
#include "app/frm_ovelmark.h"
#include "app/settings_dialog/frm_settings.h"

#include <QAction>

namespace ovl {

void TfrmOvelmark::connectSettingsCommands()
{
    const struct
    {
        const char *action;
        TSettingsMode mode;
    } commands[] = {
        // acAnalyserSettings and acSitemapOptions open the dialog through the tool launchers.
        {"acHTMLExportSettings", smExportTable}, {"acReportExportSettings", smExportReport},
        {"acPrintTableSettings", smPrintTable},
    };
    for (const auto &c : commands) {
        const TSettingsMode mode = c.mode;
        connect(action(QString::fromLatin1(c.action)), &QAction::triggered, this,
                [this, mode] { OpenSettings(mode); });
    }
}

void TfrmOvelmark::OpenSettings(TSettingsMode mode, const QString &nodeName)
{
    if (!ApplicationSettings)
        return;
    ShowSettingsDialog(this, mode, nodeName, [this] { OpenMakerLink(QStringLiteral("acShowHelpWebsite")); });
    // The dialog may have switched the language; the window follows it.
    if (ApplicationSettings) {
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
        UpdateButtons();
    }
}

} // namespace ovl
