#include "EmsULog.h"

Q_LOGGING_CATEGORY(lcEmsCore, "ems.core")
Q_LOGGING_CATEGORY(lcEmsExam, "ems.exam")
Q_LOGGING_CATEGORY(lcEmsReports, "ems.reports")
