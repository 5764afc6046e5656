#include "BrPageChange.h"

namespace {
bool g_byProgram = false;
} // namespace

TBrProgramPageChange::TBrProgramPageChange() : m_rollback(g_byProgram, true) {}

bool BrPageChangeByProgram()
{
    return g_byProgram;
}
