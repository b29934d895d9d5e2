#pragma once
// Filing that view and viewport records share; defined with the abstract view record.

class OdDbAbstractViewTableRecordImpl;
class OdDbDwgFiler;
class OdDbDxfFiler;

// The DWG UCS block of AC1015 and later: origin, X and Y axes, elevation, orthographic type,
// named and base UCS.
void oddbReadViewUcsDwg(OdDbAbstractViewTableRecordImpl* impl, OdDbDwgFiler* filer);
void oddbWriteViewUcsDwg(const OdDbAbstractViewTableRecordImpl* impl, OdDbDwgFiler* filer);

// Reads a DXF group both records carry alike: the UCS (79, 110 to 112, 146), the render mode
// (281) and the background, named and base UCS, visual style and sun ids. False for any other.
bool oddbReadViewCommonDxfGroup(OdDbAbstractViewTableRecordImpl* impl, OdDbDxfFiler* filer,
                                int groupCode);
