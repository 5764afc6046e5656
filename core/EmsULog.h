#pragma once

#include "BrLogging.h"

// The logging categories of the exam program, one per layer ("ems.<layer>").
Q_DECLARE_LOGGING_CATEGORY(lcEmsCore)
Q_DECLARE_LOGGING_CATEGORY(lcEmsExam)
Q_DECLARE_LOGGING_CATEGORY(lcEmsReports)
