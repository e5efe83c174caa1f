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
// A number read from the file for the key, kept in the range the settings allow.
int clampSetting(const QString &key, int value);
// The keys whose values are secrets.
const QStringList &secretKeys();
// Gives every keyed field of s its read default: a new settings object holds the same
// values a file without the key would give, so a first start writes those.
void applyKeyDefaults(TApplicationSettingsObject &s);

} // namespace ovl
