#pragma once
// The annotation-scale record of an object made for one annotation scale of a decomposed entity
// (a layer, a viewport): the xrecord "ASDK_XREC_ANNO_SCALE_INFO" of its extension dictionary
// holds {70, the annotation scale's id, the id of the layer to give back to the entity, 70}.

#include "database/core/OdDbObjectId.h"

// The annotation scale the object records, opening it for write (erased included); null when
// it records none. A recorded null scale un-erases the object and answers null. `layerId`, when
// given, receives the recorded layer. OdError_NotThatKindOfClass when the entry is no xrecord.
OdDbObjectId oddbReadAnnoScaleInfo(const OdDbObjectId& objectId, OdDbObjectId* layerId = nullptr);
