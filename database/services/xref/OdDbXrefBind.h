#pragma once
// Binding an xref database into its host: the steps that bring the xref's layers, registered
// applications, shape-file styles and nested xrefs into the host, each on the one id mapping of
// the binding (source the xref, destination the host, context 4).

#include "runtime/text/OdString.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbIdMapping;
class OdDbObjectId;

// Maps the xref's tables, layer "0", "Defpoints" (the host's made when missing), the three
// standard linetypes and the named-objects dictionary onto the host's {not cloned, owner
// translated}. Nothing when both databases are one or there is no destination; OdError 122
// without a source.
void oddbMapXrefRoots(OdDbIdMapping& mapping);
// Takes the pairs of the tables, linetypes and named-objects dictionary out again (layer "0" and
// "Defpoints" stay). OdError 122 without a source.
void oddbUnmapXrefRoots(OdDbIdMapping& mapping);
// Wblock-clones every live registered application of the xref into the host's table.
void oddbBindXrefRegApps(OdDbIdMapping& mapping);
// Every plot style name of the xref maps onto the host's entry of that name, a new place holder
// entered in the host's dictionary when it has none.
void oddbBindXrefPlotStyleNames(OdDbIdMapping& mapping);
// The xref's material dictionary maps onto the host's (made when missing); a material of a name
// the host has maps onto it, the others are cloned into the host's dictionary.
void oddbBindXrefMaterials(OdDbIdMapping& mapping);
// Wblock-clones every layer of the xref that does not itself depend on an xref; each clone
// depends on the mapping's xref block (bit 0x10). The name is not used.
void oddbBindXrefLayers(OdDbIdMapping& mapping, const OdString& blockName);
// The xref's scale list maps onto the host's (made when missing) and every scale of it is
// cloned into the host's list; the translation then merges equal scales onto the host's and
// renames clashing ones.
void oddbBindXrefScales(OdDbIdMapping& mapping);
// Shape-file styles of the xref whose font file the host already uses for a shape-file style
// map onto the host's style instead of being cloned; such a host style that depends on this
// xref block becomes resolved (0x20).
void oddbBindXrefShapeStyles(OdDbIdMapping& mapping, const OdDbObjectId& xrefBlockId);
// The xrefs of the xref become xref blocks of the host, listed as nested in `block`; overlays,
// references back to the host and references that close a cycle map onto the host's sink block
// (the last two with warning 625). Nested blocks of a former load that are no longer nested and
// have no references are erased.
void oddbBindNestedXrefs(OdDbIdMapping& mapping, OdDbBlockTableRecord* block);
// Looks a nested xref's path up from the xref database; a relative path found is rewritten
// relative to the host's folder. Absolute paths (':' or a leading '/') stay.
void oddbResolveNestedXrefPath(OdString& path, OdString& found, OdDbDatabase* xrefDatabase,
                               OdDbDatabase* host);
// Message 625 with the two names through the host's services, handed to their warning.
void oddbWarnCircularXref(OdDbDatabase* host, const OdString& from, const OdString& to);
