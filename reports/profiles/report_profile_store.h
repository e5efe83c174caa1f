#pragma once
// The store of all report profiles and their file "reporttemplates.adf" in the settings
// folder. GUI-free: the window that owns the store gives it the handle to post its
// change message to and the calls that show progress and errors.
//
// A report builder, on the window's thread when the build starts:
//   std::optional<TReportProfile> p = ReportProfiles->snapshot(chosenTemplateId);
//   report::ProfileDecoration d = p ? decorationOf(*p) : ...;   // profile_decoration.h
// then reads only its copy while the report is prepared.
#include "platform/ini/ini_file.h"
#include "platform/messages/window_messages.h"
#include "reports/profiles/report_profile.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovl {


class TReportProfilesObject
{
public:
    // The file in the settings folder (ApplicationSettings), or the given one.
    TReportProfilesObject();
    explicit TReportProfilesObject(const QString &file);
    ~TReportProfilesObject();
    TReportProfilesObject(const TReportProfilesObject &) = delete;
    TReportProfilesObject &operator=(const TReportProfilesObject &) = delete;

    // Replaces the profiles by those of the file. A missing file leaves them; a file of
    // another kind shows the error and leaves them; a file without a count shows the
    // error and leaves none; a file that exists but cannot be read (a folder, no read
    // right) shows why and leaves them, and Save and SaveNow then leave that file alone
    // (false, the reason shown) until a later Load reads it. Posts
    // WM_REPORT_TEMPLATES_CHANGED in every case.
    void Load();
    // Writes the file when ApplicationSettings->ReportProfilesChanged is set: a new
    // file beside the old one, which then becomes the ".bak". False (with the error
    // shown) when it cannot be written; the old file is left as it was.
    bool Save();
    // Writes the file whatever the change flag says.
    bool SaveNow();
    // The file existed but could not be read at the last load.
    bool fileUnreadable() const { return !m_unreadableReason.isEmpty(); }

    // The profiles in the store's order: by name, without regard to case.
    int count() const { return int(m_profiles.size()); }
    TReportProfile *at(int index) const { return m_profiles.at(size_t(index)).get(); }
    int indexOf(const TReportProfile *profile) const;
    // The first profile with the identity; null when none.
    TReportProfile *findByID(int templateId) const;
    // A profile other than except whose name equals name without regard to case.
    const TReportProfile *findByName(const QString &name, const TReportProfile *except = nullptr) const;
    // A copy of the profile with the identity, for a report build.
    std::optional<TReportProfile> snapshot(int templateId) const;

    // Adds the profile at its place by name; null (and the profile dropped) when a
    // profile of the same name (without regard to case) is held already.
    TReportProfile *add(std::unique_ptr<TReportProfile> profile);
    // Removes and frees the profile; false when the store does not hold it.
    bool remove(const TReportProfile *profile);
    // Puts a profile whose name was changed back at its place.
    void resort();
    void clear();
    // id, or the next number after it that no profile of the store carries.
    int uniqueTemplateID(int id) const;

    QString FReportProfilesFile;
    bool FIsClosing = false;
    bool FIsLoading = true;

    // Where the change message goes (the main window); 0: nowhere.
    HWND NotifyWindow = 0;
    // The small progress window while loading or saving outside start-up and shut-down.
    std::function<void(const QString &text)> ShowProgress;
    std::function<void()> HideProgress;
    // An error message box with an OK button.
    std::function<void(const QString &text)> ShowError;

    void postChanged() const;

    // Lists of the file past a sane size, cut by the last Load (the window tells the user).
    std::vector<IniListCut> LoadCuts;
    static constexpr qint64 kMaxReportTemplates = 10000;
    static constexpr qint64 kMaxReportLines = 10000;
    static constexpr qint64 kMaxReportPages = 10000;
    static constexpr qint64 kMaxReportVariables = 10000;

private:
    std::unique_ptr<TReportProfile> readProfile(const IniFile &ini, const IniNumberedNames &numbered, int i);
    std::vector<qint64> heldNumbers(const IniNumberedNames &names, const QString &stem, qint64 count, qint64 limit,
                                    const QString &listName);
    void writeProfile(IniFile &ini, int i, const TReportProfile &p) const;
    bool write();
    void error(const QString &text) const;
    QString unreadableMessage() const;

    std::vector<std::unique_ptr<TReportProfile>> m_profiles;
    // Why the file could not be read at the last load; empty when it could.
    QString m_unreadableReason;
};

// The store of the running program (made and freed by the main window).
extern TReportProfilesObject *ReportProfiles;

// The name of the profile file in the settings folder.
inline constexpr const char *kReportProfilesFileName = "reporttemplates.adf";

} // namespace ovl
