#pragma once
// Shared routines on paths, URLs, texts, files and formatting (GUI-free part).
// The routines that show a window or open something on the desktop are in
// settings/gui/global_routines_gui.h.
#include "settings/app_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace ovl {

// ---- Paths and URLs ----------------------------------------------------------------
// Paths use "/" as their separator; a relative path may still begin with "\" (the
// form older callers use), which counts as a separator.
QString AddTrailingBackslash(const QString &Path);   // appends the path separator "/"
QString AddTrailingSlash(const QString &URL);
QString JoinPath(const QString &Folder, const QString &RelativePath);
QString JoinURLPath(const QString &BaseURL, const QString &RelativePath);
QString ExtractURLScheme(const QString &URL);
QString ExtractURLHost(const QString &URL);
QString ExtractURLFileName(const QString &URL);
QString StripURLQuery(const QString &URL);
QString CutAtSemicolon(const QString &Text);
// Blanks become "_", the characters " < > | * \ are removed, "?" becomes "-"; "/" and
// ":" stay (callers pass whole URLs and rebuild their folders from them). So that the
// result can never climb out of the folder it is joined to, a "." or ".." between
// slashes becomes "_" and control characters are removed.
QString MakeSafeFileName(const QString &Name);

// ---- Texts and lists ---------------------------------------------------------------
QString ExtractBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker);
int CountChar(const QString &Text, QChar Ch);
int CountSubstring(const QString &Pattern, const QString &Text);
int CountSubstring(const QByteArray &Pattern, const QByteArray &Text);
inline int CountSubstring(const char *Pattern, const char *Text)
{
    return CountSubstring(QString::fromUtf8(Pattern), QString::fromUtf8(Text));
}
void SplitToList(QStringList &List, const QString &Text, const QString &Delimiter);
void SplitStringToList(QStringList &List, const QString &Text, const QString &Delimiter);
// The comma splitting rule (any single separator character): items split at the
// separator and at line breaks, blanks and line breaks at an item's start skipped,
// quoted parts not split, empty items dropped.
QStringList SplitListItems(const QString &Text, QChar Separator = QLatin1Char(','));
int CountListItems(const QString &Text);
// A found keyword with how many items of the keyword list named it.
using TKeywordCounts = QList<QPair<QString, int>>;
int FindKeywordsInText(const QString &KeywordList, const QString &Text, TKeywordCounts &Found,
                       QString &FoundText);

// ---- Durations, dates and numbers --------------------------------------------------
// The unit words come from the interface language (CurrentLanguage()), unless given.
QString FormatDurationParts(int Days, int Hours, int Minutes, int Seconds);
QString FormatDurationParts(int Days, int Hours, int Minutes, int Seconds, TLanguageID Language);
QString SecondsToDurationText(qint64 Seconds);
QString SecondsToDurationText(qint64 Seconds, TLanguageID Language);
QString DateSpanToText(TDateTime A, TDateTime B);
QString DateSpanToText(TDateTime A, TDateTime B, TLanguageID Language);
QString MillisecondsToText(int Milliseconds);
QString MillisecondsToText(int Milliseconds, TLanguageID Language);
qint64 TimeToSeconds(TDateTime Time);
TDateTime SecondsToTime(quint16 Seconds);
QString InsertThousandSeparators(const QString &Digits, QChar Separator);
// Numbers with the separators of the default QLocale.
QString FormatByteSize(qint64 Bytes);
bool IntToBool(int Value);
int BoolToInt(bool Value);

// Local date and time <-> day count since 1899-12-30.
TDateTime DateTimeToTDateTime(const QDateTime &dt);
QDateTime TDateTimeToDateTime(TDateTime value);
TDateTime NowAsTDateTime();

// ---- Colours -----------------------------------------------------------------------
TColor HTMLColorToColor(const QString &Text);
QString ColorToHTMLColor(TColor Color);

// ---- Versions and files ------------------------------------------------------------
// The program's own version, four numbers joined by ".".
QString ProgramVersionText();
// The version of a program file: the running program's own version for its own file;
// "no version information" (in the interface language) for any other file, since
// files here carry no version resource.
QString GetFileVersionText(const QString &FileName);
// Throws std::invalid_argument for a version with fewer than four numeric parts.
bool IsNewerVersion(const QString &Installed, const QString &Offered);
qint64 GetFileSize64(const QString &FileName);

// ---- Operating system --------------------------------------------------------------
bool IsInternetConnected();
bool IsOnline();
bool IsURLReachable(const QString &URL);
bool IsWindows64();   // a 32-bit process on a 64-bit system: never the case here
QString GetWindowsUserName();
QString GetSpecialFolderPath(QStandardPaths::StandardLocation FolderID);
QString GetDesktopFolder();
// Returns after the given time, letting the events of the thread run meanwhile.
void WaitWithMessages(quint32 Milliseconds);

// ---- Files -------------------------------------------------------------------------
bool DeleteToRecycleBin(const QString &Path);
// Deletes the folder and all it holds. A symbolic link inside is removed as a link,
// never followed; a Folder that is itself a link loses only the link.
bool DeleteFolderTree(const QString &Folder);
// Deletes the files matching Mask ("*.*" or "*" for all) and, with Recurse, empties and
// removes the matching subfolders (hidden ones, starting with ".", are left). Links
// are removed, never followed. Throws std::runtime_error when a subfolder cannot be
// removed. Folder itself stays.
void DeleteFilesInFolder(const QString &Folder, const QString &Mask, bool Recurse);

// ---- Installed browsers ------------------------------------------------------------
struct TBrowserInfo
{
    QString BrowserName;
    // The command of the browser's desktop entry without its field codes (%u, %U,
    // ...); split into program and arguments without a shell when it runs.
    QString BrowserExecutable;
};
// Sorted by name, duplicates accepted.
extern std::vector<TBrowserInfo> InstalledBrowsers;
// From the XDG desktop entries that handle http addresses (x-scheme-handler/http),
// in $XDG_DATA_HOME/applications and each $XDG_DATA_DIRS/applications; the first
// entry of one file name wins, as the desktop does.
void LoadInstalledBrowsers();

// ---- Interface texts used by the routines ------------------------------------------
// Texts by id in the given language, from the UI text table: it installs its look-up
// with SetGlobalTextLookup when a language is first loaded; empty before that.
using GlobalTextLookup = QString (*)(const char *id, TLanguageID language);
void SetGlobalTextLookup(GlobalTextLookup lookup);
QString GlobalText(const char *id, TLanguageID language);

} // namespace ovl
