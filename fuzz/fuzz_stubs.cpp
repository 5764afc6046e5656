// Stand-ins for the framework's user-facing pieces that the fuzzed readers link against but never
// reach: the targets run without an event loop and without widgets.
#include "BrDialogs.h"

#include <cstdio>
#include <cstdlib>

// The dataset shows a failed refresh after a post from a queued call; no event loop runs here, so
// reaching this is a fault of the target itself.
void BrShowException(const std::exception &e)
{
    std::fprintf(stderr, "unexpected exception shown: %s\n", e.what());
    std::abort();
}
