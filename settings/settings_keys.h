#pragma once
// The keys of the product section of config.adf, in the order they are written.
// Shared by the reader, the writer and the tests.
#include "settings/app_settings.h"

#include <QStringList>
#include <vector>

namespace ovl {

enum class KeyKind {
    Bool, Int, Str,
    Secret,          // kept in the secret store; the file holds the key empty
    Float,           // written and read as a number with a decimal part
    FloatReadAsInt,  // written as a number, read back as a whole number
    // Lists and the current user agent, whose keys follow their own rules.
    URLHistory, AvailableTableItems, SelectedTableItems, CurrentUserAgent, UserAgents,
};

struct KeyDef
{
    const char *key = "";
    KeyKind kind = KeyKind::Int;
    bool TApplicationSettingsObject::*b = nullptr;
    int TApplicationSettingsObject::*i = nullptr;
    QString TApplicationSettingsObject::*s = nullptr;
    double TApplicationSettingsObject::*d = nullptr;
    double def = 0;          // read default of numbers and booleans
    const char *sdef = "";   // read default of texts
    int first = -1;          // a first start's value, when not the read default (never negative)
};

const std::vector<KeyDef> &productKeys();

// The range in which the program can work with a whole-number setting. One table for
// the settings file's reader and the crawl's start.
struct SettingLimit
{
    const char *key;
    int TApplicationSettingsObject::*field;
    int min, max;
    // True: the reader keeps any value and the crawl's start refuses one outside the
    // range. False: the reader brings the value into the range.
    bool checkedAtCrawlStart;
};
const std::vector<SettingLimit> &settingLimits();
const SettingLimit *settingLimit(const QString &key);
// The first crawl setting a crawl cannot start with, or null.
const SettingLimit *firstUnworkableCrawlSetting(const TApplicationSettingsObject &s);
// A number read from the file for the key, as the reader keeps it.
int clampSetting(const QString &key, int value);
// The keys whose values are secrets.
const QStringList &secretKeys();
// Gives every keyed field of s its read default: a new settings object holds the same
// values a file without the key would give, so a first start writes those.
void applyKeyDefaults(TApplicationSettingsObject &s);

} // namespace ovl
