// The product's module with a probe for end-to-end tests: script lines at the "Command:" prompt
// that hold the run's work at a chosen point until the user cancels, so that a script can act
// on the progress dialog while the work is certainly under way, and that report on the command
// line what the command frame did (the progress dialog's end code, the run state, the pick
// mode, the temporary block). Nothing here changes what the product does once it is released.
//
//   probe watch              report on every run from now on: the status the progress dialog
//                            shows when the collection and the search start, the end code,
//                            the run state, the pick mode, the temporary block and the settings
//                            file (removed when the dialog opens, so that it is there after the
//                            run only when the run saved it)
//   probe hold collection    also hold the next collections until the cancel flag is set
//   probe hold search        also hold the next searches in their first stage: until the
//                            elapsed time shows a whole second (the stage burns processor time,
//                            which is what the label shows), then until the cancel flag is set
//   probe cancel STAGE       set the cancel flag when the named stage of the next searches
//                            begins (or when the collection starts, for "collection"), as the
//                            dialog would in the middle of it, and report every stage that
//                            still begins after it: a stage that polls the flag is the last
//   probe slow release       when the probe cancels a search, it first hands the release
//                            thread an item that takes half a second to free, so that what the
//                            cancelled run leaves to that thread is still pending a while
//   probe release            stop holding and cancelling
//   probe state              the run state and the cancel flag
//   probe info               the two values the pick mode's info window shows, and whether
//                            it is shown
//   probe results            the rows the results dialog lists: index, area and perimeter as
//                            its list shows them
#include "dialogs/resultsdialog.h"
#include "run/boundarypipeline.h"
#include "run/collection.h"
#include "run/divdata.h"
#include "run/pickmessages.h"
#include "run/progressworkers.h"
#include "run/runflags.h"
#include "run/tempblock.h"
#include "run/workingdatabase.h"
#include "shell/releasethread.h"
#include "shell/runhooks.h"
#include "shell/settingsfile.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/win.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

const wchar_t* const kVerb = L"probe";
const wchar_t* const kDialogCaption = L"PLANIVO";
const int kStatusLabelId = 1236;
const int kElapsedLabelId = 1238;
// The elapsed label ends in "mm:ss.hh"; the held search waits for this reading or a later one.
const int kInfoAreaId = 1246;
const int kInfoPerimeterId = 1247;
const wchar_t* const kElapsedTarget = L"00:01.00";
const std::size_t kElapsedDigits = 8;
// A hold gives up after this long, so that a script that never cancels ends instead of hanging.
const auto kHoldLimit = std::chrono::seconds(90);
const auto kPollStep = std::chrono::milliseconds(2);

// How long the slow release item takes to free.
const auto kSlowRelease = std::chrono::milliseconds(500);

std::atomic<bool> g_HoldCollection{false};
std::atomic<bool> g_SlowRelease{false};
std::atomic<bool> g_HoldSearch{false};
std::wstring g_CancelStage;
RunHooks g_ProductHooks;
bool g_Watching = false;

void Say(const std::wstring& text)
{
    PlvCmdLineWrite(L"\n[probe] " + text);
}

const wchar_t* FlagWord()
{
    return g_CancelFlag ? L"set" : L"clear";
}

// Waits until the cancel flag is set; false when the hold gave up.
bool WaitForCancel()
{
    const auto until = std::chrono::steady_clock::now() + kHoldLimit;
    while (!g_CancelFlag) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

std::wstring LabelText(HWND dialog, int controlId)
{
    wchar_t text[300] = {};
    if (dialog)
        GetWindowTextW(GetDlgItem(dialog, controlId), text, 299);
    return text;
}

// A label of the progress dialog.
std::wstring DialogText(int controlId)
{
    return LabelText(FindWindowExW(nullptr, nullptr, nullptr, kDialogCaption), controlId);
}

void SayInfoWindow()
{
    HWND info = g_InfoDialogHwnd;
    if (!info || !IsWindow(info)) {
        Say(L"no info window");
        return;
    }
    Say(L"info window shows " + LabelText(info, kInfoAreaId) + L" and " +
        LabelText(info, kInfoPerimeterId) + (IsWindowVisible(info) ? L"" : L" (hidden)"));
}

void SayResultRows()
{
    CCulcDialog* dialog = g_ResultsDialog;
    if (!dialog || !dialog->IsWindow()) {
        Say(L"no results dialog");
        return;
    }
    CListAreaData& list = dialog->m_AreaList;
    const int rows = list.GetItemCount();
    Say(PlvFormat(L"results list %d rows", rows));
    for (int row = 0; row < rows; ++row)
        Say(L"row " + list.GetItemText(row, 0) + L" " + list.GetItemText(row, 1) + L" " +
            list.GetItemText(row, 2));
}

std::wstring ElapsedLabelText()
{
    return DialogText(kElapsedLabelId);
}

// The status that follows the given one; the dialog's thread sets it a moment after the worker
// that shows it has started.
std::wstring NextStatus(const std::wstring& previous)
{
    const auto until = std::chrono::steady_clock::now() + kHoldLimit;
    std::wstring status = DialogText(kStatusLabelId);
    while (status == previous && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollStep);
        status = DialogText(kStatusLabelId);
    }
    return status;
}

bool ElapsedReached(const std::wstring& label)
{
    return label.size() >= kElapsedDigits &&
           label.substr(label.size() - kElapsedDigits) >= kElapsedTarget;
}

// Burns processor time until the elapsed label shows the target; the label only moves with the
// process's processor time.
std::wstring BurnUntilElapsedShown()
{
    const auto until = std::chrono::steady_clock::now() + kHoldLimit;
    volatile unsigned long long sink = 0;
    std::wstring label = ElapsedLabelText();
    while (!g_CancelFlag && !ElapsedReached(label) && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 200000; ++i)
            sink = sink * 6364136223846793005ULL + 1442695040888963407ULL;
        label = ElapsedLabelText();
    }
    return label;
}

const wchar_t* TemporaryBlockWord()
{
    return FindSymbolRecord(WorkingDatabase(), g_TemporaryBlockName).isNull() ? L"missing"
                                                                              : L"there";
}

std::wstring g_CollectionStatus;

int WatchedCollection(CDivData* run, const ads_name selection, CollectedCurveMap& curves)
{
    g_CollectionStatus = DialogText(kStatusLabelId);
    Say(L"collection starts under the status \"" + g_CollectionStatus + L"\"");
    if (g_CancelStage == L"collection") {
        Say(L"cancel set as the collection starts");
        g_CancelFlag = true;
    }
    if (g_HoldCollection) {
        Say(L"collection held");
        Say(WaitForCancel() ? L"collection released by the cancel" : L"collection hold gave up");
    }
    return CollectCurves(run, selection, curves);
}

// Freed on the release thread, ahead of what the cancelled run hands over; says how much waits
// behind it once it is done.
class SlowReleaseItem : public ReleaseItem {
public:
    ~SlowReleaseItem() override
    {
        std::this_thread::sleep_for(kSlowRelease);
        Say(PlvFormat(L"slow release freed with %d items behind it",
                      static_cast<int>(PendingReleaseCount()) - 1));
    }
};

class SearchWatch : public PipelineStageObserver {
public:
    void StageBegin(const wchar_t* stage) override
    {
        const std::wstring name = stage ? stage : L"";
        if (g_CancelFlag && !m_Cancelled) {
            m_Cancelled = true;
            Say(L"the search starts with the cancel set");
        }
        if (m_Cancelled)
            Say(L"stage " + name + L" begins after the cancel");
        if (!m_Cancelled && !g_CancelStage.empty() && name == g_CancelStage) {
            Say(L"cancel set as stage " + name + L" begins");
            if (g_SlowRelease)
                ReleaseInBackground(std::unique_ptr<ReleaseItem>(new SlowReleaseItem));
            g_CancelFlag = true;
            m_Cancelled = true;
        }
        if (m_Seen)
            return;
        m_Seen = true;
        Say(L"search starts under the status \"" + NextStatus(g_CollectionStatus) + L"\"");
        Say(PlvFormat(L"search runs at priority %d", GetThreadPriority(GetCurrentThread())));
        if (g_HoldSearch)
            Hold(stage);
    }
    void StageEnd(const wchar_t*) override {}
    // A new run is watched again.
    void Rearm()
    {
        m_Seen = false;
        m_Cancelled = false;
    }

private:
    void Hold(const wchar_t* stage)
    {
        Say(PlvFormat(L"search held in stage %s; the temporary block is %s", stage,
                      TemporaryBlockWord()));
        const std::wstring first = ElapsedLabelText();
        const std::wstring reached = BurnUntilElapsedShown();
        Say(L"elapsed time went from \"" + first + L"\" to \"" + reached + L"\"");
        Say(WaitForCancel() ? L"search released by the cancel" : L"search hold gave up");
    }

    bool m_Seen = false;
    bool m_Cancelled = false;
};

SearchWatch g_SearchWatch;

int WatchedProgressDialog(int mode, HWND parent)
{
    g_SearchWatch.Rearm();
    boost::system::error_code ignored;
    boost::filesystem::remove(GetSettingsFilePath(), ignored);
    Say(PlvFormat(L"progress dialog opens in mode %d with the cancel flag %s", mode, FlagWord()));
    const int code = g_ProductHooks.RunProgressDialog(mode, parent);
    Say(PlvFormat(L"progress dialog ended with %d; run state %d", code,
                  static_cast<int>(g_RunState)));
    return code;
}

int WatchedPickingSession(CDivData* run)
{
    Say(PlvFormat(L"pick mode with %d areas", static_cast<int>(run->m_FoundAreas.size())));
    return g_ProductHooks.RunPickingSession(run);
}

void WatchedDestroyRun(CDivData* run)
{
    g_ProductHooks.DestroyRun(run);
    Say(PlvFormat(L"run ended; the temporary block is %s", TemporaryBlockWord()));
    boost::system::error_code ignored;
    Say(boost::filesystem::exists(GetSettingsFilePath(), ignored) ? L"settings saved"
                                                                  : L"settings not saved");
}

void Watch()
{
    if (g_Watching)
        return;
    g_Watching = true;
    g_ProductHooks = GetRunHooks();
    RunHooks hooks = g_ProductHooks;
    hooks.RunProgressDialog = WatchedProgressDialog;
    hooks.RunPickingSession = WatchedPickingSession;
    hooks.DestroyRun = WatchedDestroyRun;
    SetRunHooks(hooks);
    SetCollectCurvesWork(WatchedCollection);
    SetPipelineStageObserver(&g_SearchWatch);
}

bool Probe(const std::wstring& args)
{
    std::wstring rest;
    const std::wstring word = PlvFirstWord(args, &rest);
    const std::wstring what = PlvFirstWord(rest);
    if (word == L"watch") {
        Watch();
    } else if (word == L"hold" && (what == L"collection" || what == L"search")) {
        Watch();
        (what == L"collection" ? g_HoldCollection : g_HoldSearch) = true;
    } else if (word == L"cancel" && !PlvTrim(rest).empty()) {
        Watch();
        g_CancelStage = PlvTrim(rest);
    } else if (word == L"slow" && what == L"release") {
        g_SlowRelease = true;
    } else if (word == L"release") {
        g_SlowRelease = false;
        g_HoldCollection = false;
        g_HoldSearch = false;
        g_CancelStage.clear();
    } else if (word == L"info") {
        SayInfoWindow();
    } else if (word == L"results") {
        SayResultRows();
    } else if (word == L"state") {
        Say(PlvFormat(L"run state %d; cancel flag %s", static_cast<int>(g_RunState), FlagWord()));
    } else {
        PlvReportScriptError(
            L"probe needs watch, hold collection, hold search, cancel STAGE, slow release, "
            L"release, state, info or results.");
        return false;
    }
    return true;
}

// Registered while the module is loaded; the handler's code goes with the module.
struct ProbeVerb {
    ProbeVerb() { PlvRegisterScriptVerb(kVerb, Probe); }
    ~ProbeVerb()
    {
        PlvUnregisterScriptVerb(kVerb);
        SetPipelineStageObserver(nullptr);
    }
};

const ProbeVerb g_ProbeVerb;

}  // namespace
