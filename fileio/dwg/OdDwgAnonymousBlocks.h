#pragma once
// The anonymous blocks that entities name. A DWG read of release R13 or later erases every
// anonymous block that no hard pointer reached; a dimension or table proxy read from DXF names
// its block by group 2 only.

class OdDbDatabase;

// Each proxy entity whose DXF groups name an anonymous block record of the drawing by group 2
// gets a hard pointer to that record among its references (written with its DWG data); its DXF
// groups stay as they were read. For the end of a DXF load, while blocks keep the names the
// file gave them.
void oddbAddProxyBlockReferences(OdDbDatabase* database);

// Each proxy whose data are the DXF groups a file gave gets the objects its pointer and
// ownership groups name among its references, of the group's kind, so that a DWG save writes
// what it owns and names. For the end of a DXF load, once the groups' handles resolve.
void oddbAddProxyDxfReferences(OdDbDatabase* database);

// Marks as kept every anonymous block that a live entity names: a block reference's block, a
// dimension's block and the hard pointers of a proxy. For the end of a complete DWG load,
// before the anonymous blocks that nothing reached are erased.
void oddbKeepNamedAnonymousBlocks(OdDbDatabase* database);
