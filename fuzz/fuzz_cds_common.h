#pragma once

#include "BrClientDataSet.h"
#include "BrExceptions.h"

// Reads every value of the current view through each conversion the importers use.
inline void touchEveryValue(const TBrClientDataSet &ds)
{
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (const TBrCdsField &f : ds.Fields()) {
            try {
                (void)ds.AsString(r, f.Name);
                (void)ds.AsInteger(r, f.Name);
                (void)ds.AsDateTime(r, f.Name);
            } catch (const EBrError &) {
                // a value that is no number or date: refused with a message, as it should be
            }
        }
    }
}
