// The exam season scenario (EmsSeason.h) on a fresh copy of the demo school.
#include "EmsSeason.h"

QTEST_MAIN(tst_EmsSeason)
