#pragma once

#include "SidiBuild.h"

// The evaluations program's identity and flow builder.
const TSidiBuild &ValxBuild();
