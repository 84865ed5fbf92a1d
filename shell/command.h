// The command behind PLANIVO and PLVO: the frame of one run.
#pragma once

// Never lets an exception reach the host.
void RunMainCommand();

const int PROGRESS_MODE_RUN = 100;
