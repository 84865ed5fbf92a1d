// The range every stored setting must keep, and what a load of the settings file tells the user.
#pragma once

#include "shell/settingsdata.h"

#include <string>
#include <vector>

// What became of the settings file when a run read it.
struct SettingsLoadReport {
    enum Outcome {
        kNoFile,        // nothing to read: the record keeps its values
        kRead,          // read; fields out of range (if any) fell back to their defaults
        kOtherVersion,  // a record of another version: all defaults
        kUnusable,      // damaged, empty or unreadable: all defaults
    };
    Outcome outcome = kNoFile;
    std::vector<int> resetFields;  // fields of the range table reset to their defaults
    std::wstring problem;          // why the file was not used, for the debug log
};

// Gives every field of the record that lies outside its range its own default and answers
// which fields those were; the other fields keep their values.
std::vector<int> ResetOutOfRangeFields(CSettingsData& record);

// The name a user knows a field of the range table by, in English or in Russian.
std::wstring SettingsFieldName(int field, bool russian);

// The line the command line shows at the start of a run about the settings file; empty when
// the file was read whole or there was none.
std::wstring SettingsLoadNote(const SettingsLoadReport& report, bool russian);
