// The common dialogs as the host shows them: a file dialog prints its title and filters on
// the command line and takes its answer from an "answer" line (a file name, or esc).
#pragma once

void InstallHostDialogs();
void RemoveHostDialogs();
