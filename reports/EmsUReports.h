#pragma once

class TBrReportRunner;
class TdmEmsAtt;
class TfmEmsMain;
class QWidget;

// Ties the report data module to the main program: the module is created on the main window's
// first activation, bound to the report runner of the "Stampe" item, and its statements follow
// the parameters after the parameter dialog.
void EmsSetupReports(TfmEmsMain *main, TdmEmsAtt *catalogue);
// The runner of the report tree "EMS" (created with the module).
TBrReportRunner *EmsReportRunner();
// The "Stampe" window: the report tree of the program (opened, or brought to front).
QWidget *EmsOpenReportWindow();
