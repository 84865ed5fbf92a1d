#include "run/selectobjects.h"

#include "engine/debugoutput.h"
#include "run/divdata.h"
#include "run/namecompare.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/settingsdata.h"

#include "editor/docman.h"
#include "editor/selection.h"
#include "engine/elementlist.h"

#include <string>

namespace {

const int kTextSelectPrompt = 0;
const int kTextSettingsKeyword = 200;
const int kTextAboutKeyword = 205;
const int kTextKeywordList = 250;

SettingsSheetRunner g_SettingsSheetRunner = nullptr;

std::wstring RunText(int id)
{
    return g_AppData != nullptr ? g_AppData->GetText(id) : std::wstring();
}

typedef struct resbuf* (*KeywordCallback)(const ACHAR*);

// Installs the prompt's keyword callback and puts the one installed before back on every way
// out of the prompt.
class KeywordCallbackScope {
public:
    explicit KeywordCallbackScope(KeywordCallback callback)
    {
        acedSSGetKwordCallbackPtr(&m_Previous);
        acedSSSetKwordCallbackPtr(callback);
    }
    ~KeywordCallbackScope() { acedSSSetKwordCallbackPtr(m_Previous); }
    KeywordCallbackScope(const KeywordCallbackScope&) = delete;
    KeywordCallbackScope& operator=(const KeywordCallbackScope&) = delete;

private:
    KeywordCallback m_Previous = nullptr;
};

// The confirmed working copy becomes the live settings and is saved at once, so that a later
// cancel of the selection keeps it.
void RunSettingsKeyword()
{
    if (g_SettingsSheetRunner == nullptr || g_Settings == nullptr)
        return;
    CSettingsData workingCopy(*g_Settings);
    if (g_SettingsSheetRunner(adsw_acadMainWnd(), workingCopy) != 1)
        return;
    *g_Settings = workingCopy;
    if (g_AppData != nullptr)
        g_AppData->SaveSettings(workingCopy);
}

}  // namespace

std::wstring BuildSelectionPrompt()
{
    std::wstring prompt = RunText(kTextSelectPrompt);
    prompt = ReplaceAll(prompt, L"$d1", RunText(kTextSettingsKeyword));
    prompt = ReplaceAll(prompt, L"$d2", RunText(kTextAboutKeyword));
    return prompt;
}

std::wstring GetSelectionKeywords()
{
    return RunText(kTextKeywordList);
}

struct resbuf* OnSelectKeyword(const ACHAR* keyword)
{
    // The host calls this from inside its prompt: nothing may leave it.
    const std::wstring chosen = keyword != nullptr ? keyword : L"";
    GuardTop(L"Selection keyword", [&] {
        if (IsSameNameNoCase(chosen, g_KeywordSettings))
            RunSettingsKeyword();
        if (IsSameNameNoCase(chosen, g_KeywordAbout))
            ShowAboutBox(adsw_acadMainWnd());
    });
    return nullptr;
}

void SetSettingsSheetRunner(SettingsSheetRunner runner)
{
    g_SettingsSheetRunner = runner;
}

int CDivData::SelectObjects()
{
    FreeElementList(m_MainElements);
    FreeElementList(m_ClosedElements);
    ClearCurves();
    m_FoundAreas.clear();
    m_OuterLoops.clear();

    KeywordCallbackScope keywordCallback(OnSelectKeyword);
    const std::wstring prompt = BuildSelectionPrompt();
    const std::wstring keywords = GetSelectionKeywords();
    const ACHAR* prompts[2] = {prompt.c_str(), L""};
    ads_name_clear(m_WorkingSet);
    const int status = acedSSGet(L"_:$:K", prompts, keywords.c_str(), nullptr, m_WorkingSet);
    if (status != RTNORM) {
        WriteDebugOutput(L"SSret: %d", status);
        ads_name_clear(m_WorkingSet);
        return RESULT_EMPTY;
    }
    Adesk::Int32 length = 0;
    if (acedSSLength(m_WorkingSet, &length) == RTNORM && length > 0)
        return RESULT_DONE;
    // An empty set is of no use to the run; it is given back to the host at once.
    acedSSFree(m_WorkingSet);
    ads_name_clear(m_WorkingSet);
    return RESULT_EMPTY;
}
