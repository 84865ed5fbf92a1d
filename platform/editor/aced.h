// The editor's services in one include: the command line, prompts, selection sets, system
// variables and documents.
#pragma once

#include "editor/adsdefs.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/keywords.h"
#include "editor/prompts.h"
#include "editor/selection.h"
#include "editor/sysvars.h"
#include "runtime/rxcommands.h"
