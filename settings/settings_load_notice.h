#pragma once
// What reading the settings file has to tell the user although the settings are
// usable: the file held no settings at all (it was set aside, and the defaults start in
// a new file), or lists past a sane size were cut.
#include "platform/ini/ini_file.h"

#include <QString>
#include <stdexcept>
#include <vector>

namespace ovl {

// Thrown by TApplicationSettingsObject::LoadSettings after everything that could be
// read was read: the settings object is ready for use.
class SettingsLoadNotice : public std::runtime_error
{
public:
    SettingsLoadNotice(const QString &settingsFile, const QString &keptAs, std::vector<IniListCut> cuts)
        : std::runtime_error("settings file notice"), SettingsFile(settingsFile), KeptAs(keptAs),
          Cuts(std::move(cuts))
    {
    }
    QString SettingsFile;
    QString KeptAs;               // where the file without settings was kept (empty: not so)
    std::vector<IniListCut> Cuts; // lists cut for their size
};

} // namespace ovl
