#include "ValxBuild.h"
#include "ValxFMain.h"
#include "ValxMCheck.h"

int main(int argc, char **argv)
{
    return SidiRunProgram(ValxBuild(), argc, argv, [](TfmValxMain &fm) {
        fm.dmCheck = new TdmValxCheck(fm.Connection(), &fm);
    });
}
