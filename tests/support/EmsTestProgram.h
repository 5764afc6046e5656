#pragma once

// Ending the main program's block in tests that start it (header only: it needs the core
// modules, which ems_test_support does not link).
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "EmsFMain.h"
#include "EmsMAtt.h"
#include "EmsMConn.h"
#include "EmsMParams.h"

#include <functional>

namespace EmsTest {

// Deletes the main window, runs afterMainWindow, deletes the activations, parameters and
// connection modules, and clears the global connection and parameter manager.
inline void StopProgram(const std::function<void()> &afterMainWindow = {})
{
    delete fmEmsMain;
    fmEmsMain = nullptr;
    if (afterMainWindow)
        afterMainWindow();
    delete dmEmsAtt;
    dmEmsAtt = nullptr;
    delete dmEmsParams;
    dmEmsParams = nullptr;
    delete dmEmsConn;
    dmEmsConn = nullptr;
    SetBrGlobConn(nullptr);
    SetBrDefaultParamManager(nullptr);
}

} // namespace EmsTest
