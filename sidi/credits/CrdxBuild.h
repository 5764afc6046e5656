#pragma once

#include "SidiBuild.h"

// The credits program's identity and flow builder.
const TSidiBuild &CrdxBuild();
