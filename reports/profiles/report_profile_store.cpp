/*
 * Keeps the in-memory list of report profiles and moves it to and from one INI file. Load checks
 * the file's identifier, reads each numbered ReportTemplate section through readProfile, and keeps
 * the list sorted by name without regard to case, dropping later duplicates. heldNumbers caps
 * every numbered list it reads and records each cut in LoadCuts. Save writes only when the
 * application settings mark the profiles as changed, and write rebuilds the whole file from the
 * list through writeProfile, numbering profiles from zero. A reason left in m_unreadableReason by
 * Load blocks every write until a later Load clears it, so an unreadable file is not written over.
 */
#include "reports/profiles/report_profile_store.h"
#include <limits>

#include "platform/ini/ini_file.h"
#include "settings/global_routines.h"
#include "texts/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ovl {

// Shared instance pointer; it starts null and this file never assigns it.
TReportProfilesObject *ReportProfiles = nullptr;

namespace {

// Section holding the FileType marker that Load checks and write stamps.
const QString kIdentifier = QStringLiteral("Identifier");
// Section holding ReportTemplateCount.
const QString kTemplates = QStringLiteral("ReportTemplates");

// Builds a section name from a profile number and an optional suffix: sectionOf(3) gives
// ReportTemplate3, and sectionOf(3, "AnalyseReportPage") gives ReportTemplate3AnalyseReportPage,
// to which callers append an item number.
QString sectionOf(int i, const char *suffix = "")
{
    return QStringLiteral("ReportTemplate%1%2").arg(i).arg(QLatin1String(suffix));
}

// Case-blind name order shared by the load sort, add's insert point and resort; names that differ
// only in case compare equal, which is what makes them duplicates in Load.
bool nameLess(const std::unique_ptr<TReportProfile> &a, const std::unique_ptr<TReportProfile> &b)
{
    return a->FTemplateName.compare(b->FTemplateName, Qt::CaseInsensitive) < 0;
}

// The profile fields that the file holds one key each for, with the value the key takes
// when it is missing. Booleans, colours and texts; the rest is read and written in code.
struct BoolKey { const char *key; bool TReportProfile::*field; bool def; };
// A colour key read through readColor, so a malformed value also falls back to def.
struct ColorKey { const char *key; TColor TReportProfile::*field; TColor def; };
// A text key with no default of its own; a missing key reads as an empty string.
struct TextKey { const char *key; QString TReportProfile::*field; };

// readProfile and writeProfile both walk these tables, so a row added here is both read and
// written.
const BoolKey kHeadBools[] = {
    {"UseHeaderInReport", &TReportProfile::FUseHeaderInReport, true},
    {"UseHeaderLogo", &TReportProfile::FUseHeaderLogo, false},
    {"UseFooterInReport", &TReportProfile::FUseFooterInReport, true},
    {"PrintEmptyReportPages", &TReportProfile::FPrintEmptyReportPages, true},
};
const TextKey kAddressTexts[] = {
    {"CreatorCompany", &TReportProfile::FCreatorCompany},
    {"CreatorContactPerson", &TReportProfile::FCreatorContactPerson},
    {"CreatorStreetNumber", &TReportProfile::FCreatorStreetNumber},
    {"CreatorPostalCity", &TReportProfile::FCreatorPostalCity},
    {"CreatorCountry", &TReportProfile::FCreatorCountry},
    {"CreatorPhone", &TReportProfile::FCreatorPhone},
    {"CreatorWebsite", &TReportProfile::FCreatorWebsite},
    {"CreatorEMail", &TReportProfile::FCreatorEMail},
    {"CustomerCompany", &TReportProfile::FCustomerCompany},
    {"CustomerContactPerson", &TReportProfile::FCustomerContactPerson},
    {"CustomerStreetNumber", &TReportProfile::FCustomerStreetNumber},
    {"CustomerPostalCity", &TReportProfile::FCustomerPostalCity},
    {"CustomerCountry", &TReportProfile::FCustomerCountry},
    {"CustomerPhone", &TReportProfile::FCustomerPhone},
    {"CustomerWebsite", &TReportProfile::FCustomerWebsite},
    {"CustomerEMail", &TReportProfile::FCustomerEMail},
};
const ColorKey kTableColors[] = {
    {"TableGridColor", &TReportProfile::FTableGridColor, 0x434343},
    {"TableHeaderColor", &TReportProfile::FTableHeaderColor, 0x434343},
    {"TableHeaderBackgroundColor", &TReportProfile::FTableHeaderBackgroundColor, 0xFFFFFF},
    {"TableOddRowTextColor", &TReportProfile::FTableOddRowTextColor, 0x434343},
    {"TableOddRowBackgroundColor", &TReportProfile::FTableOddRowBackgroundColor, 0xFFFFFF},
    {"TableEvenRowTextColor", &TReportProfile::FTableEvenRowTextColor, 0x434343},
    {"TableEvenRowBackgroundColor", &TReportProfile::FTableEvenRowBackgroundColor, 0xCACACA},
};
const BoolKey kAddressPlaces[] = {
    {"ShowCustomerAdressOnCoverPage", &TReportProfile::FShowCustomerAdressOnCoverPage, true},
    {"ShowCreatorAdressOnIntroPage", &TReportProfile::FShowCreatorAdressOnIntroPage, true},
    {"ShowCustomerAdressOnIntroPage", &TReportProfile::FShowCustomerAdressOnIntroPage, true},
};
// One name gives both keys: for IntroPageText these are IntroPageTextCount and IntroPageTextLine0,
// IntroPageTextLine1, and so on, all in the profile's own section.
struct LinesKey { const char *name; QStringList TReportProfile::*field; };
const LinesKey kLines[] = {
    {"CoverSheetDisclaimer", &TReportProfile::FCoverSheetDisclaimer},
    {"IntroPageHeadLine", &TReportProfile::FIntroPageHeadLine},
    {"IntroPageText", &TReportProfile::FIntroPageText},
};
// group names the section that holds the count and item names the stem of one section per page;
// for profile 2 the count sits in ReportTemplate2AnalyseReportPages and the pages in
// ReportTemplate2AnalyseReportPage0, ReportTemplate2AnalyseReportPage1, and so on.
struct PagesGroup { const char *group; const char *item; const char *countKey; TReportPages TReportProfile::*field; };
const PagesGroup kPageGroups[] = {
    {"AnalyseReportPages", "AnalyseReportPage", "AnalyseReportPageCount", &TReportProfile::FAnalyseReportPages},
    {"AnalyseReportAppendixPages", "AnalyseReportAppendixPage", "AnalyseReportAppendixPageCount",
     &TReportProfile::FAnalyseReportAppendixPages},
    {"URLReportPages", "URLReportPage", "URLReportPageCount", &TReportProfile::FURLReportPages},
};

// Turns a table key into a QString; the table keys are plain ASCII literals, so Latin-1 holds
// them.
QString key(const char *k) { return QString::fromLatin1(k); }

// A malformed colour keeps the default, as a missing key does.
TColor readColor(const IniFile &ini, const QString &section, const QString &k, TColor def)
{
    // A missing key returns the default without any parsing.
    if (!ini.valueExists(section, k))
        return def;
    bool ok = false;
    const TColor c = StringToColor(ini.readString(section, k, QString()), &ok);
    return ok ? c : def;
}

void writeColor(IniFile &ini, const QString &section, const QString &k, TColor c)
{
    ini.writeString(section, k, ColorToString(c));
}

// Reads the profile file; false with the system's reason when it exists but cannot be
// read.
bool readProfilesFile(const QString &path, IniFile *ini, QString *reason)
{
    // A folder is reported with the system's text for EISDIR before any open is tried.
    if (QFileInfo(path).isDir()) {
        *reason = QString::fromLocal8Bit(std::strerror(EISDIR));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(EACCES)) : f.errorString();
        return false;
    }
    // The file is opened only to test that it can be read, and is closed before IniFile::load
    // reads the path.
    f.close();
    // A parse failure becomes the reason too, so a corrupt file blocks writes just as an
    // unreadable one does.
    try {
        *ini = IniFile::load(path);
    } catch (const std::exception &e) {
        *reason = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

} // namespace

// Places the file in the application's settings folder; with no ApplicationSettings, an empty
// folder string goes to JoinPath.
TReportProfilesObject::TReportProfilesObject()
    : TReportProfilesObject(JoinPath(ApplicationSettings ? ApplicationSettings->SettingsFolder : QString(),
                                     QString::fromLatin1(kReportProfilesFileName)))
{
}

// Stores the path only; nothing is read until Load.
TReportProfilesObject::TReportProfilesObject(const QString &file) : FReportProfilesFile(file) {}

TReportProfilesObject::~TReportProfilesObject() = default;

// Errors are dropped silently when no ShowError handler is set.
void TReportProfilesObject::error(const QString &text) const
{
    if (ShowError)
        ShowError(text);
}

// Does nothing when no NotifyWindow is set.
void TReportProfilesObject::postChanged() const
{
    if (NotifyWindow)
        PostMessage(NotifyWindow, WM_REPORT_TEMPLATES_CHANGED);
}

// A missing file fails both tests below: the list is left as it is, no error is shown, and
// listeners are still notified.
void TReportProfilesObject::Load()
{
    // Cleared first so that LoadCuts describes only this load.
    LoadCuts.clear();
    // Progress is shown only while neither FIsClosing nor FIsLoading is set, and the same flag
    // decides whether it is hidden afterwards.
    const bool progress = !FIsClosing && !FIsLoading;
    if (progress && ShowProgress)
        ShowProgress(txtLoadingReportTemplates_2());
    // Clearing the reason here lets a readable or absent file lift an earlier block on write.
    m_unreadableReason.clear();
    IniFile ini;
    if (QFileInfo::exists(FReportProfilesFile) && !readProfilesFile(FReportProfilesFile, &ini, &m_unreadableReason)) {
        // A file that cannot be read (a folder, no read right) is told and kept as it
        // is: the profiles in memory stay, and nothing writes over the file.
        error(unreadableMessage());
    } else if (QFileInfo::exists(FReportProfilesFile)) {
        // A wrong or missing FileType is reported before clear runs, so the profiles in memory
        // stay.
        if (ini.readString(kIdentifier, QStringLiteral("FileType"), QString()) != QLatin1String("ReportTemplateList")) {
            error(txtThereIsNoValidFileIncludingTheReportTemp());
        } else {
            clear();
            // A missing count reads as -1 and is reported, but the held sections are still read.
            const qint64 n = ini.readInteger(kTemplates, QStringLiteral("ReportTemplateCount"), -1);
            if (n == -1)
                error(txtThereIsNoValidFileIncludingTheReportTemp());
            // The sections the file holds are read, found once; a count is never
            // trusted beyond them.
            const IniNumberedNames numbered = IniNumberedNames::ofSections(ini);
            // At most kMaxReportTemplates profiles are read; any cut is recorded under the list
            // name ReportTemplate.
            const std::vector<qint64> held = heldNumbers(numbered, QStringLiteral("ReportTemplate"), n,
                                                         kMaxReportTemplates, QStringLiteral("ReportTemplate"));
            // Sorted once at the end: a sorted insert with a duplicate search for each
            // profile grows with the square of the file. The stable sort keeps the
            // file's order among equal names, so the first of them is kept, as adding
            // them one by one does.
            std::vector<std::unique_ptr<TReportProfile>> read;
            read.reserve(held.size());
            // i is the number in the section's name, not a position, so gaps in the file's
            // numbering do no harm.
            for (const qint64 i : held)
                read.push_back(readProfile(ini, numbered, int(i)));
            // For names read in the order "b", "A", "a", the stable sort gives "A", "a", "b"; the
            // loop keeps "A", skips "a" because it does not sort after "A", and keeps "b".
            std::stable_sort(read.begin(), read.end(), nameLess);
            for (auto &p : read)
                if (m_profiles.empty() || nameLess(m_profiles.back(), p))
                    m_profiles.push_back(std::move(p));
        }
    }
    if (progress && HideProgress)
        HideProgress();
    // Sent on every path, including errors and an absent file.
    postChanged();
}

// Returns the numbers names finds for stem, asked for with count, and cuts the result to limit.
std::vector<qint64> TReportProfilesObject::heldNumbers(const IniNumberedNames &names, const QString &stem,
                                                      qint64 count, qint64 limit, const QString &listName)
{
    // Numbers are ints wherever they are used further on.
    std::vector<qint64> held = names.numbers(stem, std::min<qint64>(count, std::numeric_limits<int>::max()));
    // With a limit of 100 and 130 numbers found, the first 100 are kept and one entry naming the
    // file, listName and 100 goes to LoadCuts.
    if (qint64(held.size()) > limit) {
        held.resize(size_t(limit));
        LoadCuts.push_back({FReportProfilesFile, listName, limit});
    }
    return held;
}

// When TemplateID is missing, the profile comes back with ID -1 and every other field left at the
// type's default, and Load still keeps it.
std::unique_ptr<TReportProfile> TReportProfilesObject::readProfile(const IniFile &ini, const IniNumberedNames &numbered,
                                                                   int i)
{
    auto p = std::make_unique<TReportProfile>();
    const QString s = sectionOf(i);
    p->FTemplateID = int(ini.readInteger(s, QStringLiteral("TemplateID"), -1));
    if (p->FTemplateID != -1) {
        TReportProfile &r = *p;
        r.FTemplateName = ini.readString(s, QStringLiteral("TemplateName"), QString());
        r.FTemplateDescription = ini.readString(s, QStringLiteral("TemplateDescription"), QString());
        r.FTemplateCreationDate = ini.readFloat(s, QStringLiteral("TemplateCreationDate"), 0);
        for (const BoolKey &b : kHeadBools)
            r.*b.field = ini.readBool(s, key(b.key), b.def);
        for (const TextKey &t : kAddressTexts)
            r.*t.field = ini.readString(s, key(t.key), QString());
        r.FUseCoverForURLReport = ini.readBool(s, QStringLiteral("UseCoverForURLReport"), true);
        r.FUseCoverForAnalyseReport = ini.readBool(s, QStringLiteral("UseCoverForAnalyseReport"), true);
        r.FCoverPageHighlightColor1 = readColor(ini, s, QStringLiteral("CoverPageHighlightColor1"), 0x0072FF);
        r.FCoverPageHighlightColor2 = readColor(ini, s, QStringLiteral("CoverPageHighlightColor2"), 0x434343);
        r.FCoverPage = int(ini.readInteger(s, QStringLiteral("CoverPage"), 0));
        r.FUseIntroForURLReport = ini.readBool(s, QStringLiteral("UseIntroForURLReport"), true);
        r.FUseIntroForAnalyseReport = ini.readBool(s, QStringLiteral("UseIntroForAnalyseReport"), true);
        r.FIntroPageHighlightColor1 = readColor(ini, s, QStringLiteral("IntroPageHighlightColor1"), 0x0072FF);
        r.FIntroPageHighlightColor2 = readColor(ini, s, QStringLiteral("IntroPageHighlightColor2"), 0x434343);
        r.FIntroPage = int(ini.readInteger(s, QStringLiteral("IntroPage"), 0));
        r.FTopMargin = ini.readFloat(s, QStringLiteral("TopMargin"), 1.0);
        r.FLeftMargin = ini.readFloat(s, QStringLiteral("LeftMargin"), 1.0);
        r.FBottomMargin = ini.readFloat(s, QStringLiteral("BottomMargin"), 1.0);
        r.FRightMargin = ini.readFloat(s, QStringLiteral("RightMargin"), 1.0);
        r.FLogoFileName = ini.readString(s, QStringLiteral("LogoFileName"), QString());
        r.FLogoLayoutPosition = int(ini.readInteger(s, QStringLiteral("LogoLayoutPosition"), 0));
        r.FHeaderTextColor = readColor(ini, s, QStringLiteral("HeaderTextColor"), 0x000000);
        r.FHeaderBackGroundColor = readColor(ini, s, QStringLiteral("HeaderBackGroundColor"), 0xFFFFFF);
        r.FShowBottomLineInHeader = ini.readBool(s, QStringLiteral("ShowBottomLineInHeader"), true);
        r.FBottomLineInHeaderColor = readColor(ini, s, QStringLiteral("BottomLineInHeaderColor"), 0x0072FF);
        // Header keys are numbered 1 to 9 while the array runs 0 to 8; a missing key reads as
        // "Position 1" through "Position 9".
        for (int k = 0; k < 9; ++k)
            r.FHeaderPositionText[k] = ini.readString(s, QStringLiteral("HeaderPosition%1Text").arg(k + 1),
                                                      QStringLiteral("Position %1").arg(k + 1));
        r.FFooterTextColor = readColor(ini, s, QStringLiteral("FooterTextColor"), 0x000000);
        r.FFooterBackGroundColor = readColor(ini, s, QStringLiteral("FooterBackGroundColor"), 0xFFFFFF);
        r.FShowBottomLineInFooter = ini.readBool(s, QStringLiteral("ShowBottomLineInFooter"), true);
        r.FBottomLineInFooterColor = readColor(ini, s, QStringLiteral("BottomLineInFooterColor"), 0x0072FF);
        // The six footer texts follow the same numbering and defaults as the header texts.
        for (int k = 0; k < 6; ++k)
            r.FFooterPositionText[k] = ini.readString(s, QStringLiteral("FooterPosition%1Text").arg(k + 1),
                                                      QStringLiteral("Position %1").arg(k + 1));
        r.FShowTableGrid = ini.readBool(s, QStringLiteral("ShowTableGrid"), true);
        r.FShowHorizontalGridLines = ini.readBool(s, QStringLiteral("ShowHorizontalGridLines"), true);
        r.FShowVerticalGridLines = ini.readBool(s, QStringLiteral("ShowVerticalGridLines"), false);
        for (const ColorKey &c : kTableColors)
            r.*c.field = readColor(ini, s, key(c.key), c.def);
        for (const BoolKey &b : kAddressPlaces)
            r.*b.field = ini.readBool(s, key(b.key), b.def);
        // Key names of this section, found once and shared by all three line lists.
        const IniNumberedNames keys = IniNumberedNames::ofKeys(ini, s);
        for (const LinesKey &l : kLines) {
            QStringList &lines = r.*l.field;
            lines.clear();
            // A missing line count reads as 0.
            const qint64 n = ini.readInteger(s, QStringLiteral("%1Count").arg(QLatin1String(l.name)), 0);
            const QString stem = QStringLiteral("%1Line").arg(QLatin1String(l.name));
            // A cut here is recorded under the section and stem, for example
            // ReportTemplate2/IntroPageTextLine.
            for (const qint64 j : heldNumbers(keys, stem, n, kMaxReportLines, s + QLatin1Char('/') + stem))
                lines << ini.readString(s, stem + QString::number(j), QString());
        }
        for (const PagesGroup &g : kPageGroups) {
            TReportPages &pages = r.*g.field;
            // A missing page count reads as -1.
            const qint64 n = ini.readInteger(sectionOf(i, g.group), key(g.countKey), -1);
            // Page sections are looked up among the section names Load found once, not by scanning
            // the file again.
            for (const qint64 j : heldNumbers(numbered, sectionOf(i, g.item), n, kMaxReportPages, sectionOf(i, g.item))) {
                const QString is = sectionOf(i, g.item) + QString::number(j);
                TReportPageItem item;
                item.ViewItemSelected = ini.readBool(is, QStringLiteral("ViewItemSelected"), true);
                item.ViewItemNumber = int(ini.readInteger(is, QStringLiteral("ViewItemNumber"), -1));
                item.ViewItemLimit = int(ini.readInteger(is, QStringLiteral("ViewItemLimit"), -1));
                // Pages without a ViewItemNumber all share -1 as their key, so only the first of
                // them stays.
                pages.emplace(item.ViewItemNumber, item);   // a repeated page keeps the first
            }
        }
        // Variables follow the page layout: a count section, then one numbered section per
        // variable, read in the order heldNumbers returns.
        const qint64 n = ini.readInteger(sectionOf(i, "TemplateVariables"), QStringLiteral("TemplateVariablesCount"), -1);
        for (const qint64 j : heldNumbers(numbered, sectionOf(i, "TemplateVariable"), n, kMaxReportVariables,
                                          sectionOf(i, "TemplateVariable"))) {
            const QString is = sectionOf(i, "TemplateVariable") + QString::number(j);
            r.FTemplateVariables.add({ini.readString(is, QStringLiteral("ItemVariable"), QString()),
                                      ini.readString(is, QStringLiteral("ItemValue"), QString()),
                                      ini.readString(is, QStringLiteral("ItemDescription"), QString())});
        }
    }
    return p;
}

// Returns true without writing when there are no application settings or nothing is marked
// changed; this file never clears ReportProfilesChanged.
bool TReportProfilesObject::Save()
{
    if (!ApplicationSettings || !ApplicationSettings->ReportProfilesChanged)
        return true;
    return SaveNow();
}

// Writes regardless of the changed flag, with the same progress rule that Load uses.
bool TReportProfilesObject::SaveNow()
{
    const bool progress = !FIsClosing && !FIsLoading;
    if (progress && ShowProgress)
        ShowProgress(txtSavingReportTemplates());
    const bool ok = write();
    if (progress && HideProgress)
        HideProgress();
    return ok;
}

// Gives the invalid-file text, a blank line, then the quoted path in native separators, a colon
// and the system's reason.
QString TReportProfilesObject::unreadableMessage() const
{
    // The file's name and the system's reason go with the text of an invalid file.
    return txtThereIsNoValidFileIncludingTheReportTemp() + QStringLiteral("\n\n\"%1\": %2")
        .arg(QDir::toNativeSeparators(FReportProfilesFile), m_unreadableReason);
}

bool TReportProfilesObject::write()
{
    // While Load's reason is set, every write is refused and reported, and the file is left
    // untouched.
    if (!m_unreadableReason.isEmpty()) {
        error(unreadableMessage());
        return false;
    }
    // The INI is built from empty, so it holds only what the lines below write.
    IniFile ini;
    ini.writeString(kIdentifier, QStringLiteral("Application"), QStringLiteral("Ovelmark"));
    ini.writeString(kIdentifier, QStringLiteral("Vendor"), QStringLiteral("Tenvoric"));
    ini.writeString(kIdentifier, QStringLiteral("FileType"), QStringLiteral("ReportTemplateList"));
    // Profiles are written as ReportTemplate0 to ReportTemplate(count - 1) in list order, so
    // section numbers are list positions, whatever numbers they had when read.
    ini.writeInteger(kTemplates, QStringLiteral("ReportTemplateCount"), qint64(m_profiles.size()));
    for (size_t i = 0; i < m_profiles.size(); ++i)
        writeProfile(ini, int(i), *m_profiles[i]);
    try {
        ini.save(FReportProfilesFile, true);
    } catch (const IniError &e) {
        error(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// Mirrors readProfile key for key; a key added to one must be added to the other, or it is lost on
// the next load or save.
void TReportProfilesObject::writeProfile(IniFile &ini, int i, const TReportProfile &r) const
{
    const QString s = sectionOf(i);
    ini.writeInteger(s, QStringLiteral("TemplateID"), r.FTemplateID);
    ini.writeString(s, QStringLiteral("TemplateName"), r.FTemplateName);
    ini.writeString(s, QStringLiteral("TemplateDescription"), r.FTemplateDescription);
    ini.writeFloat(s, QStringLiteral("TemplateCreationDate"), r.FTemplateCreationDate);
    for (const BoolKey &b : kHeadBools)
        ini.writeBool(s, key(b.key), r.*b.field);
    for (const TextKey &t : kAddressTexts)
        ini.writeString(s, key(t.key), r.*t.field);
    ini.writeBool(s, QStringLiteral("UseCoverForURLReport"), r.FUseCoverForURLReport);
    ini.writeBool(s, QStringLiteral("UseCoverForAnalyseReport"), r.FUseCoverForAnalyseReport);
    writeColor(ini, s, QStringLiteral("CoverPageHighlightColor1"), r.FCoverPageHighlightColor1);
    writeColor(ini, s, QStringLiteral("CoverPageHighlightColor2"), r.FCoverPageHighlightColor2);
    ini.writeInteger(s, QStringLiteral("CoverPage"), r.FCoverPage);
    ini.writeBool(s, QStringLiteral("UseIntroForURLReport"), r.FUseIntroForURLReport);
    ini.writeBool(s, QStringLiteral("UseIntroForAnalyseReport"), r.FUseIntroForAnalyseReport);
    writeColor(ini, s, QStringLiteral("IntroPageHighlightColor1"), r.FIntroPageHighlightColor1);
    writeColor(ini, s, QStringLiteral("IntroPageHighlightColor2"), r.FIntroPageHighlightColor2);
    ini.writeInteger(s, QStringLiteral("IntroPage"), r.FIntroPage);
    ini.writeFloat(s, QStringLiteral("TopMargin"), r.FTopMargin);
    ini.writeFloat(s, QStringLiteral("LeftMargin"), r.FLeftMargin);
    ini.writeFloat(s, QStringLiteral("BottomMargin"), r.FBottomMargin);
    ini.writeFloat(s, QStringLiteral("RightMargin"), r.FRightMargin);
    ini.writeString(s, QStringLiteral("LogoFileName"), r.FLogoFileName);
    ini.writeInteger(s, QStringLiteral("LogoLayoutPosition"), r.FLogoLayoutPosition);
    writeColor(ini, s, QStringLiteral("HeaderTextColor"), r.FHeaderTextColor);
    writeColor(ini, s, QStringLiteral("HeaderBackGroundColor"), r.FHeaderBackGroundColor);
    ini.writeBool(s, QStringLiteral("ShowBottomLineInHeader"), r.FShowBottomLineInHeader);
    writeColor(ini, s, QStringLiteral("BottomLineInHeaderColor"), r.FBottomLineInHeaderColor);
    for (int k = 0; k < 9; ++k)
        ini.writeString(s, QStringLiteral("HeaderPosition%1Text").arg(k + 1), r.FHeaderPositionText[k]);
    writeColor(ini, s, QStringLiteral("FooterTextColor"), r.FFooterTextColor);
    writeColor(ini, s, QStringLiteral("FooterBackGroundColor"), r.FFooterBackGroundColor);
    ini.writeBool(s, QStringLiteral("ShowBottomLineInFooter"), r.FShowBottomLineInFooter);
    writeColor(ini, s, QStringLiteral("BottomLineInFooterColor"), r.FBottomLineInFooterColor);
    for (int k = 0; k < 6; ++k)
        ini.writeString(s, QStringLiteral("FooterPosition%1Text").arg(k + 1), r.FFooterPositionText[k]);
    ini.writeBool(s, QStringLiteral("ShowTableGrid"), r.FShowTableGrid);
    ini.writeBool(s, QStringLiteral("ShowHorizontalGridLines"), r.FShowHorizontalGridLines);
    ini.writeBool(s, QStringLiteral("ShowVerticalGridLines"), r.FShowVerticalGridLines);
    for (const ColorKey &c : kTableColors)
        writeColor(ini, s, key(c.key), r.*c.field);
    for (const BoolKey &b : kAddressPlaces)
        ini.writeBool(s, key(b.key), r.*b.field);
    for (const LinesKey &l : kLines) {
        const QStringList &lines = r.*l.field;
        // Lines are written from Line0 upward, matching the count written just before them.
        ini.writeInteger(s, QStringLiteral("%1Count").arg(QLatin1String(l.name)), lines.size());
        for (qsizetype j = 0; j < lines.size(); ++j)
            ini.writeString(s, QStringLiteral("%1Line%2").arg(QLatin1String(l.name)).arg(j), lines[j]);
    }
    for (const PagesGroup &g : kPageGroups) {
        const TReportPages &pages = r.*g.field;
        ini.writeInteger(sectionOf(i, g.group), key(g.countKey), qint64(pages.size()));
        // Pages are renumbered from 0 in the container's iteration order, whatever numbers they
        // had in the file.
        int j = 0;
        for (const auto &[id, item] : pages) {
            const QString is = sectionOf(i, g.item) + QString::number(j++);
            ini.writeBool(is, QStringLiteral("ViewItemSelected"), item.ViewItemSelected);
            ini.writeInteger(is, QStringLiteral("ViewItemNumber"), item.ViewItemNumber);
            ini.writeInteger(is, QStringLiteral("ViewItemLimit"), item.ViewItemLimit);
        }
    }
    // Variables are renumbered from 0 in the same way as pages.
    ini.writeInteger(sectionOf(i, "TemplateVariables"), QStringLiteral("TemplateVariablesCount"),
                     r.FTemplateVariables.size());
    int j = 0;
    for (const TTemplateVariableItem &v : r.FTemplateVariables) {
        const QString is = sectionOf(i, "TemplateVariable") + QString::number(j++);
        ini.writeString(is, QStringLiteral("ItemVariable"), v.ItemVariable);
        ini.writeString(is, QStringLiteral("ItemValue"), v.ItemValue);
        ini.writeString(is, QStringLiteral("ItemDescription"), v.ItemDescription);
    }
}

// Matches by pointer identity and returns -1 when the profile is not in the list.
int TReportProfilesObject::indexOf(const TReportProfile *profile) const
{
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == profile)
            return int(i);
    return -1;
}

// Linear search; the first profile with the ID wins, and nullptr means none.
TReportProfile *TReportProfilesObject::findByID(int templateId) const
{
    for (const auto &p : m_profiles)
        if (p->FTemplateID == templateId)
            return p.get();
    return nullptr;
}

// except is skipped, so a profile can be checked against all the others; names match without
// regard to case.
const TReportProfile *TReportProfilesObject::findByName(const QString &name, const TReportProfile *except) const
{
    for (const auto &p : m_profiles)
        if (p.get() != except && p->FTemplateName.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// Returns a copy, so later changes to the list do not reach it; nullopt when the ID is unknown.
std::optional<TReportProfile> TReportProfilesObject::snapshot(int templateId) const
{
    if (const TReportProfile *p = findByID(templateId))
        return *p;
    return std::nullopt;
}

// Null input, or a name already held in any case, returns nullptr and the passed profile is
// destroyed with its unique_ptr. Otherwise the list keeps ownership and the returned pointer stays
// valid until remove or clear.
TReportProfile *TReportProfilesObject::add(std::unique_ptr<TReportProfile> profile)
{
    if (!profile || findByName(profile->FTemplateName))
        return nullptr;
    const auto at = std::upper_bound(m_profiles.begin(), m_profiles.end(), profile, nameLess);
    return m_profiles.insert(at, std::move(profile))->get();
}

// Destroys the profile, so any pointer to it is invalid afterwards; returns false when it is not
// in the list.
bool TReportProfilesObject::remove(const TReportProfile *profile)
{
    const int i = indexOf(profile);
    if (i < 0)
        return false;
    m_profiles.erase(m_profiles.begin() + i);
    return true;
}

// Restores name order after a name has been changed in place; the stable sort keeps the current
// order among equal names.
void TReportProfilesObject::resort()
{
    std::stable_sort(m_profiles.begin(), m_profiles.end(), nameLess);
}

// Destroys every profile, invalidating all pointers handed out by add and the finders.
void TReportProfilesObject::clear()
{
    while (!m_profiles.empty())
        m_profiles.pop_back();
}

// Counts upward from id past -1 and every ID in use: with IDs 3 and 4 taken, uniqueTemplateID(3)
// returns 5, and uniqueTemplateID(-1) returns 0 when 0 is free.
int TReportProfilesObject::uniqueTemplateID(int id) const
{
    while (id == -1 || findByID(id))
        ++id;
    return id;
}

} // namespace ovl
