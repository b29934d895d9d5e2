#pragma once
// PlotStyleRef: the plot-style name id that entities and layers keep in their implementation,
// and the two helpers that name a plot style and find one by name.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

template <class TBase>
class PlotStyleRef : public TBase {
public:
  // The entry of the "ACAD_PLOTSTYLENAME" dictionary; meaningful for a plot style by id.
  OdDbObjectId m_plotStyleNameId;
};

// The plot-style name: empty without a database. In colour-dependent mode by the colour index
// (an index with bit 0x8000 set or above 256 counts as 256): "ByBlock" for 0, "ByLayer" for
// 256, else "Color_%d". In named mode the name under which the "ACAD_PLOTSTYLENAME" dictionary
// holds the id, or its default entry for a null id; "Normal" without the dictionary.
OdString oddbGetPlotStyleName(OdDbDatabase* database, const OdDbObjectId& plotStyleNameId,
                              OdUInt16 colorIndex);
// The plot style of the name into `plotStyleNameId`: 122 without a database, 286 in
// colour-dependent mode, 2 when the dictionary (made when missing) does not open; eOk for a
// name it holds; a missing name gets a new place-holder entry, its id and 26.
OdResult oddbSetPlotStyleName(OdDbDatabase* database, const OdString& name,
                              OdDbObjectId& plotStyleNameId);
