// The application context of one command run: the UI texts in the host's language, the
// settings record and what the run needs from the host.
#pragma once

#include "shell/settingsdata.h"
#include "shell/settingsranges.h"

#include <boost/any.hpp>
#include <boost/container/map.hpp>

#include <memory>
#include <string>
#include <vector>

class CAppData {
public:
    static const int kRussianLocale = 1049;

    // Reads the host's locale, builds the text table, creates and loads g_Settings and reads
    // the drawing's units; makes itself g_AppData.
    CAppData();

    // A context holding only the text table of the given locale; touches neither the host nor
    // the settings.
    explicit CAppData(int localeId);

    // Clears g_AppData and g_Settings when they still point at this context's objects, so that
    // nothing reaches them after the run.
    ~CAppData();

    CAppData(const CAppData&) = delete;
    CAppData& operator=(const CAppData&) = delete;

    // A copy of the text of the id; empty when the id is not in the table.
    std::wstring GetText(int id) const;

    // Inserts a text while the table is built; an id already present keeps its first text.
    void SetText(int id, const std::wstring& text);

    // Replaces the first "$d<n>" of the last inserted text by the value: an int stands for the
    // text of that id, a wide string for itself; an empty replacement changes nothing.
    void BindPlaceholder(int n, const boost::any& value);

    // Writes a copy of the record, with a custom tolerance below 1e-4 raised to 1e-4, to the
    // settings file; the record given is not changed.
    void SaveSettings(const CSettingsData& settings) const;

    // Reads the settings file into the record when the file exists; the report says what became
    // of the file.
    bool LoadSettings(CSettingsData& settings) const;
    bool LoadSettings(CSettingsData& settings, SettingsLoadReport& report) const;

    int GetLocaleId() const { return m_LocaleId; }
    bool IsRussian() const { return m_LocaleId == kRussianLocale; }
    std::size_t GetTextCount() const { return m_Texts.size(); }

    boost::container::map<int, std::wstring> m_Texts;
    // The progress dialog's screen RECT when it was last destroyed in this run; empty before.
    boost::any m_ProgressDialogRect;
    int m_LocaleId = 0;
    // What the load of g_Settings made of the settings file, told once at the start of the run.
    SettingsLoadReport m_SettingsLoad;

private:
    void BuildTextTable();
    void ClearGlobalPointers();

    std::unique_ptr<CSettingsData> m_Settings;
};

// The context of the current run; null outside a run.
extern CAppData* g_AppData;

// The text of the id in the current run's table; empty outside a run.
std::wstring GetRunText(int id);

// Replaces the buffer's contents by the text of the id and a terminating zero; returns 100.
int GetTextBuffer(int id, std::vector<wchar_t>& buffer);

// Replaces every occurrence of `marker` in `text` by `value`.
std::wstring ReplaceAll(std::wstring text, const std::wstring& marker, const std::wstring& value);
