#pragma once
// The implementations of the annotative-object extension: annotative entities, style records
// (text and dimension styles, block definitions) and multileaders, and the paper orientation
// extension's class. Each is one static object attached to its classes.

#include "database/entities/context/OdDbObjectContextPE.h"

// Annotative entities: text, multi-line text, hatch, block reference, dimension, feature control
// frame, leader.
class OdDbAnnotativeObjectPEImpl : public OdDbAnnotativeObjectPE {
public:
  // The object's own annotative test.
  bool annotative(const OdDbObject* object) const override;
  // Block references: 0, unchanged. Others get the flag written; off erases every annotation-
  // scale data object, on adds the current annotation scale when the entity has none. OdError
  // 122 without a database.
  OdResult setAnnotative(OdDbObject* object, bool annotative) const override;
  bool isShownAtAllScales(const OdDbObject* object) const override;
  OdResult setShownAtAllScales(OdDbObject* object, bool shown) const override;
};

// Style records: the flag alone.
class OdDbAnnotativeStylePE : public OdDbAnnotativeObjectPEImpl {
public:
  OdResult setAnnotative(OdDbObject* object, bool annotative) const override;
};

// Multileaders: their own field; no extended data.
class OdDbAnnotativeMLeaderPEImpl : public OdDbAnnotativeObjectPE {
public:
  bool annotative(const OdDbObject* object) const override;
  OdResult setAnnotative(OdDbObject* object, bool annotative) const override;
};

// The class of the paper orientation extension: registered only.
class OdDbPaperOrientationPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbPaperOrientationPE);
};

// Writes the annotative flag into the object's "AcadAnnotative" data, normalising the chain, and
// registers the application.
void oddbWriteAnnotativeFlag(OdDbObject* object, bool annotative);

// With "OdDbAnnotativeObjectPE" registered: registers "OdDbPaperOrientationPE" (unless it is)
// and attaches the implementations to the annotative classes; the second detaches them and
// unregisters it. The database module attaches them at start, before the object-context
// extensions, and detaches them after those at stop.
void oddbAttachAnnotativeObjectPE();
void oddbDetachAnnotativeObjectPE();
