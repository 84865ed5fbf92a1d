// The editor's services in one include: the command line, prompts, selection sets, system
// variables, documents, views, input points, jigs and transient graphics.
#pragma once

#include "editor/adsdefs.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/jig.h"
#include "editor/keywords.h"
#include "editor/prompts.h"
#include "editor/selection.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "editor/winmsgfilter.h"
#include "runtime/rxcommands.h"
