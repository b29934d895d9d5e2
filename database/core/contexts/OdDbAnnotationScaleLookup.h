#pragma once
// The annotation scale an object records: an xrecord of its extension dictionary whose group-340
// items name scale objects of the scale list. Paper-space viewports record theirs under
// "ASDK_XREC_ANNOTATION_SCALE_INFO".

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"

class OdDbDatabase;
class OdDbObject;

// The first scale of the scale list (made with the default scales when missing) whose unit-scale
// flag is set; null when none is. OdError_NotThatKindOfClass for a list of another class; entries
// of another class are passed over.
OdSmartPtr<OdDbScale> oddbFindUnitScale(OdDbDatabase* database);

// The context of "ACDB_ANNOTATIONSCALES" named by the last scale the record names that opens
// (340 items naming objects of other classes, such as a per-scale layer's source layer, are
// passed over).
// A name the collection does not know answers null. Without a usable record: the context of the
// unit scale's name (or "1:1"), else the collection's current context, else its first.
// OdError_NotThatKindOfClass for objects of an unexpected class on the way.
OdDbAnnotationScalePtr oddbGetAnnotationScale(const OdDbObject* object,
                                              const OdString& xrecordName);
