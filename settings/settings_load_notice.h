#pragma once
// What reading the settings file has to tell the user although the settings are
// usable: the file held no settings at all (it was set aside, and the defaults start in
// a new file), or lists past a sane size were cut.
#include "platform/ini/ini_file.h"

#include <QString>
#include <vector>

namespace ovl {

// Left by TApplicationSettingsObject::LoadSettings in its LoadNotice after everything
// that could be read was read; empty when there is nothing to tell.
struct SettingsLoadNotice
{
    QString SettingsFile;
    QString KeptAs;               // where the file without settings was kept (empty: not so)
    std::vector<IniListCut> Cuts; // lists cut for their size

    bool empty() const { return KeptAs.isEmpty() && Cuts.empty(); }
};

} // namespace ovl
