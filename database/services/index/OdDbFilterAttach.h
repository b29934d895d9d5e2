#pragma once
// Attaching filters to block references: the reference's extension dictionary holds the
// dictionary "ACAD_FILTER" (hard owner of its entries), which holds a spatial filter under
// "SPATIAL" and any other filter under an anonymous key.

#include "runtime/text/OdString.h"

class OdDbBlockReference;
class OdDbFilter;

// Stores the filter under "SPATIAL" for a spatial filter (replacing one stored before), else
// under a new anonymous key.
void oddbAttachFilter(OdDbBlockReference* reference, OdDbFilter* filter);
// Stores the filter under the key in the reference's "ACAD_FILTER" dictionary, creating the
// extension dictionary and "ACAD_FILTER" when missing; a filter not yet in the database is added
// and owned by that dictionary. OdError_NotThatKindOfClass where a dictionary is expected.
void oddbStoreFilter(OdDbBlockReference* reference, OdDbFilter* filter, const OdString& key);
