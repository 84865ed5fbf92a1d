// What the editor's own pieces share and nobody else uses.
#pragma once

#include "geometry/gebasics.h"

#include <functional>
#include <string>

namespace plv::editor {

// Shows the prompt and reads one answer from the input; script verbs met on the way are
// carried out and the prompt is shown again. False when the answer is a cancel (Esc, or the
// input has ended).
bool readPromptAnswer(const std::wstring& prompt, std::wstring& answer);

// A running drag hears every point the cursor gives; an empty function ends the listening.
void setDragListener(std::function<void(const AcGePoint3d&)> listener);

}  // namespace plv::editor
