// A source of the platform layer that includes what it may not: a writer and a screen.
#include "core/carriers/cl_ctt.h"
#include "core/platform/db.h"
#include "gui/widgets/grelha.h"
