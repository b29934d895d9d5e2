#pragma once
// Merging the scales that cloning brings into a database's scale list "ACAD_SCALELIST"
// (OdDbScaleListMerge.cpp).

#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/containers/OdArray.h"

// Merges the incoming scale copies ({source scale, copy}, as the mapping lists them) into the
// destination's scale list: a copy equal to a scale of its name (both units within 1e-10) is
// resolved onto it (policy 2: it takes that scale's identity; else it is discarded), any other is
// added under the key "*A" with a name that does not clash: "_" and a counter, or "_XREF" while an
// external reference is bound. Each pair is assigned back as owner translated; discarded copies
// go to the list. Nothing when the scale list does not open for write. OdError_NotThatKindOfClass
// for a copy that is no scale.
void oddbMergeScaleList(const OdDbObjectId& scaleListId, const OdArray<OdDbIdPair>& pairs,
                        OdDbIdMapping& idMapping, OdArray<OdDbObjectPtr>& discarded);
// The candidate name for the counter: while bound "base_XREF" (counter below 2) or
// "base_XREF(counter)"; otherwise the base (counter 1 or less) or "base_(counter - 1)".
OdString oddbMangleScaleName(const OdString& base, bool boundXref, OdInt32 counter);
// Whether the name has the suffix form ("base_XREF" or "base_XREF(n)" while bound, "base_n"
// otherwise), with its base and the counter it stands for (n while bound, n + 1 otherwise, so that
// the name is its own first candidate; 1 without digits). Without the form the base is the whole
// name and the counter 1.
bool oddbParseScaleName(const OdString& name, bool boundXref, OdString& base, OdInt32& counter);
