// The boundary pipeline: turns the run's collected curves into the closed areas the pick mode
// offers. It cleans the curves, chooses the working plane, projects and moves everything into
// that plane's 2D coordinates, derives the tolerances, drives the engine through its element,
// tracing and area stages, and leaves m_FoundAreas and m_OuterLoops in the run context.
#pragma once

#include "engine/element.h"
#include "run/divdata.h"

// Told when each named step of the pipeline begins and ends; for measuring tools. Calls come
// from the thread that runs the pipeline.
class PipelineStageObserver {
public:
    virtual ~PipelineStageObserver() = default;
    virtual void StageBegin(const wchar_t* stage) = 0;
    virtual void StageEnd(const wchar_t* stage) = 0;
};
// Installs the observer (nullptr: none). Not owned.
void SetPipelineStageObserver(PipelineStageObserver* observer);

// 700 when the curves give no candidate plane (no closed area is possible), 100 in every other
// case, a cancel included; g_RunState and m_FoundAreas tell whether areas were found. The
// collected curves are freed on every path. Its stages, in order: "validate", "output layer",
// "planes", "projection", "tolerances", "split splines", "elements", "element sets",
// "closed elements", "tracing", "result", "cleanup"; a run that ends early skips the rest.
int RunBoundaryPipeline(CDivData* run);

// What RunBoundaryPipeline answers when memory ran out: the run ended without areas, with a
// message saying so.
const int RESULT_OUT_OF_MEMORY = 701;
// Appends the elements of the engine curve list to `target`, in list order: standard-mode
// splines as chains of sampled lines and arcs, every other curve as one element. Always 100.
int BuildMainElements(CDivData* run, CollectedCurveList& curves, ElementList& target);
