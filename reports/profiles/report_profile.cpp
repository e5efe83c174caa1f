/*
 * Implements the profile value types' small behaviours: an ordered template-variable list that
 * refuses duplicates, a new profile's identity and creation date, page lookup in a page map, and
 * colour conversion between the numeric value, the profile file's text form and a plain RGB. The
 * colour functions share two tables in an anonymous namespace. ColorToString and StringToColor
 * both search the named-colour list in order, and ColorToRGB indexes the system colour table. None
 * of these functions keeps state between calls.
 */
#include "reports/profiles/report_profile.h"

#include "settings/global_routines.h"

#include <QDateTime>
#include <iterator>

namespace ovl {

bool TTemplateVariables::add(const TTemplateVariableItem &item)
{
    // Duplicates are found by a linear scan through find, so adding n variables costs O(n²)
    // comparisons; the match is exact and case-sensitive.
    if (find(item.ItemVariable))
        return false;
    // Appending keeps insertion order, which items() and iteration expose.
    m_items.append(item);
    return true;
}

// Returns a pointer into m_items; a later add or clear may reallocate or empty the list, so the
// pointer must not be kept across them.
const TTemplateVariableItem *TTemplateVariables::find(const QString &variable) const
{
    for (const TTemplateVariableItem &item : m_items)
        if (item.ItemVariable == variable)
            return &item;
    return nullptr;
}

// Delegates to the clock-taking constructor with the current local time, so both paths set the id
// and the creation date the same way.
TReportProfile::TReportProfile() : TReportProfile(QDateTime::currentDateTime()) {}

TReportProfile::TReportProfile(const QDateTime &now)
{
    const QTime t = now.time();
    // Only the time of day enters the id: 14:05:09 gives 14*10000 + 5*100 + 9 = 140509, so ids run
    // from 0 to 235959 and carry no date.
    FTemplateID = t.hour() * 10000 + t.minute() * 100 + t.second();
    FTemplateCreationDate = DateTimeToTDateTime(now);
}

const TReportPageItem *TReportProfile::findPage(const TReportPages &pages, int id)
{
    // A logarithmic map lookup; the returned pointer points into the map and stays valid until
    // that entry is erased or the map is destroyed.
    const auto it = pages.find(id);
    return it == pages.end() ? nullptr : &it->second;
}

namespace {

// One identifier and its value, searched by both conversion directions.
struct NamedColor
{
    const char *name;
    quint32 value;
};

// The colour identifiers of the profile file: sixteen base colours, four more and the
// system colours (0xFF000000 + the desktop's colour index), then "no colour" and
// "default".
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clScrollBar", 0xFF000000}, {"clBackground", 0xFF000001}, {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003}, {"clMenu", 0xFF000004}, {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006}, {"clMenuText", 0xFF000007}, {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009}, {"clActiveBorder", 0xFF00000A}, {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F}, {"clBtnShadow", 0xFF000010}, {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012}, {"clInactiveCaptionText", 0xFF000013}, {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016}, {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018}, {"clHotLight", 0xFF00001A}, {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C}, {"clMenuHighlight", 0xFF00001D}, {"clMenuBar", 0xFF00001E},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
};

// What the desktop shows for each system colour index (a light theme).
constexpr quint32 kSystemColorRGB[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600,
    0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
};

} // namespace

QString ColorToString(TColor color)
{
    const auto value = static_cast<quint32>(color);
    // Identifiers are searched in table order; only a value with no identifier falls through to
    // the hexadecimal form.
    for (const NamedColor &c : kNamedColors)
        if (c.value == value)
            return QString::fromLatin1(c.name);
    // Example: 0x123456 has no identifier and becomes "$00123456"; width 8 with fill '0' pads to
    // eight digits, and toUpper turns any a to f into capitals.
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString &text, bool *ok)
{
    // Surrounding white space is ignored and identifiers match in any case, so " CLWHITE " reads
    // as clWhite.
    const QString t = text.trimmed();
    for (const NamedColor &c : kNamedColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return static_cast<TColor>(c.value);
        }
    // good starts false, so an empty text, which takes none of the branches below, reads as not
    // ok.
    bool good = false;
    quint32 value = 0;
    // Hexadecimal: "$FF" and "0xff" both give 255; toUInt fails on a stray character or a value
    // beyond 32 bits, leaving good false.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toUInt(&good, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toUInt(&good, 16);
    else if (!t.isEmpty()) {
        // Decimal accepts the whole signed and unsigned 32-bit range; a negative value wraps on
        // the cast, so "-1" gives 0xFFFFFFFF.
        const qint64 v = t.toLongLong(&good, 10);
        good = good && v >= -2147483648LL && v <= 4294967295LL;
        value = static_cast<quint32>(v);
    }
    *ok = good;
    // ok must point to a bool, because it is written on every path; a failed read returns 0.
    return good ? static_cast<TColor>(value) : 0;
}

TColor ColorToRGB(TColor color)
{
    const auto value = static_cast<quint32>(color);
    // Only values whose top byte is 0xFF are system colours; the low byte indexes kSystemColorRGB,
    // so 0xFF000005 reads entry 5.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = value & 0xFFu;
        // An index past the table's end falls through unchanged, as do clNone, clDefault and every
        // plain colour.
        if (index < std::size(kSystemColorRGB))
            return static_cast<TColor>(kSystemColorRGB[index]);
    }
    return color;
}

} // namespace ovl
