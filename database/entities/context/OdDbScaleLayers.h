#pragma once
// Annotative entities saved to releases without annotation scales: an entity of one scale goes
// onto a copy of its layer made for that scale, named "<layer> @ <1/scale>" (numbered " (n)"
// when that name belongs to a layer made for another scale). The copy records the scale and
// the layer the entity came from in its "ASDK_XREC_ANNO_SCALE_INFO" xrecord and is marked with
// the extended data of "AcadAnnotativeDecomposition".

#include "database/core/OdDbObjectId.h"

class OdDbEntity;
class OdDbObject;
class OdString;

// Puts the entity onto the layer made for the scale (an OdDbScale's id), making it when needed.
// OdError_NotThatKindOfClass when the id is no scale.
void oddbPutOnScaleLayer(OdDbEntity* entity, const OdDbObjectId& scaleId);
// Registers the application and replaces the layer's extended data by
// 1001 app, 1000 "AnnotativeData", 1002 "{", 1070 1, 1070 1, 1002 "}".
void oddbMarkDecompositionLayer(OdDbObject* layer, const OdString& applicationName);
