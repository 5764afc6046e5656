#include "CrdxBuild.h"
#include "ValxFMain.h"

int main(int argc, char **argv)
{
    return SidiRunProgram(CrdxBuild(), argc, argv);
}
