// The one place that decides what a failure does to the work around it.
//
// Policy:
// - The user's cancel (the program's exception with code 755, raised by ThrowIfCancelled) passes
//   through every step. As it unwinds, owners (element lists, node graphs, hull registries) free
//   what the step held, and the step's cancel hook puts its caller's data back in order. Only the
//   top of a worker thread, of a callback the host or a window calls, or of the command stops it;
//   the work then ends quietly.
// - Any other failure (the program's exception with another code, or a standard exception) ends
//   the step it came from and nothing more: a line naming the step goes to the debugger output,
//   and the caller goes on after the step with what it has. The answer tells the few callers
//   that report such a failure to the user how the step ended.
// - Running out of memory (std::bad_alloc) and an exception of any other type pass every step
//   and are stopped at the top.
// - At the top nothing passes: a cancel ends the work quietly; anything else is written to the
//   debugger output and ends the work too. The answer tells the two apart.
#pragma once

#include "shell/mrvexception.h"

#include <utility>

enum class StepEnd {
    Completed,
    ProgramError,   // the program's exception with a code other than the cancel
    StandardError,  // a standard exception, from a library or the runtime
};

namespace guard_detail {

enum class Failure { Cancel, Program, Standard };

// Tells what the exception in flight is and writes a line naming the step for anything but a
// cancel; an exception of another type is passed on. Only for use inside a handler.
Failure SettleStepFailure(const wchar_t* step);

// Stops the exception in flight and writes a line naming the work for anything but a cancel;
// true for a cancel. Only for use inside a handler.
bool StopAtTop(const wchar_t* work) noexcept;

}  // namespace guard_detail

// Runs one step of a larger work under the policy above. `onCancel` runs before a cancel is
// passed on.
template <class Step, class OnCancel>
StepEnd GuardStep(const wchar_t* name, Step&& step, OnCancel&& onCancel)
{
    try {
        step();
        return StepEnd::Completed;
    } catch (...) {
        switch (guard_detail::SettleStepFailure(name)) {
        case guard_detail::Failure::Cancel:
            onCancel();
            throw;
        case guard_detail::Failure::Program:
            return StepEnd::ProgramError;
        case guard_detail::Failure::Standard:
            break;
        }
        return StepEnd::StandardError;
    }
}

template <class Step>
StepEnd GuardStep(const wchar_t* name, Step&& step)
{
    return GuardStep(name, step, [] {});
}

enum class WorkEnd { Completed, Cancelled, Failed };

// Runs the whole work of a thread, a callback or the command: nothing leaves it.
template <class Work>
WorkEnd GuardTop(const wchar_t* name, Work&& work) noexcept
{
    try {
        work();
        return WorkEnd::Completed;
    } catch (...) {
        return guard_detail::StopAtTop(name) ? WorkEnd::Cancelled : WorkEnd::Failed;
    }
}

// Runs a clean-up when the scope is left, however it is left: for what must be put back in
// order rather than freed, which owners do.
template <class CleanUp>
class ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp) : m_CleanUp(std::move(cleanUp)) {}
    ~ScopeExit() { m_CleanUp(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    CleanUp m_CleanUp;
};
