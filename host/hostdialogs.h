// The common dialogs as the host shows them: a file dialog prints its title and filters on
// the command line and takes its answer from an "answer" line (a file name, or esc); the
// colour dialog prints the colour it opens with and takes "answer R,G,B", OK or cancel.
#pragma once

void InstallHostDialogs();
void RemoveHostDialogs();
