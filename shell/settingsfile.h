// The settings record on disk: one Boost binary archive in one settings file.
#pragma once

#include "shell/settingsdata.h"
#include "shell/settingsranges.h"

#include <boost/filesystem/path.hpp>

#include <string>

// Sets the record's version to 1.6 and writes it to the file whole or not at all; returns 100.
// A file that cannot be written keeps its old contents and the failure goes to the debug log.
int SaveSettingsFile(CSettingsData& record, const boost::filesystem::path& file);

// Reads the file into the record; returns 100. A missing, empty or unreadable file leaves the
// record as it is; a damaged, oversized or foreign-version file gives all defaults; a field out
// of range gives that field its default. The report says which of these happened.
int LoadSettingsFile(CSettingsData& record, const boost::filesystem::path& file);
int LoadSettingsFile(CSettingsData& record, const boost::filesystem::path& file,
                     SettingsLoadReport& report);

// The archive bytes of a record, as the settings file holds them.
std::string SerializeSettings(const CSettingsData& record);

// Reads archive bytes into the record. False when they are not an archive of a version-1.6
// record: the record is then given all defaults and the report says why. Fields out of range
// fall back to their own defaults and are listed in the report; the others keep what was read.
bool DeserializeSettings(const std::string& bytes, CSettingsData& record,
                         SettingsLoadReport& report);

// Where the settings file lives: settings.dat in the folder the host names for settings, else in
// $XDG_CONFIG_HOME/planivo or ~/.config/planivo.
boost::filesystem::path GetSettingsFilePath();
