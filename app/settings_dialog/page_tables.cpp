/*
 * Describes every page of the settings dialog as data: buildPages fills one PageSpec per page with
 * Field records, each made by the small builders below, which bind getter and setter lambdas to a
 * member pointer of T and set the field's kind, caption, hint, group, range and default rule.
 * Builders nest, so in(group, colon(spin(...))) returns one finished copy with each wrapper
 * changing a single property. Several fields and page hooks refer to other fields by their
 * position in p.fields (enabledBy, onUserClick, afterLoad, alsoDefaults), so the push order on
 * those pages is part of their behaviour. settingsPages, infoPages and settingsNodes each build
 * their table once, on first call, and hand out the same static vector afterwards; the nodes link
 * tree names to page object names from the other two tables.
 */
#include "app/settings_dialog/page_tables.h"

#include "app/settings_dialog/pictures.h"
#include "settings/global_routines.h"
#include "settings/gui/global_routines_gui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <QLocale>

namespace ovl::settings_dialog {

namespace {

using Tx = TextId;

// Field builders over the settings object's members.
Field check(bool T::*m, Tx caption, Tx hint = kNoText, Def def = Def::Current, bool defValue = false)
{
    // Starts from a default Field, so every property this builder does not set keeps the Field
    // type's own default; the other builders rely on the same rule.
    Field f;
    f.kind = Kind::Check;
    f.caption = caption;
    f.hint = hint;
    // The lambdas capture the member pointer by value, so the Field stays usable after this call
    // returns. setInt treats any nonzero value as checked, so 2 or -1 from a control still stores
    // true.
    f.getInt = [m](const T &s) { return s.*m ? 1 : 0; };
    f.setInt = [m](T &s, int v) { s.*m = v != 0; };
    f.def = def;
    // The default is kept as the int 0 or 1 because defValue is the same int slot that spin, combo
    // and radio fields use through with().
    f.defValue = defValue ? 1 : 0;
    return f;
}
// A check box whose default rule is Def::Value with the value 1, i.e. check() called with
// Def::Value and true.
Field tick(bool T::*m, Tx caption, Tx hint = kNoText)
{
    return check(m, caption, hint, Def::Value, true);
}

// The range defaults lo = 0, hi = -1 are chosen so that a call without limits gives hi < lo and
// thus an unranged spin edit. spin(m, c, h, 1, 500) gives ranged 1..500; spin(m, c) gives ranged
// false.
Field spin(int T::*m, Tx caption, Tx hint = kNoText, int lo = 0, int hi = -1)
{
    Field f;
    f.kind = Kind::Spin;
    f.caption = caption;
    f.hint = hint;
    f.getInt = [m](const T &s) { return s.*m; };
    f.setInt = [m](T &s, int v) { s.*m = v; };
    // The range counts as set only when hi is not below lo; spin(..., 0, 0) would still be ranged,
    // with 0 as its only value.
    f.ranged = hi >= lo;
    f.lo = lo;
    f.hi = hi;
    return f;
}

// The kind parameter lets the same text binding serve plain edits and Kind::Password edits, as the
// proxy and e-mail passwords use it.
Field edit(QString T::*m, Tx caption, Tx hint = kNoText, Kind kind = Kind::Edit)
{
    Field f;
    f.kind = kind;
    f.caption = caption;
    f.hint = hint;
    f.getText = [m](const T &s) { return s.*m; };
    f.setText = [m](T &s, const QString &v) { s.*m = v; };
    return f;
}
// An edit whose check is checkServiceURL. A check takes the typed text and returns an empty string
// for text it accepts and a message otherwise, as the row-count check on the XML page shows.
Field address(QString T::*m, Tx caption)
{
    Field f = edit(m, caption);
    f.check = checkServiceURL;
    return f;
}

// Items are text ids, translated when shown; the stored int is passed through unchanged by getInt
// and setInt.
Field combo(int T::*m, Tx caption, std::vector<Tx> items, Tx hint = kNoText)
{
    Field f;
    f.kind = Kind::Combo;
    f.caption = caption;
    f.hint = hint;
    f.items = std::move(items);
    f.getInt = [m](const T &s) { return s.*m; };
    f.setInt = [m](T &s, int v) { s.*m = v; };
    return f;
}

// E may be an enum type: getInt and setInt convert through static_cast to int and back, so the
// member's numeric value is what the control sees. Most callers leave values empty; the language
// choice passes one language id per item.
template <typename E>
Field radio(E T::*m, std::vector<Tx> items, std::vector<int> values = {})
{
    Field f;
    f.kind = Kind::Radio;
    f.items = std::move(items);
    f.values = std::move(values);
    // The cast is by numeric value, so an enum whose values are not the item positions needs a
    // values list like the language choice has.
    f.getInt = [m](const T &s) { return static_cast<int>(s.*m); };
    f.setInt = [m](T &s, int v) { s.*m = static_cast<E>(v); };
    return f;
}

// A read-only field: it gets only getText, no setter, and its default rule is Def::Unchanged. The
// value lambda runs on each call, so what it shows follows the current data rather than the moment
// the page table was built.
Field info(Tx caption, std::function<QString(const T &)> value)
{
    Field f;
    f.kind = Kind::Info;
    f.caption = caption;
    f.getText = std::move(value);
    f.def = Def::Unchanged;
    return f;
}

// A setting the export cannot carry out: disabled, with the reason as its tooltip.
Field unsupported(Field f, Tx why)
{
    // The reason replaces the hint entirely, so a hint given to the wrapped builder is lost.
    f.unsupported = true;
    f.hint = why;
    return f;
}

// Sets the group and returns the copy; a later in() or a direct assignment to group overrides it,
// as the geo-IP key and the report pages do.
Field in(Tx group, Field f)
{
    f.group = group;
    return f;
}

// A label of an edit, spin edit or list that ends in ":".
Field colon(Field f)
{
    // Appends to the caption only through captionSuffix, so the caption id itself stays shared
    // with captions that carry no colon.
    f.captionSuffix = QStringLiteral(":");
    return f;
}
// A control without an edit handler: changing it leaves Apply as it is.
Field quiet(Field f)
{
    // Applied after a field is built; the table-export pages wrap every field of the page with it
    // in a loop after filling p.fields.
    f.enablesApply = false;
    return f;
}
// Whole millimetres over a length held as a floating-point number.
Field mm(double T::*m, Tx caption)
{
    Field f;
    f.kind = Kind::Spin;
    f.caption = caption;
    f.captionSuffix = QStringLiteral(":");
    // std::lround rounds halves away from zero, so 12.5 shows as 13 and 12.4 as 12; saving stores
    // the whole number back into the double, so the fraction is lost once saved.
    f.getInt = [m](const T &s) { return static_cast<int>(std::lround(s.*m)); };
    f.setInt = [m](T &s, int v) { s.*m = v; };
    f.ranged = true;
    f.lo = 10;
    f.hi = 100;
    f.unit = QStringLiteral("mm");
    return f;
}
// Shares check()'s 0/1 bindings and default rule and only changes the kind to Kind::Option; the
// CSV quoting page builds its three choices this way.
Field option(bool T::*m, Tx caption)
{
    Field f = check(m, caption);
    f.kind = Kind::Option;
    return f;
}
// Calls combo() with an empty text-id list and puts the fixed, untranslated item texts into
// literalItems instead.
Field fixedCombo(int T::*m, Tx caption, QStringList items)
{
    Field f = combo(m, caption, {});
    f.literalItems = std::move(items);
    return f;
}
// Places the field in a cell of the page's grid; the image and HTML 4/5 pages use it with their
// gridHeads and gridRows.
Field at(int row, int col, Field f)
{
    f.row = row;
    f.col = col;
    return f;
}
// A whole number typed into a plain edit.
Field numberEdit(int T::*m, int whenEmpty)
{
    // The value is typed as text but stored as an int, so reading formats it with QString::number
    // and writing parses it.
    Field f;
    f.kind = Kind::Edit;
    f.getText = [m](const T &s) { return QString::number(s.*m); };
    // Leading and trailing blanks are cut before parsing, so " 42 " stores 42. Empty text, "4x" or
    // a number beyond int all fail toInt and store whenEmpty instead.
    f.setText = [m, whenEmpty](T &s, const QString &v) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        s.*m = ok ? n : whenEmpty;
    };
    return f;
}

// What a delimiter may be: letters, digits, umlauts and the printable signs, but no
// blank, tab or backslash.
const QString kDelimiterChars = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df"
    "!#$%&'()*+,-./:;<=>?@[]_{|}~\u00a7\u00b4\u20ac\"`");

// Item lists for fixedCombo pages; these texts are shown as they are, in both languages.
const QStringList kSixPictureFormats = {QStringLiteral("BMP"), QStringLiteral("EMF"), QStringLiteral("GIF"),
                                        QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("WMF")};
const QStringList kFourPictureFormats = {QStringLiteral("BMP"), QStringLiteral("EMF"), QStringLiteral("JPG"),
                                         QStringLiteral("PNG")};

// Shared by the four position combos on the header and footer print page; all four list the same
// seven choices in this order.
const std::vector<Tx> kPositions = {Tx::txtNone_3,    Tx::txtTopLeft,     Tx::txtTopRight,    Tx::txtTopCenter,
                                    Tx::txtBottomLeft, Tx::txtBottomRight, Tx::txtBottomCenter};

// The item list of the PDF table-export size combo; the combo shows them in this order.
const std::vector<Tx> kPageSizes = {
Tx::txtA0841mmX1189mm,
Tx::txtA1594mmX841mm,
Tx::txtA2420mmX594mm,
Tx::txtA3297mmX420mm,
Tx::txtA4210mmX297mm,
Tx::txtA5148mmX210mm,
Tx::txtA6105mmX148mm,
Tx::txtA774mmX105mm,
Tx::txtA852mmX74mm,
Tx::txtB01000mmX1414mm,
Tx::txtB1707mmX1000mm,
Tx::txtB2500mmX707mm,
Tx::txtB3353mmX500mm,
Tx::txtB4250mmX353mm,
Tx::txtB5176mmX250mm,
Tx::txtB6125mmX176mm,
Tx::txtB788mmX125mm,
Tx::txtB862mmX88mm,
Tx::txtB944mmX62mm,
Tx::txtB1031mmX44mm,
Tx::txtC2648mmX458mm,
Tx::txtC3458mmX324mm,
Tx::txtC4324mmX229mm,
Tx::txtC5229mmX162mm,
Tx::txtC6162mmX114mm,
Tx::txtD01090mmX771mm,
Tx::txtSRA01280mmX900mm,
Tx::txtSRA1900mmX640mm,
Tx::txtSRA2640mmX450mm,
Tx::txtSRA3450mmX320mm,
Tx::txtSRA4320mmX225mm,
Tx::txtRA01220mmX860mm,
Tx::txtRA1860mmX610mm,
Tx::txtRA2610mmX430mm,
Tx::txtLetterANSIA2159mmX2794mm,
Tx::txtLegal2159mmX3556mm,
Tx::txtLedgerANSIB2794mmX4318mm,
Tx::txtTabloidANSIB4318mmX2794mm,
Tx::txtExecutive1841mmX2667mm,
Tx::txtANSIC559mmX432mm,
Tx::txtANSID864mmX559mm,
Tx::txtANSIE1118mmX864mm,
Tx::txtFoolscap336mmX419mm,
Tx::txtSmallPost368mmX469mm,
Tx::txtSheetAnd13Cap336mmX588mm,
Tx::txtSheetAnd12Cap336mmX628mm,
Tx::txtDemy394mmX507mm,
Tx::txtLargePost419mmX533mm,
Tx::txtSmallMedium444mmX558mm,
Tx::txtMedium457mmX584mm,
Tx::txtSmallRoyal482mmX609mm,
Tx::txtRoyal507mmX634mm,
Tx::txtImperial559mmX761mm,
Tx::txtMetricCrownQuarto189mmX246mm,
Tx::txtMetricCrownOctavo123mmX186mm,
Tx::txtMetricLargeCrownQuarto201mmX258mm,
Tx::txtMetricLargeCrownOctavo129mmX198mm,
Tx::txtMetricDemyQuarto219mmX276mm,
Tx::txtMetricDemyOctavo138mmX216mm,
Tx::txtMetricRoyalQuarto237mmX312mm,
Tx::txtMetricRoyalOctavo129mmX198mm
};
// Sets the default rule and its value together; the value is the int kept in defValue, e.g.
// uiStartUp for the update cycle or 1 for the social-network boxes.
Field with(Def def, int value, Field f)
{
    f.def = def;
    f.defValue = value;
    return f;
}

// Turns a TDateTime number into locale text for the update page.
QString dateTimeText(TDateTime t)
{
    // Zero stands for "never", so it shows a dash instead of the base day.
    if (t == 0)
        return QStringLiteral("-");
    // Days since 1899-12-30, the time of day as the fraction.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // The whole part counts days and the fraction the time of day, with 86400000 ms per day;
    // adding 0.5 before the cast rounds to the nearest millisecond for positive values. t = 2.5
    // gives two days and twelve hours after the base.
    const QDateTime dt = base.addMSecs(static_cast<qint64>(t * 86400000.0 + 0.5));
    // Follows the application language at the moment the text is made, German or English, so the
    // format matches the dialog's language.
    const QLocale locale = CurrentLanguage() == lIdGerman ? QLocale(QLocale::German) : QLocale(QLocale::English);
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    // A value on exactly midnight shows only the date; otherwise the time is added in the locale's
    // long format.
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::LongFormat);
    return text;
}

// The page order here is the order of the returned vector; the tree order comes separately from
// settingsNodes, which matches pages by name.
std::vector<PageSpec> buildPages()
{
    std::vector<PageSpec> pages;

    // ---- Application and connection ------------------------------------------------
    {
        // Aggregate-initialized as name, description, an empty field list and a flag; fields are
        // then pushed or assigned as a whole.
        PageSpec p{"pLanguage", Tx::txtHereYouCanSelectTheCurrentApplicationLan, {}, true};
        // The radio stores lIdGerman or lIdEnglish through its values list rather than the item
        // position.
        Field language = radio(&T::FCurrentLanguageID, {Tx::txtGerman, Tx::txtEnglish}, {lIdGerman, lIdEnglish});
        // One picture maker per item, in item order; the lambdas run when called, not while this
        // table is built.
        language.itemPictures = {[] { return LanguageFlag(lIdGerman, 32); }, [] { return LanguageFlag(lIdEnglish, 32); }};
        p.fields.push_back(language);
        pages.push_back(p);
    }
    {
        PageSpec p{"pUpdates", Tx::txtHereYouCanSelectInWichIntervallTheApplic, {}, true};
        // The update-cycle radio gets Def::Value with uiStartUp as its default.
        p.fields.push_back(with(Def::Value, uiStartUp,
                                in(Tx::txtUpdateCycle,
                                   radio(&T::FUpdateIntervall,
                                         {Tx::txtNoProductUpdateCheck, Tx::txtCheckForProductUpdatesOnStartup,
                                          Tx::txtDailyProductUpdatesCheck, Tx::txtWeeklyProductUpdatesCheck,
                                          Tx::txtMonthlyProductUpdatesCheck}))));
        // Read-only date rows; each runs dateTimeText on the stored value when it is read, so 0
        // shows as "-".
        p.fields.push_back(in(Tx::txtLastUpdateCheck, info(Tx::txtDateTime, [](const T &s) {
                                  return dateTimeText(s.FLastUpdateCheck);
                              })));
        p.fields.push_back(in(Tx::txtLastSuccessfullUpdate, info(Tx::txtDateTime, [](const T &s) {
                                  return dateTimeText(s.FLastUpdate);
                              })));
        // Shares its group with the row above, so the last update's date and the version appear
        // under one heading.
        p.fields.push_back(in(Tx::txtLastSuccessfullUpdate, info(Tx::txtVersion, [](const T &s) {
                                  // The running program's own file unless another is named.
                                  return GetFileVersionText(s.RunningProgramFile.isEmpty()
                                                                ? QCoreApplication::applicationFilePath()
                                                                : s.RunningProgramFile);
                              })));
        // Each service address gets the service-URL check from address(), so OK or Apply can
        // refuse a malformed address.
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::UpdateServiceURL, Tx::txtUpdateServiceAddress)));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::UpdateDownloadURL, Tx::txtUpdateDownloadAddress)));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::MakerWebURL, Tx::txtMakerSWebSite)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pThreading", Tx::txtHereYouCanChangeTheNumberOfThreadsAndAll, {}, true};
        const Tx g = Tx::txtGeneralSettings_3;
        // Ranged 1..500 threads; the creation delay below is ranged 1..2500.
        p.fields.push_back(in(g, spin(&T::FNumberOfThreads, Tx::txtNumberOfThreads,
                                      Tx::txtHereYouCanSetTheNumberOfParallelUsedThre, 1, 500)));
        p.fields.push_back(in(g, spin(&T::FThreadCreationDelay, Tx::txtThreadCreationDelayInMilliseconds,
                                      Tx::txtHereYouSetTheDelayBetweenTheThreadCreati, 1, 2500)));
        // The priority combo has seven items in this order; the stored int is what getInt returns,
        // unchanged.
        p.fields.push_back(in(g, combo(&T::FThreadPriority, Tx::txtThreadPriorityJustForExperiencedUsers,
                                       {Tx::txtIdle, Tx::txtLowest, Tx::txtLower, Tx::txtNormal, Tx::txtHigher,
                                        Tx::txtHighest, Tx::txtTimeCritical})));
        pages.push_back(p);
    }
    {
        PageSpec p{"pHTTPConnection", Tx::txtHereYouCanSetAllSettingsForTheHTTPConnec, {}, true};
        const Tx g = Tx::txtHTTPConnectionSettings;
        // No limits given, so the two timeout spins are unranged.
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionReadTimeOut, Tx::txtReadTimeout,
                                      Tx::txtHereYouCanSetTheReadTimeoutForTheHTTPCon)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionTimeOut, Tx::txtConnectionTimeout,
                                      Tx::txtHereYouCanSetTheConnectionTimeoutForTheH)));
        p.fields.push_back(in(g, spin(&T::FHTTPAuthentificationRetries, Tx::txtHTTPAuthentificationRetries,
                                      Tx::txtHereYouCanSetTheMaximumRetriesForHTTPAut, 0, 25)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetryMaxSleepTimeIncrementor, Tx::txtDelayTimeIncrementor,
                                      Tx::txtHereYouCanSetTheDelayTimeIncrementorForT, 0, 5000)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetryMaxSleepTime, Tx::txtMaximumDelayTimeBetweenTheHTTPRequests,
                                      Tx::txtHereYouCanSetTheMaximumDelayTimeForTheHT, 0, 25000)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetries, Tx::txtMaximumConnectionRetries,
                                      Tx::txtHereYouCanSetTheMaximumConnectionRetries, 0, 250)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRedirections, Tx::txtMaximumOfRedirections,
                                      Tx::txtHereYouCanSetTheMaximumRedirectionsForTh, 0, 25)));
        const Tx o = Tx::txtOutsideServices;
        p.fields.push_back(in(o, edit(&T::DnsServers, Tx::txtDNSServers)));
        p.fields.push_back(in(o, edit(&T::DenicWhoisServer, Tx::txtWHOISServerForDeAddresses)));
        p.fields.push_back(in(o, edit(&T::InternicWhoisServer, Tx::txtWHOISServerForOtherAddresses)));
        // Ranged 1..65535, the span of valid port numbers.
        p.fields.push_back(in(o, spin(&T::WhoisPort, Tx::txtWHOISPort, kNoText, 1, 65535)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pProxySettings", Tx::txtHereYouCanSetTheProxyServerDataIfNeededA, {}, true};
        // Must stay the first field: the four proxy fields below name index 0 as their enabledBy.
        p.fields.push_back(check(&T::FUseProxySettings, Tx::txtUseProxySettings));
        const Tx g = Tx::txtProxySettings;
        // The loop copies each Field out of the initializer list, so setting enabledBy changes
        // only the copy that is then pushed.
        for (Field f : {edit(&T::FProxyServer, Tx::txtProxyServer, Tx::txtHereYouCanEnterTheProxyServerIPOrHostNam),
                        edit(&T::FProxyUserName, Tx::txtProxyServerUsername, Tx::txtHereYouCanEnterTheProxyServerUserName),
                        edit(&T::FProxyUserPassword, Tx::txtProxyServerUserPassword,
                             Tx::txtHereYouCanEnterTheProxyServerUserPasswor, Kind::Password),
                        spin(&T::FProxyServerPort, Tx::txtProxyServerPort, Tx::txtHereYouCanSetTheProxyServerPortWichTheAp,
                             1, 99999)}) {
            // Index 0 is the "use proxy settings" box pushed above.
            f.enabledBy = 0;
            p.fields.push_back(in(g, f));
        }
        pages.push_back(p);
    }

    // ---- Crawl scope and user agents -----------------------------------------------
    {
        PageSpec p{"pProjectAnalyseNode", Tx::txtHereYouCanSelectWichItemsToAnalyseAndSet, {}, true};
        // Kept as a hidden field with Def::Unchanged, so its value goes through load and save
        // though it is not shown.
        Field hidden = with(Def::Unchanged, 0, check(&T::FAnalyseExternalURLs, Tx::txtAnalyseExternalURLS,
                                                     Tx::txtAnalyseExternalURLS));
        hidden.hidden = true;
        const Tx g1 = Tx::txtGeneralSettings_2, g2 = Tx::txtTagSAndContent, g3 = Tx::txtFilesAndImages,
                 g4 = Tx::txtRobotsTxt_2;
        // Assigning the list replaces the whole vector, so the hidden field is index 0 and the
        // visible ones follow in this order.
        p.fields = {
            in(g1, hidden),
            in(g1, check(&T::FAnalyseOnlyFirstURL, Tx::txtJustAnalyseTheGivenURL, Tx::txtIfYouActivateThisFunctionOnlyTheEnteredU)),
            in(g1, check(&T::FStripOffURLParams, Tx::txtStripOffURLParameterPart, Tx::txtIfYouActivateThisFunctionTheParameterPar)),
            in(g1, with(Def::Value, 0, spin(&T::FMaxURLsToAnalyse, Tx::txtMaximumURLsToAnalyse,
                                            Tx::txtHereYouSetTheMaximumURLsToAnalyse0MeansT, 1, 9999999))),
            in(g1, with(Def::Unchanged, 0, spin(&T::FMaxURLLevel, Tx::txtMaximumURLLevel, kNoText, 1, 100))),
            in(g2, tick(&T::FDetectH1toH6Tags, Tx::txtDetectHH6TagsInTheURLs, Tx::txtIfYouActivateThisFunctionTheHH6TagsWillB)),
            in(g2, tick(&T::FHTMLTagAnalysis, Tx::txtHTMLTagAnalysis, Tx::txtHTMLTagAnalysis)),
            in(g2, tick(&T::FCSSTagAnalysis, Tx::txtCSSTagAnalysis, Tx::txtCSSTagAnalysis)),
            in(g2, tick(&T::FExtractURLContentForAnalysis, Tx::txtExtractURLContentForFurtherAnalysis,
                        Tx::txtExtractURLContentForFurtherAnalysis)),
            in(g3, check(&T::FDetectImagesAndFiles, Tx::txtDetectImagesAndFiles, Tx::txtIfYouActivateThisFunctionImagesAndFilesW)),
            in(g3, tick(&T::FDetectImagesAndFilesInCSS, Tx::txtDetectImagesAndFilesInCssFiles,
                        Tx::txtIfYouActivateThisFunctionImagesAndFilesI)),
            in(g3, tick(&T::FDetectImagesAndFilesInXML, Tx::txtDetectImagesAndFilesInXmlFiles,
                        Tx::txtIfYouActivateThisFunctionImagesAndFilesI_2)),
            in(g4, check(&T::FUseDisallows, Tx::txtUseDisallowStatementsFromRobotsTxt)),
            in(g4, check(&T::FUseAllows, Tx::txtUseAllowStatementsFromRobotsTxt)),
        };
        pages.push_back(p);
    }
    {
        // Two fields only: the current agent at index 0 and the agent list at index 1.
        PageSpec p{"pUserAgent", Tx::txtTheUseragentIsUsedInEveryHttpAccessToThe, {}, true};
        Field current;
        current.kind = Kind::Edit;
        // An empty stored agent shows the first entry of kDefaultUserAgents, so the edit never
        // opens blank; saving then stores that shown text.
        current.getText = [](const T &s) {
            return s.FCurrentUserAgent.isEmpty() ? QString::fromLatin1(kDefaultUserAgents[0]) : s.FCurrentUserAgent;
        };
        current.setText = [](T &s, const QString &v) { s.FCurrentUserAgent = v; };
        current.def = Def::Unchanged;
        current.enablesApply = false;
        // Both fields share checkUserAgent, so an agent it rejects blocks OK and Apply whether it
        // is typed into the edit or into the list.
        current.check = checkUserAgent;
        Field list;
        list.kind = Kind::List;
        list.caption = Tx::txtUseragentList;
        list.getList = [](const T &s) { return s.FUserAgentList; };
        list.setList = [](T &s, const QStringList &v) { s.FUserAgentList = v; };
        // Def::Value here means the list is put back to defList, built just below from every entry
        // of kDefaultUserAgents read as Latin-1.
        list.def = Def::Value;
        for (const char *ua : kDefaultUserAgents)
            list.defList << QString::fromLatin1(ua);
        list.enablesApply = false;
        list.check = checkUserAgent;
        // Field order matters to anything on this page that counts fields by position.
        p.fields = {current, list};
        pages.push_back(p);
    }

    // ---- Geo-IP, tag lengths, social media, storage --------------------------------
    {
        PageSpec p{"pGEOIpInformationSettings", Tx::txtTheGEOIPInformationProvidesDateWhereTheH, {}, true};
        // in() sets the group, but the next line clears it again, so the key ends up without a
        // group and with the literal caption "API Key".
        Field key = in(Tx::txtOutsideServices, edit(&T::FGeoIpInfoApiKey, kNoText, kNoText, Kind::Password));
        key.group = kNoText;
        key.literalCaption = QStringLiteral("API Key");
        p.fields.push_back(key);
        // The value lambda returns an empty string, so the row shows only its caption text.
        p.fields.push_back(info(Tx::txtObtainTotallyFreeAPIKeyFromIPInfoDBWebsi, [](const T &) { return QString(); }));
        // A button field: getText gives the registration address, and per the dialog's header a
        // page's button opens an address through the dialog's openURL hook.
        Field account;
        account.kind = Kind::Button;
        account.caption = Tx::txtCreateIPInfoDBAccount;
        account.getText = [](const T &s) { return s.GeoIpRegistrationURL; };
        account.def = Def::Unchanged;
        p.fields.push_back(account);
        // Runs before depth and the addresses are pushed, so the literal group title goes only to
        // the key, the info row and the button.
        for (Field &f : p.fields)
            f.groupTitle = QStringLiteral(" IPInfo DB Account Daten ");
        Field depth = radio(&T::FGeoIpInfoAnalysationDepth, {Tx::txtCountryAnalysisDepth, Tx::txtCityAnalysisDepth});
        // Any depth beyond the city asks for the city: it is shown (and saved) so.
        depth.getInt = [](const T &s) { return std::min(s.FGeoIpInfoAnalysationDepth, 1); };
        p.fields.push_back(in(Tx::txtIPGEOInformationAnalysisDepth, depth));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::GeoIpServiceURL, Tx::txtGeoIPServiceAddress)));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::GeoIpRegistrationURL, Tx::txtGeoIPRegistrationPage)));
        // Pages may carry a picture; the geo-IP page has its own logo, while the export and print
        // pages share theirs.
        p.picture = pictures::geoIpLogo;
        pages.push_back(p);
    }
    {
        PageSpec p{"pHeaderAnalysis", Tx::txtTheHeaderAnalysisChecksNotOnlyTheExisten, {}, true};
        // Every length field is an unranged spin with enablesApply cleared; def defaults to
        // Def::Current, and only the four image attribute lengths pass Def::Unchanged.
        auto len = [](int T::*m, Tx caption, Tx group, Def def = Def::Current) {
            Field f = in(group, spin(m, caption));
            f.enablesApply = false; // the length edits have no change handler
            f.def = def;
            return f;
        };
        const Tx ti = Tx::txtTitleTag_3, de = Tx::txtDescriptionTag_2, kw = Tx::txtKeywordsTag_2,
                 h = Tx::txtHeaderTags, img = Tx::txtIMGTagALTAndTITLEAttribute;
        // Only some of these get colon(), so the caption suffix varies per field; the caption ids
        // stay the same.
        p.fields = {
            len(&T::TitleTagMinLength, Tx::txtMinimumLength, ti), len(&T::TitleTagMaxLength, Tx::txtMaximumLength, ti),
            len(&T::DescriptionTagMinLength, Tx::txtMinimumLength_2, de),
            colon(len(&T::DescriptionTagMaxLength, Tx::txtMaximumLength_2, de)),
            len(&T::KeywordTagMinLength, Tx::txtMinimumLength_3, kw), len(&T::KeywordTagMaxLength, Tx::txtMaximumLength_3, kw),
            len(&T::KeywordsMinCount, Tx::txtMinimumCount, kw), len(&T::KeywordsMaxCount, Tx::txtMaximumCount, kw),
            len(&T::HeaderTagMinLength, Tx::txtMinimumHTagLength, h), len(&T::HeaderTagMaxLength, Tx::txtMaximumHTagLength, h),
            len(&T::H1TagMinLength, Tx::txtMinimumH1TagLength, h), len(&T::H1TagMaxLength, Tx::txtMaximumH1TagLength, h),
            len(&T::H2TagMinLength, Tx::txtMinimumH2TagLength, h), len(&T::H2TagMaxLength, Tx::txtMaximumH2TagLength, h),
            len(&T::H3TagMinLength, Tx::txtMinimumH3TagLength, h), len(&T::H3TagMaxLength, Tx::txtMaximumH3TagLength, h),
            len(&T::H4TagMinLength, Tx::txtMinimumH4TagLength, h), len(&T::H4TagMaxLength, Tx::txtMaximumH4TagLength, h),
            len(&T::H5TagMinLength, Tx::txtMinimumH5TagLength, h), len(&T::H5TagMaxLength, Tx::txtMaximumH5TagLength, h),
            len(&T::H6TagMinLength, Tx::txtMinimumH6TagLength, h), len(&T::H6TagMaxLength, Tx::txtMaximumH6TagLength, h),
            colon(len(&T::ImageAltTagMinLength, Tx::txtALTAttributeMinimumLength, img, Def::Unchanged)),
            colon(len(&T::ImageAltTagMaxLength, Tx::txtALTAttributeMaximumLength, img, Def::Unchanged)),
            colon(len(&T::ImageTitleTagMinLength, Tx::txtTITLEAttributeMinimumLength, img, Def::Unchanged)),
            colon(len(&T::ImageTitleTagMaxLength, Tx::txtTITLEAttributeMaximumLength, img, Def::Unchanged)),
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pSocialMediaAnalysis", Tx::txtSettingsForTheAnalysisOfThePresenceInThe, {}, true};
        const Tx g = Tx::txtSocialNetworkSelection;
        // Hidden but still carried with a default of 1 applied with Def::ValueNow, like the three
        // visible network boxes.
        Field fb = in(g, with(Def::ValueNow, 1, check(&T::FBAnalysis, Tx::txtFacebook)));
        fb.hidden = true;
        p.fields = {
            fb,
            in(g, with(Def::ValueNow, 1, check(&T::PInterestAnalysis, Tx::txtPinterest, Tx::txtIncludesPins))),
            in(g, with(Def::ValueNow, 1, check(&T::LinkedInAnalysis, Tx::txtLinkedIn, Tx::txtIncludesShares))),
            in(g, with(Def::ValueNow, 1, check(&T::GPlusAnalysis, Tx::txtGooglePlus, Tx::txtIncludesShares_2))),
            in(Tx::txtOutsideServices, address(&T::PinterestCountURL, Tx::txtPinterestShareCountService)),
            in(Tx::txtOutsideServices, address(&T::LinkedInCountURL, Tx::txtLinkedInShareCountService)),
            in(Tx::txtOutsideServices, address(&T::GooglePlusCountURL, Tx::txtGooglePlusShareCountService)),
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pAnalysisDepth", Tx::txtSelectTheAnalysisDataWichHasToBeStoredIn, {}, true};
        // Each box has what the detail table holds written under it.
        auto store = [](bool T::*m, Tx caption, Tx note) {
            Field f = with(Def::ValueNow, 1, check(m, caption));
            f.note = note;
            return f;
        };
        p.fields = {
            store(&T::SaveExtImageInfoInDB, Tx::txtSaveExtendedImgTagInformationIntoTheData,
                  Tx::txtTheExtendedImgTagInformationIncludesAltT),
            store(&T::SaveExtATagInfoInDB, Tx::txtSaveExtendedATagInformationIntoTheDataba,
                  Tx::txtTheExtendedATagInformationIncludesTitleL),
            store(&T::SaveExtLinkTagInfoInDB, Tx::txtSaveExtendedLinkTagInformationIntoTheDat,
                  Tx::txtTheExtendedLinkTagInformationIncludesThe),
            store(&T::SaveExtMETATagInfoInDB, Tx::txtSaveExtendedMetaTagInformationIntoTheDat,
                  Tx::txtTheExtendedMetaTagInformationIncludesNam),
            store(&T::SaveExtHTagInfoInDB, Tx::txtSaveExtendedHTagInformationIntoTheDataba,
                  Tx::txtTheExtendedHTagInformationIncludesTypeCo),
            store(&T::SaveExtMajorTagsInfoInDB, Tx::txtSaveExtendedMajorTagsInformationIntoTheD,
                  Tx::txtTheExtendedMajorTagsInformationIncludesT),
        };
        pages.push_back(p);
    }

    // ---- Notifications, log, statistics, e-mail -------------------------------------
    {
        PageSpec p{"pNotificationSettings", Tx::txtYouCanUseNofificationsToKeepYouInTouchWi, {}, true};
        // Index 0; the nine type boxes then take 1..9 and the four method boxes 10..13, the ranges
        // onUserClick tests.
        p.fields.push_back(check(&T::FUseNotifications, Tx::txtUseNotifications));
        const std::pair<bool T::*, Tx> types[] = {
            {&T::FntUpDateAvailable, Tx::txtUpdateAvailable}, {&T::FntOnAnalysisFinished, Tx::txtAnalysisFinished},
            {&T::FntOnAnalysisCancelled, Tx::txtAnalysisCancelled}, {&T::FntOnAnalysisError, Tx::txtAnalysisError},
            {&T::FntOnExportTable, Tx::txtTableExported}, {&T::FntOnExportReport, Tx::txtReportExported},
            {&T::FntOnPrintTable, Tx::txtTablePrinted}, {&T::FntOnPrintReport, Tx::txtReportPrinted},
            {&T::FntOnReportCreation, Tx::txtReportCreated},
        };
        for (const auto &[m, caption] : types) {
            Field f = in(Tx::txtNotificationTypes, check(m, caption));
            // Every type and method box is enabled by the "use notifications" box at index 0.
            f.enabledBy = 0;
            p.fields.push_back(f);
        }
        const std::pair<bool T::*, Tx> methods[] = {
            {&T::FnmMessageDialog, Tx::txtPopupMessage}, {&T::FnmInfoPanel, Tx::txtInformationPanelRightBottomOfTheMonitor},
            {&T::FnmNotificationSound, Tx::txtSound}, {&T::FnmInfoCenterWin10, Tx::txtNotificationCenterWindows10},
        };
        for (const auto &[m, caption] : methods) {
            Field f = in(Tx::txtNotificationMethods, check(m, caption));
            f.enabledBy = 0;
            p.fields.push_back(f);
        }
        // A click that leaves no type or no method checked says so; it changes nothing.
        p.onUserClick = [](SettingsPage &page, int field) {
            // True when none of the boxes from..to, both ends included, is checked.
            auto none = [&page](int from, int to) {
                for (int i = from; i <= to; ++i)
                    if (page.isChecked(i))
                        return false;
                return true;
            };
            // Both texts are translated at click time, so they follow a language change made while
            // the dialog is open.
            const QString noMethod = texts::text(Tx::txtPleaseSelectOneOrMoreNotificationMethodT);
            const QString noType = texts::text(Tx::txtPleaseSelectOneOrMoreNotificationTypeToG);
            // A click on a type box reports a missing method first and then a missing type; a
            // click on a method box reports them the other way round. Clicking index 0 says
            // nothing.
            if (field >= 1 && field <= 9) {
                if (none(10, 13))
                    page.inform(noMethod);
                if (none(1, 9))
                    page.inform(noType);
            } else if (field >= 10 && field <= 13) {
                if (none(1, 9))
                    page.inform(noType);
                if (none(10, 13))
                    page.inform(noMethod);
            }
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pLOGOptions", Tx::txtYouCanUseTheLOGOptionsToFigureOutSpeedPr, {}, true};
        Field mode;
        mode.kind = Kind::Check;
        mode.caption = Tx::txtWriteLOGToFile;
        // The log mode is held as an int; IntToBool and BoolToInt convert it, and 1 and 0 go in
        // and out of the check box.
        mode.getInt = [](const T &s) { return IntToBool(s.FLOGMode) ? 1 : 0; };
        mode.setInt = [](T &s, int v) { s.FLOGMode = BoolToInt(v != 0); };
        mode.def = Def::Value;
        p.fields.push_back(mode);
        // Each group has one box for the whole group and the switches under it, all under the
        // group's caption.
        const struct
        {
            bool T::*group;
            Tx caption;
            std::vector<std::pair<bool T::*, Tx>> switches;
        } groups[] = {
            {&T::UseLOGConnection, Tx::txtDatabaseConnection,
             {{&T::UseLOGConnectionPrepare, Tx::txtConnect}, {&T::UseLOGConnectionDestroy, Tx::txtDisconnect}}},
            {&T::UseLOGDatabase, Tx::txtDatabase_3,
             {{&T::UseLOGDatabaseInsert, Tx::txtAddDataset}, {&T::UseLOGDatabaseUpdate, Tx::txtUpdateDataset},
              {&T::UseLOGDatabaseSelect, Tx::txtSelectDataset}, {&T::USeLOGDatabasePrepare, Tx::txtDatabasePreparation}}},
            {&T::UseLOGHTTP, Tx::txtHTTP,
             {{&T::UseLOGHTTPHead, Tx::txtHTTPHead}, {&T::UseLOGHTTPGet, Tx::txtHTTPGet},
              {&T::UseLOGHTTPErrors, Tx::txtHTTPErrors}}},
            {&T::UseLOGURLEncoding, Tx::txtURL_6,
             {{&T::UseLGOURLEncoding, Tx::txtURLEncoding}, {&T::UseLOGURLPreparation, Tx::txtURLPreparation},
              {&T::UseLOGURLValidation, Tx::txtURLValidation}}},
        };
        for (const auto &g : groups) {
            Field box = in(g.caption, check(g.group, g.caption, kNoText, Def::Value, false));
            box.enabledBy = 0;
            // Taken before the push, so boxAt is the index the group box gets; its switches then
            // point at it through enabledBy.
            const int boxAt = static_cast<int>(p.fields.size());
            p.fields.push_back(box);
            for (const auto &[m, caption] : g.switches) {
                Field sw = in(g.caption, check(m, caption, kNoText, Def::Value, false));
                sw.enabledBy = boxAt;
                p.fields.push_back(sw);
            }
        }
        // The four groups: switching the log on or off checks or clears them all; with
        // none of them left checked the log is off. The switches keep their states.
        static const int kGroups[] = {1, 4, 9, 13};
        // Clears the log box only when all four group boxes are clear; one checked group leaves it
        // as it is.
        auto logOffWithoutGroups = [](SettingsPage &page) {
            for (int g : kGroups)
                if (page.isChecked(g))
                    return;
            page.setChecked(0, false);
        };
        p.onUserClick = [logOffWithoutGroups](SettingsPage &page, int field) {
            // The group boxes take the log box's new state; their switches are not touched.
            if (field == 0) {
                for (int g : kGroups)
                    page.setChecked(g, page.isChecked(0));
            } else if (std::find(std::begin(kGroups), std::end(kGroups), field) != std::end(kGroups)) {
                logOffWithoutGroups(page);
            }
        };
        // The same rule runs after loading, so stored data with all groups off opens with the log
        // box cleared.
        p.afterLoad = logOffWithoutGroups;
        pages.push_back(p);
    }
    {
        PageSpec p{"pSendStatisticalData", Tx::txtSendingStatisticalAnalysisDataToTenvoric, {}, true};
        const std::pair<bool T::*, Tx> boxes[] = {
            {&T::FSendAnalysedItems, Tx::txtNumberOfAnalysedURLS}, {&T::FSendProcessedItems, Tx::txtNumberOfProcessedURLS},
            {&T::FSendItemsInDB, Tx::txtNumberOfURLSInTheDatabase}, {&T::FSendInternalLinks, Tx::txtNumberOfInternalLinks},
            {&T::FSendExternalLinks, Tx::txtNumberOfExternalLinks}, {&T::FSendImageItems, Tx::txtNumberOfImages},
            {&T::FSendHTTPStatusData, Tx::txtHTTPStatusCodeData}, {&T::FSendHTagData, Tx::txtHTagData},
            {&T::FSendRobotsData, Tx::txtStatisticalDataOfTheExcludedIncludedURLS},
            {&T::FSendMETATagStatistics, Tx::txtMETATagStatisticalData},
            {&T::FSendTitleTagStatistics, Tx::txtTitleTagStatisticalData},
            {&T::FSendDescriptionTagStatistics, Tx::txtDescriptionTagStatisticalData},
            {&T::FSendKeywordStatistics, Tx::txtKeywordsTagStatisticalData},
            {&T::FSendContentStatistics, Tx::txtContentStatistics},
        };
        for (const auto &[m, caption] : boxes) {
            Field f = in(Tx::txtSendStatisticalDataToTenvoric, check(m, caption));
            // Set on each box in the loop; the address pushed after the loop keeps enablesApply as
            // address() leaves it.
            f.enablesApply = false; // these boxes have no edit handler
            p.fields.push_back(f);
        }
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::StatisticsServiceURL, Tx::txtStatisticsServiceAddress)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pSendEMailNotification", Tx::txtSendAnNotificationEMailToUpTo4DifferentE, {}, false};
        // Index 0, with Def::Unchanged; every field made by part() below names it in enabledBy.
        p.fields.push_back(with(Def::Unchanged, 0, check(&T::FSendEMailNotification, Tx::txtSendEMailNotification)));
        // Puts a field in its group, ties it to the box at index 0, stops it from enabling Apply
        // and gives it Def::Unchanged.
        auto part = [](Field f, Tx group) {
            f = in(group, f);
            f.enabledBy = 0;
            f.enablesApply = false;
            f.def = Def::Unchanged;
            return f;
        };
        const Tx s = Tx::txtSender, r = Tx::txtRecipients;
        Field server = part(edit(&T::FEMailSMTPServer, kNoText), s);
        // The server and port captions are literal text, not translated ids.
        server.literalCaption = QStringLiteral("SMTP Server:");
        Field port = part(spin(&T::FEMailPort, kNoText), s);
        port.literalCaption = QStringLiteral("Port:");
        // The combo is built with one text-id item, then literalItems gets three entries: an empty
        // one, TLS and SSL.
        Field enc = part(combo(&T::FEMailEncryption, Tx::txtEncoding_3, {Tx::txtNone}), s);
        enc.literalItems = {QString(), QStringLiteral("TLS"), QStringLiteral("SSL")};
        p.fields.push_back(server);
        p.fields.push_back(part(edit(&T::FEMailUserName, Tx::txtUsername), s));
        p.fields.push_back(part(edit(&T::FEMailPasswort, Tx::txtPassword, kNoText, Kind::Password), s));
        p.fields.push_back(port);
        p.fields.push_back(enc);
        // Ends in a colon like the sender fields above it.
        p.fields.push_back(colon(part(edit(&T::EMailSenderAddress, Tx::txtSenderAddress), s)));
        // The four recipients are pushed in this order and numbered by their position.
        QString T::*recipients[] = {&T::FRecipientEMail1, &T::FRecipientEMail2, &T::FRecipientEMail3, &T::FRecipientEMail4};
        int n = 0;
        for (QString T::*m : recipients) {
            Field f = part(edit(m, Tx::txtRecipient), r);
            // The pre-increment makes the first suffix " 1:" and the last " 4:".
            f.captionSuffix = QStringLiteral(" %1:").arg(++n);
            p.fields.push_back(f);
        }
        pages.push_back(p);
    }

    // ---- Table export ---------------------------------------------------------------
    // These controls have no edit handler: changing them leaves Apply as it is.
    {
        PageSpec p{"pXLSExportSettings", Tx::txtSettingsForExportingAnAnalysisViewTableT, {}, true};
        const Tx g = Tx::txtGeneral_6, c = Tx::txtCells;
        p.fields = {
            in(g, check(&T::FXLSAutoResizeTable, Tx::txtAutoResizeTable)),
            in(g, check(&T::FXLSShowGridLines, Tx::txtShowGridLines)),
            in(g, check(&T::FXLSExportHTMLTags, Tx::txtExportHTMLTagS)),
            in(g, check(&T::FXLSExportImages, Tx::txtExportImages)),
            in(c, check(&T::FXLSExportCellFormats, Tx::txtExportCellFormats)),
            in(c, check(&T::FXLSExportCellMargins, Tx::txtExportCellMargins)),
            in(c, check(&T::FXLSExportCellProperties, Tx::txtExportCellProperties)),
            in(c, check(&T::FXLSExportCellSizes, Tx::txtExportCellSizes)),
        };
        // Runs after the list is assigned, so every field of this page ends with enablesApply
        // false.
        for (Field &f : p.fields)
            f = quiet(f);
        p.picture = pictures::tableExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pCSVExportSettings", Tx::txtSettingsForExportingAnAnalysisViewTableT_2, {}, true};
        const Tx q = Tx::txtQuotes;
        // One character at most, from kDelimiterChars only, so a blank, tab or backslash cannot be
        // typed.
        Field delimiter = in(Tx::txtDelimiter, colon(edit(&T::FCSVDelimiterChar, Tx::txtDelimiterChar)));
        delimiter.typeable = kDelimiterChars;
        delimiter.maxTyped = 1;
        // The three quoting choices are option fields over three separate members.
        p.fields = {
            in(q, option(&T::FCSVNoQuoting, Tx::txtDoNotSaveWithQuotes)),
            in(q, option(&T::FCSVQuoteEmptyCells, Tx::txtSaveEmptyCellsWrappedInQuotes)),
            in(q, option(&T::FCSVAlwaysQuote, Tx::txtSaveEveryCellWrappedInQuotes)),
            delimiter,
        };
        for (Field &f : p.fields)
            f = quiet(f);
        p.picture = pictures::tableExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pPDFExportSettings", Tx::txtSettingsForExportingAnAnalysisViewTableT_3, {}, true};
        const Tx g = Tx::txtGeneral_7, pg = Tx::txtPage;
        p.fields = {
            in(g, check(&T::FPDFEmbedFonts, Tx::txtEmbedFonts)),
            in(g, check(&T::FPDFExportImages, Tx::txtExportImages_2)),
            in(g, check(&T::FPDFRepeatHeaderRowOnEachPage, Tx::txtRepeatHeaderOnEachPage)),
            in(pg, colon(combo(&T::FPDFPageOrientation, Tx::txtOrientation, {Tx::txtPortrait, Tx::txtLandscape}))),
            in(pg, colon(combo(&T::FPDFPageSizeFormat, Tx::txtSizeFormat, kPageSizes))),
            in(pg, check(&T::FPDFFitTableToPage, Tx::txtFitTableToPage)),
        };
        for (Field &f : p.fields)
            f = quiet(f);
        p.picture = pictures::tableExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pDOCExportSettings", Tx::txtSettingsForExportingAnAnalysisViewTableT_4, {}, true};
        const Tx g = Tx::txtGeneral_8, c = Tx::txtCells_2;
        p.fields = {
            in(g, check(&T::FDOCConvertHTMLToRichText, Tx::txtConvertHTMLToRichtext)),
            in(g, check(&T::FDOCExportImages, Tx::txtExportImages_3)),
            in(c, check(&T::FDOCExportCellBackgroundAndColors, Tx::txtExportCellBackgroundAndColors)),
            in(c, check(&T::FDOCExportCellProperties, Tx::txtExportCellProperties_2)),
        };
        for (Field &f : p.fields)
            f = quiet(f);
        p.picture = pictures::tableExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pHTMLExportSettings", Tx::txtSettingsForExportingAnAnalysisViewTableT_5, {}, true};
        const Tx g = Tx::txtGeneral_9, c = Tx::txtCells_3, im = Tx::txtImages_3;
        p.fields = {
            in(g, colon(spin(&T::FHTMLTableWidth, Tx::txtTableWidthIn, kNoText, 10, 100))),
            in(g, check(&T::FHTMLUseTableColors, Tx::txtUseTableColors)),
            in(g, check(&T::FHTMLUseTableFonts, Tx::txtUseTableFonts)),
            in(g, check(&T::FHTMLConvertSpecialCharacters, Tx::txtConvertSpecialCharacters)),
            in(g, check(&T::FHTMLExportAsNonBreakingText, Tx::txtExportAsNonBreakingText)),
            in(g, check(&T::FHTMLAutoShowInBrowserAfterExport, Tx::txtShowResultInBrowserAfterExport)),
            in(g, check(&T::FHTMLExportXHTMLCompatible, Tx::txtCreateXHTMLCompatibleOutput)),
            in(c, colon(spin(&T::FHTMLBorderSize, Tx::txtBorderSize, kNoText, 10, 100))),
            in(c, colon(spin(&T::FHTMLCellSpacing, Tx::txtCellSpacing, kNoText, 10, 100))),
            in(c, colon(spin(&T::FHTMLCellPadding, Tx::txtCellPadding, kNoText, 10, 100))),
            in(im, check(&T::FHTMLExportImages, Tx::txtExportImages_4)),
            in(im, colon(edit(&T::FHTMLImageFolder, Tx::txtImagesFolder))),
            in(im, colon(edit(&T::FHTMLImagePrefix, Tx::txtImagesPrefix))),
        };
        for (Field &f : p.fields)
            f = quiet(f);
        p.picture = pictures::tableExport;
        pages.push_back(p);
    }

    // ---- Table print ----------------------------------------------------------------
    {
        PageSpec p{"pTableGeneralPrintSettings", Tx::txtGeneralSettingsForPrintingTheAnalysisVie, {}, true};
        const Tx g = Tx::txtGeneral_11;
        // This page does not wrap its fields with quiet(), so their enablesApply stays as the
        // builders left it.
        p.fields = {
            in(g, combo(&T::FTableGeneralPrintFitToPage, Tx::txtFitToPage,
                        {Tx::txtNever_2, Tx::txtGrowToFit, Tx::txtShrinkToFit, Tx::txtAlways_2})),
            in(g, check(&T::FTablePrintSettingsAutoSizeColumns, Tx::txtAutoSizeColumns_2)),
            in(g, check(&T::FTablePrintSettingsRepeatFixedRows, Tx::txtRepeatHeaderOnEachPage)),
            in(g, check(&T::FTablePrintSettingsAutoSizeRows, Tx::txtAutoSizeRows)),
            in(g, check(&T::FTablePrintSettingsCenterOnPage, Tx::txtCenterOnPage)),
            in(g, check(&T::FTablePrintSettingsPrintGraphics, Tx::txtPrintGraphics)),
            in(Tx::txtBorder, colon(combo(&T::FTableGeneralPrintBorderStyle, Tx::txtBorderStyle,
                                          {Tx::txtSolid, Tx::txtDashed, Tx::txtDotted, Tx::txtDashDot,
                                           Tx::txtDashDotDot, Tx::txtNone_2}))),
        };
        p.picture = pictures::tablePrint;
        pages.push_back(p);
    }
    {
        PageSpec p{"pTablePagePrintSettings", Tx::txtPageSettingsForPrintingTheAnalysisViewTa, {}, true};
        const Tx m = Tx::txtMargins, sp = Tx::txtSpacing;
        p.fields = {
            in(Tx::txtPage_3, colon(combo(&T::FTablePrintPageOrientation, Tx::txtOrientation_2,
                                          {Tx::txtPortrait, Tx::txtLandscape}))),
            in(m, mm(&T::FTablePrintSettingsTopMargin, Tx::txtTopMarginMm)),
            in(m, mm(&T::FTablePrintSettingsLeftMargin, Tx::txtLeftMarginMm)),
            in(m, mm(&T::FTablePrintSettingsBottomMargin, Tx::txtBottomMarginMm)),
            in(m, mm(&T::FTablePrintSettingsRightMargin, Tx::txtRightMarginMm)),
            in(sp, mm(&T::FTablePrintSettingsColumnSpacing, Tx::txtColumnSpacingMm)),
            in(sp, mm(&T::FTablePrintSettingsRowSpacing, Tx::txtRowSpacingMm)),
        };
        // The title spacing sits on the header and footer page but is put back here.
        p.alsoDefaults = {{"pTableHeadeerFooterPrintSettings", 1}};
        p.picture = pictures::tablePrint;
        pages.push_back(p);
    }
    {
        PageSpec p{"pTableHeadeerFooterPrintSettings", Tx::txtHeaderFooterSettingsForPrintingTheAnalys, {}, true};
        const Tx t = Tx::txtTitle_3, d = Tx::txtDateTime_2;
        // Def::Unchanged on its own page, while the page-settings page lists it in alsoDefaults.
        Field spacing = in(t, mm(&T::FTablePrintSettingsTitleSpacing, Tx::txtTitleSpacing));
        spacing.def = Def::Unchanged;
        p.fields = {
            in(t, colon(combo(&T::FTableGeneralPrintTitlePosition, Tx::txtTitlePosition, kPositions))),
            spacing,
            in(d, colon(combo(&T::FTableGeneralPrintDatePosition, Tx::txtDatePosition, kPositions))),
            in(d, colon(combo(&T::FTableGeneralPrintTimePosition, Tx::txtTimePosition, kPositions))),
            in(Tx::txtPageNumbers, colon(combo(&T::FTableGeneralPrintPageNumberPosition, Tx::txtPosition, kPositions))),
        };
        p.picture = pictures::tablePrint;
        pages.push_back(p);
    }

    // ---- Report export --------------------------------------------------------------
    const Tx general = Tx::txtGeneral_18;
    {
        PageSpec p{"pReportPDFExport", Tx::txtSettingsForExportingAReportToThePDFFileF, {}, true};
        const Tx perm = Tx::txtPermissions, viewer = Tx::txtViewer;
        p.fields = {
            in(general, check(&T::FReportPDFCreatePDFA, Tx::txtPDFA)),
            in(general, unsupported(check(&T::FReportPDFPrintOptimized, Tx::txtPrintOptimized), Tx::txtPicturesAreAlwaysStoredInThePDFAtFullQua)),
            in(general, unsupported(check(&T::FReportPDFEmbedFonts, Tx::txtEmbedFonts_2), Tx::txtThePDFWriterAlwaysEmbedsTheFontsItUsesSo)),
            in(general, unsupported(check(&T::FReportPDFBackground, Tx::txtBackground), Tx::txtThePDFAlwaysShowsThePagesAsThePreviewDoe)),
            in(general, check(&T::FReportPDFOutline, Tx::txtOutline)),
            in(general, unsupported(check(&T::FReportPDFTransparency, Tx::txtTransparency), Tx::txtThePDFAlwaysShowsThePagesAsThePreviewDoe)),
            in(general, unsupported(spin(&T::FReportPDFJPEGQuality, Tx::txtJPEGQuality, kNoText, 0, 100),
                                    Tx::txtPicturesAreAlwaysStoredInThePDFAtFullQua)),
            in(perm, check(&T::FReportPDFPermissionPrint, Tx::txtPrint_3)),
            in(perm, check(&T::FReportPDFPermissionModify, Tx::txtModify)),
            in(perm, check(&T::FReportPDFPermissionCopyTextAndGraphics, Tx::txtCopyTextAndGraphics)),
            in(perm, check(&T::FReportPDFAddOrModifyTextAnnotations, Tx::txtAddOrModifyText)),
            in(viewer, check(&T::FReportPDFViewerHideToolbar, Tx::txtHideToolbar)),
            in(viewer, check(&T::FReportPDFViewerHideMenubar, Tx::txtHideMenubar)),
            in(viewer, check(&T::FReportPDFViewerHieWindowsUserInterface, Tx::txtHideWindowsUserInterface)),
            in(viewer, check(&T::FReportPDFViewerFitWindow, Tx::txtFitWindow)),
            in(viewer, check(&T::FReportPDFViewerCenterWindow, Tx::txtCenterWindow)),
            in(viewer, check(&T::FReportPDFViewerPrintScaling, Tx::txtPrintScaling)),
        };
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportImageExport", Tx::txtSettingsForExportingAReportToTheBMPGIFTI, {}, true};
        // The grid has four format columns and four rows; at(row, column) places each field, and
        // cells with no field stay empty.
        p.gridHeads = {QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("TIFF"), QStringLiteral("JPEG")};
        p.gridRows = {Tx::txtMonochrome, Tx::txtCropPictures, Tx::txtMultiplePages, Tx::txtJPEGQuality};
        // Text that is not a whole number stores 5; only digits can be typed.
        Field quality = numberEdit(&T::FReportImageExportJPEGQuality, 5);
        quality.typeable = QStringLiteral("0123456789");
        p.fields = {
            at(0, 0, check(&T::FReportImageExportBMPMonochrome, kNoText)),
            at(1, 0, check(&T::FReportImageExportBMPCropImages, kNoText)),
            at(0, 1, check(&T::FReportImageExportGIFMonochrome, kNoText)),
            at(1, 1, check(&T::FReportImageExportGIFCropImages, kNoText)),
            at(0, 2, check(&T::FReportImageExportTIFFMonochrome, kNoText)),
            at(1, 2, check(&T::FReportImageExportTIFFCropImages, kNoText)),
            at(2, 2, check(&T::FReportImageExportTIFFMultiImages, kNoText)),
            at(0, 3, check(&T::FReportImageJPEGMonoChrome, kNoText)),
            at(1, 3, check(&T::FReportImageJPEGCropImages, kNoText)),
            at(3, 3, quality),
        };
        // Overrides any group set before, so every field here, the quality edit included, lands in
        // the general group.
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportXLSExport", Tx::txtSettingsForExportingAReportToTheXLSFileF, {}, true};
        // Hidden and with enablesApply cleared, but still carried as the last field of the page.
        Field fast = check(&T::FReportXLSFastExport, Tx::txtFastExport);
        fast.hidden = true;
        fast.enablesApply = false;
        p.fields = {
            unsupported(check(&T::FReportXLSAsText, Tx::txtAsText), Tx::txtCellsAreAlwaysWrittenAsTextNeverAsFormul),
            check(&T::FReportXLSBackGround, Tx::txtBackground),
            check(&T::FReportXLSEmptyLines, Tx::txtEmptyLines),
            check(&T::FReportXLSExportPictures, Tx::txtPictures),
            check(&T::FReportXLSExportStyles, Tx::txtStyles),
            check(&T::FReportXLSGridLines, Tx::txtGridLines),
            check(&T::FReportXLSMergeCells, Tx::txtMergeCells),
            check(&T::FReportXLSPageBreaks, Tx::txtPageBreaks),
            check(&T::FReportXLSWYSIWYG, Tx::txtWYSIWYG),
            check(&T::FReportXLSSuppressHeaderAndFooter, Tx::txtSuppressHeaderFooter),
            fast,
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportCSVExport", Tx::txtSettingsForExportingAReportToTheCSVFileF, {}, true};
        // Limited to one character from kDelimiterChars, like the table CSV delimiter, but without
        // a colon suffix.
        Field delimiter = edit(&T::FReportCSVDelimiterChar, Tx::txtDelimiterChar_2);
        delimiter.typeable = kDelimiterChars;
        delimiter.maxTyped = 1;
        p.fields = {
            check(&T::FReportCSVSupressHeaderAndFooter, Tx::txtSuppressHeaderFooter),
            check(&T::FReportCSVOEMCodePage, Tx::txtOEMCodepage),
            check(&T::FReportCSVUTF8, Tx::txtUTF8),
            check(&T::FReportCSVForceQuotes, Tx::txtForceQuotes),
            delimiter,
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportTXTExport", Tx::txtSettingsForExportingAReportToTheASCIIFil, {}, true};
        p.fields = {
            check(&T::FReportTXTOEMFrames, Tx::txtFrames),
            check(&T::FReportTXTOEMCodePage, Tx::txtOEMCodepage),
            check(&T::FReportTXTEmptyLines, Tx::txtEmptyLines),
            check(&T::FReportTXTSupressHeaderAndFooter, Tx::txtSuppressHeaderFooter),
            check(&T::FReportTXTPageBreaks, Tx::txtPageBreaks),
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportRTFExport", Tx::txtSettingsForExportingAReportToTheRTFFileF, {}, true};
        p.fields = {
            check(&T::FReportRTFPageBreaks, Tx::txtPageBreaks),
            check(&T::FReportRTFExportPictures, Tx::txtPictures),
            check(&T::FReportRTFSupressHeadersAndFooters, Tx::txtSuppressHeaderFooter),
            check(&T::FReportRTFWYSIWYG, Tx::txtWYSIWYG),
            fixedCombo(&T::FReportRTFExportPictureType, Tx::txtPictureType, kSixPictureFormats),
            combo(&T::FReportRTFHeaderFooterMode, Tx::txtHeaderFooterMode, {Tx::txtNone_6, Tx::txtPrint_4, Tx::txtText}),
        };
        // All six fields, the two combos included, get the general group.
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    // The ODS and ODT pages hold the same rows over their own fields.
    struct OpenDocFields
    {
        // Member pointers per page, so one lambda can build both OpenDocument pages.
        bool T::*suppress, T::*singleSheet, T::*styles, T::*emptyLines, T::*wysiwyg, T::*background, T::*pageBreaks;
        int T::*pictureType;
    };
    // Captures pages and general by reference; it is called only within this function, while both
    // are alive.
    auto openDocPage = [&](const char *name, Tx description, const OpenDocFields &f, bool text) {
        PageSpec p{name, description, {}, true};
        Field singleSheet = check(f.singleSheet, Tx::txtSingleSheet);
        // Only the text-document page disables the single-sheet box with its reason; the
        // spreadsheet page keeps it active.
        if (text)
            singleSheet = unsupported(singleSheet, Tx::txtATextDocumentHasNoSheetsTheReportIsOneDo);
        // The background box is unsupported on both pages.
        p.fields = {
            check(f.suppress, Tx::txtSuppressHeaderFooter), singleSheet,
            check(f.styles, Tx::txtStyles),                 check(f.emptyLines, Tx::txtEmptyLines),
            check(f.wysiwyg, Tx::txtWYSIWYG),               unsupported(check(f.background, Tx::txtBackground), Tx::txtThisExportWritesNoCellFills),
            check(f.pageBreaks, Tx::txtPageBreaks),
            fixedCombo(f.pictureType, Tx::txtPictureType, kSixPictureFormats),
        };
        for (Field &x : p.fields)
            x.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    };
    // Spreadsheet page: text is false.
    openDocPage("pReportODSExport", Tx::txtSettingsForExportingAReportToTheODSFileF,
                {&T::FReportODSSupressHeadersAndFooters, &T::FReportODSSingleSheet, &T::FReportODSExportStyles,
                 &T::FReportODSEmptyLines, &T::FReportODSWYSIWYG, &T::FReportODSBackGround, &T::FReportODSPageBreaks,
                 &T::FReportODSExportPictureType},
                false);
    // Text-document page: text is true.
    openDocPage("pReportODTExport", Tx::txtSettingsForExportingAReportToTheODTFileF,
                {&T::FReportODTSupressHeadersAndFooters, &T::FReportODTSingleSheet, &T::FReportODTExportStyles,
                 &T::FReportODTEmptyLines, &T::FReportODTWYSIWYG, &T::FReportODTBackGround, &T::FReportODTPageBreaks,
                 &T::FReportODTExportPictureType},
                true);
    // The PPTX and DOC pages: data only and the picture type.
    auto suppressAndPicturePage = [&](const char *name, Tx description, bool T::*suppress, int T::*pictureType) {
        // Two fields, both placed in the general group through in().
        PageSpec p{name, description, {}, true};
        p.fields = {in(general, check(suppress, Tx::txtSuppressHeaderFooter)),
                    in(general, fixedCombo(pictureType, Tx::txtPictureType, kSixPictureFormats))};
        p.picture = pictures::reportExport;
        pages.push_back(p);
    };
    // Pushed here, so the PPTX page sits before the XML page in the vector, while the DOC page
    // made by the same lambda comes after it.
    suppressAndPicturePage("pReportPPTXExport", Tx::txtSettingsForExportingAReportToThePPTXFile,
                           &T::FReportPPTXSupressHeaderAndFooter, &T::FReportPPTXExportPictureType);
    {
        PageSpec p{"pReportXMLExport", Tx::txtSettingsForExportingAReportToTheXMLFileF, {}, true};
        const Tx split = Tx::txtSplitting;
        Field splitChoice = radio(&T::FReportXMLSplit, {Tx::txtDonTSplit, Tx::txtReportPageCount, Tx::txtRowCount});
        // Sets radioStart to 0 on this radio.
        splitChoice.radioStart = 0;
        // An unparsable text would store 0, but the check below rejects it first.
        Field rows = in(split, numberEdit(&T::FReportXMLSplitRowCount, 0));
        // Accepts any text that parses as a whole number after trimming: "12" passes, while "",
        // "1.5" or "12a" return the translated message.
        rows.check = [](const QString &text) {
            bool ok = false;
            text.trimmed().toInt(&ok);
            return ok ? QString() : texts::text(Tx::txtTheRowCountMustBeAWholeNumber);
        };
        p.fields = {
            in(general, unsupported(check(&T::FReportXMLBackground, Tx::txtBackground), Tx::txtThisExportWritesNoCellFills)),
            in(general, check(&T::FReportXMLEmptyLines, Tx::txtEmptyLines)),
            in(general, check(&T::FReportXMLPageBreaks, Tx::txtPageBreaks)),
            in(general, check(&T::FReportXMLSupressHeaderAndFooter, Tx::txtSuppressHeaderFooter)),
            in(general, check(&T::FReportXMLWYSIWYG, Tx::txtWYSIWYG)),
            in(general, check(&T::FReportXMLExportStyles, Tx::txtStyles)),
            in(split, splitChoice),
            rows,
        };
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    suppressAndPicturePage("pReportDOCExport", Tx::txtSettingsForExportingAReportToTheDOCFileF,
                           &T::FReportDOCSupressHeaderAndFooter, &T::FReportDOCExportPictureType);
    {
        PageSpec p{"pReportSVGExport", Tx::txtSettingsForExportingAReportToTheSVGFileF, {}, true};
        p.fields = {
            unsupported(check(&T::FReportSVGExportCSS, Tx::txtEmbedCSS), Tx::txtTheSVGWriterPutsEachObjectSStyleOnTheObj),
            unsupported(check(&T::FReportSVGEmbeddPictures, Tx::txtEmbedPictures), Tx::txtPicturesAreAlwaysEmbeddedInTheExportedFi),
            unsupported(check(&T::FReportSVGFormatted, Tx::txtFormatted), Tx::txtTheSVGWriterPutsEachObjectSStyleOnTheObj),
            unsupported(check(&T::FReportSVGUnifiedPictures, Tx::txtUnifiedPictures), Tx::txtPicturesAreAlwaysEmbeddedInTheExportedFi),
            check(&T::FReportSVGMultiPage, Tx::txtMultiplePages),
            unsupported(fixedCombo(&T::FReportSVGExportPictureType, Tx::txtPictureType, kFourPictureFormats),
                        Tx::txtTheSVGWriterStoresPicturesAsPNG),
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportXLSXExport", Tx::txtSettingsForExportingAReportToTheXLSXFile, {}, true};
        p.fields = {
            check(&T::FReportXLSXSuppressHeaderAndFooter, Tx::txtSuppressHeaderFooter),
            check(&T::FReportXLSXEmptyLines, Tx::txtEmptyLines),
            check(&T::FReportXLSXPageBreaks, Tx::txtPageBreaks),
            check(&T::FReportXLSXWYSIWYG, Tx::txtWYSIWYG),
            check(&T::FReportXLSXSingleSheet, Tx::txtSingleSheet),
            fixedCombo(&T::FReportXLSXExportPictureType, Tx::txtPictureType, kSixPictureFormats),
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportHTMLExport", Tx::txtSettingsForExportingAReportToTheHTMLFile, {}, true};
        p.fields = {
            check(&T::FReportHTMLSuppressHeaderAndFooter, Tx::txtSuppressHeaderFooter),
            unsupported(check(&T::FReportHTMLAbsoluteLinks, Tx::txtAbsoluteLinks), Tx::txtLinksAreAlwaysWrittenAsFullAddresses),
            check(&T::FReportHTMLBackground, Tx::txtBackground),
            check(&T::FReportHTMLCentered, Tx::txtCentered),
            check(&T::FReportHTMLEmptyLines, Tx::txtEmptyLines),
            check(&T::FReportHTMLExportPictures, Tx::txtPictures),
            check(&T::FReportHTMLExportStyles, Tx::txtStyles),
            check(&T::FReportHTMLFixedWidth, Tx::txtFixedWidth),
            check(&T::FReportHTMLMultiPage, Tx::txtMultiplePages),
            check(&T::FReportHTMLNavigator, Tx::txtNavigation),
            unsupported(check(&T::FReportHTMLPicturesInSameFolder, Tx::txtPicturesInSameFolder), Tx::txtPicturesAreAlwaysEmbeddedInTheExportedFi),
            fixedCombo(&T::FReportHTMLExportPictureType, Tx::txtPictureType, kSixPictureFormats),
        };
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    {
        PageSpec p{"pReportHTML45Export", Tx::txtSettingsForExportingAReportToTheHTML45Fi, {}, true};
        // Two columns and seven rows: the six check rows in the order the loop below fills them
        // and the picture-type combo in the last row.
        p.gridHeads = {QStringLiteral("HTML 4"), QStringLiteral("HTML 5")};
        p.gridRows = {Tx::txtEmbedCSS,       Tx::txtEmbedPictures,        Tx::txtMultiplePages, Tx::txtNavigation,
                      Tx::txtSuppressHeaderFooter, Tx::txtUnifiedPictures, Tx::txtPictureType};
        const struct
        {
            bool T::*css, T::*pictures, T::*multiPage, T::*navigation, T::*suppress, T::*unified;
            int T::*format;
        } columns[] = {
            {&T::FReportHTML4EmbeddedCSS, &T::FReportHTML4EmbeddedPictures, &T::FReportHTML4MultiPage,
             &T::FReportHTML4Navigation, &T::FReportHTML4SuppressHeaderAndFooter, &T::FReportHTML4UnifiedPictures,
             &T::FReportHTML4PictureFormat},
            {&T::FReportHTML5EmbeddedCSS, &T::FReportHTML5EmbeddedPictures, &T::FReportHTML5MultiPage,
             &T::FReportHTML5Navigation, &T::FReportHTML5SuppressHeaderAndFooter, &T::FReportHTML5UnifiedPictures,
             &T::FReportHTML5PictureFormat},
        };
        // For each column r runs 0..5 over the checks in gridRows order, then the combo takes row
        // 6.
        for (int c = 0; c < 2; ++c) {
            const auto &col = columns[c];
            int r = 0;
            for (bool T::*m : {col.css, col.pictures, col.multiPage, col.navigation, col.suppress, col.unified}) {
                Field f = check(m, kNoText);
                // Compares member pointers to pick a reason: the CSS row and both picture rows are
                // unsupported, while multi-page, navigation and suppress stay active.
                if (m == col.css)
                    f = unsupported(f, Tx::txtTheStyleSheetIsAlwaysWrittenIntoTheHTMLF);
                else if (m == col.pictures || m == col.unified)
                    f = unsupported(f, Tx::txtPicturesAreAlwaysEmbeddedInTheExportedFi);
                p.fields.push_back(at(r++, c, f));
            }
            // Uses the four-format list, unlike the single-format HTML page, which uses the
            // six-format one.
            p.fields.push_back(at(r, c, fixedCombo(col.format, kNoText, kFourPictureFormats)));
        }
        for (Field &f : p.fields)
            f.group = general;
        p.picture = pictures::reportExport;
        pages.push_back(p);
    }
    return pages;
}

} // namespace

// The table is built on the first call only; a function-local static is initialized once even with
// concurrent callers, and the reference stays valid to the end of the program.
const std::vector<PageSpec> &settingsPages()
{
    // Captions, hints and items are kept as text ids rather than translated strings, so the one
    // cached table serves both languages.
    static const std::vector<PageSpec> pages = buildPages();
    return pages;
}

// Pages that hold no settings: a name, a description id and a picture each, matched by name from
// settingsNodes like the settings pages.
const std::vector<InfoPage> &infoPages()
{
    static const std::vector<InfoPage> pages = {
        {"pExportSettingsNode", Tx::txtExportSettingsForTablesAndReports, pictures::exportRoot},
        {"pPrintSettings", Tx::txtPrintSettingsForTablesAndReports, pictures::printRoot},
        {"pTableExport", Tx::txtSettingsForExportingTheAnalysisViewTable, pictures::tableExport},
        {"pTablePrint", Tx::txtSettingsForPrintingTheAnalysisViewTables, pictures::tablePrint},
        {"pReportExport", Tx::txtSettingsForExportingTheReports, pictures::reportExport},
    };
    return pages;
}

// Each entry is node name, parent name, caption id and page name. An empty parent makes a root,
// and the two group roots with an empty page name have no page of their own.
const std::vector<NodeSpec> &settingsNodes()
{
    // Every parent is listed before its children, and the order here is the order the nodes come
    // out in.
    static const std::vector<NodeSpec> nodes = {
        {"AnalyserNode", "", Tx::txtAnalysis, ""},
        {"ProjectAnalyseNode", "AnalyserNode", Tx::txtGeneral, "pProjectAnalyseNode"},
        {"HeaderAnalysisNode", "AnalyserNode", Tx::txtTagS, "pHeaderAnalysis"},
        {"SocialMediaAnalysisNode", "AnalyserNode", Tx::txtSocialMedia_2, "pSocialMediaAnalysis"},
        {"AnalysisDepthNode", "AnalyserNode", Tx::txtDatabase_2, "pAnalysisDepth"},
        {"ThreadingNode", "AnalyserNode", Tx::txtThreading, "pThreading"},
        {"HTTPConnectionNode", "AnalyserNode", Tx::txtHTTPConnection, "pHTTPConnection"},
        {"ProxySettingsNode", "AnalyserNode", Tx::txtProxy, "pProxySettings"},
        {"UserAgentNode", "AnalyserNode", Tx::txtUserAgent, "pUserAgent"},
        {"GEOIpInfoNode", "AnalyserNode", Tx::txtGEOIPInformation, "pGEOIpInformationSettings"},
        {"ExportSettingsNode", "", Tx::txtExport_2, "pExportSettingsNode"},
        {"ExportTableNode", "ExportSettingsNode", Tx::txtTable, "pTableExport"},
        {"XLSExportSettingsNode", "ExportTableNode", Tx::txtXLSExport, "pXLSExportSettings"},
        {"CSVExportSettingsNode", "ExportTableNode", Tx::txtCSVExport, "pCSVExportSettings"},
        {"PDFExportSettingsNode", "ExportTableNode", Tx::txtPDFExport, "pPDFExportSettings"},
        {"DOCExportSettingsNode", "ExportTableNode", Tx::txtDOCExport, "pDOCExportSettings"},
        {"HTMLExportSettingsNode", "ExportTableNode", Tx::txtHTMLExport, "pHTMLExportSettings"},
        {"ExportReportNode", "ExportSettingsNode", Tx::txtReport_5, "pReportExport"},
        {"ReportXLSExport", "ExportReportNode", Tx::txtXLSExport_2, "pReportXLSExport"},
        {"ReportXLSXExport", "ExportReportNode", Tx::txtXLSXExport, "pReportXLSXExport"},
        {"ReportCSVExport", "ExportReportNode", Tx::txtCSVExport_2, "pReportCSVExport"},
        {"ReportXMLExport", "ExportReportNode", Tx::txtXMLExport_2, "pReportXMLExport"},
        {"ReportPDFExport", "ExportReportNode", Tx::txtPDFExport_2, "pReportPDFExport"},
        {"ReportDOCExport", "ExportReportNode", Tx::txtDOCExport_2, "pReportDOCExport"},
        {"ReportRTFExport", "ExportReportNode", Tx::txtRTFExport, "pReportRTFExport"},
        {"ReportTXTExport", "ExportReportNode", Tx::txtASCIIExport_2, "pReportTXTExport"},
        {"ReportODSExport", "ExportReportNode", Tx::txtODSExport, "pReportODSExport"},
        {"ReportODTExport", "ExportReportNode", Tx::txtODTExport, "pReportODTExport"},
        {"ReportPPTXExport", "ExportReportNode", Tx::txtPPTXExport, "pReportPPTXExport"},
        {"ReportSVGExport", "ExportReportNode", Tx::txtSVGExport, "pReportSVGExport"},
        {"ReportHTMLExport", "ExportReportNode", Tx::txtHTMLExport_2, "pReportHTMLExport"},
        {"ReportHTML45Export", "ExportReportNode", Tx::txtHTML45Export, "pReportHTML45Export"},
        {"ReportImageExport", "ExportReportNode", Tx::txtBMPGIFTIFFJPEGExport, "pReportImageExport"},
        {"PrintSettingsNode", "", Tx::txtPrinting, "pPrintSettings"},
        {"PrintTableNode", "PrintSettingsNode", Tx::txtTable_2, "pTablePrint"},
        {"TableGeneralPrintNode", "PrintTableNode", Tx::txtGeneral_10, "pTableGeneralPrintSettings"},
        {"TablePagePrintNode", "PrintTableNode", Tx::txtPage_2, "pTablePagePrintSettings"},
        {"TableHeaderFooterPrintNode", "PrintTableNode", Tx::txtHeaderFooter, "pTableHeadeerFooterPrintSettings"},
        {"ApplicationNode", "", Tx::txtApplication, ""},
        {"NotificationNode", "ApplicationNode", Tx::txtNotifications, "pNotificationSettings"},
        {"EMailNotificationNOde", "ApplicationNode", Tx::txtEMailNotification, "pSendEMailNotification"},
        {"UpdateNode", "ApplicationNode", Tx::txtUpdates, "pUpdates"},
        {"LanguageNode", "ApplicationNode", Tx::txtLanguages, "pLanguage"},
        {"StatisticalDataNode", "ApplicationNode", Tx::txtStatisticalData, "pSendStatisticalData"},
        {"LOGOptions", "ApplicationNode", Tx::txtLOGSettings, "pLOGOptions"},
    };
    return nodes;
}

} // namespace ovl::settings_dialog
