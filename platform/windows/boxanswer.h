// What message boxes and task dialogs share: the button names a script answers with, and the
// reading of that answer from the host's input.
#pragma once

#include <string>
#include <vector>

struct PlvBoxButton {
    int id;
    std::wstring caption;  // as shown, without the accelerator '&'
};

struct PlvBoxAnswer {
    enum Kind { Button, Link } kind = Button;
    int value = 0;           // the button id, or the link's number (from 1)
    bool fromInput = false;  // false: the default, taken for want of an answer
};

// Waits for the answer to a box with these buttons and links. "answer NAME" chooses a button
// by caption, by common name (ok, cancel, yes, no, retry, close...) or by id; "answer esc"
// cancels where the box allows it; "answer link N" clicks the N-th link. Without an answer the
// default button is taken; a wrong answer is a script error and takes the default too.
PlvBoxAnswer PlvReadBoxAnswer(const std::vector<PlvBoxButton>& buttons, int defaultId, int cancelId,
                              int linkCount);
// The common name of a standard button id ("OK", "Cancel"...), empty for others.
std::wstring PlvStandardButtonName(int id);
