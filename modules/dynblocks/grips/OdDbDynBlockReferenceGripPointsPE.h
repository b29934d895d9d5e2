#pragma once
// OdDbDynBlockReferenceGripPointsPE: the grips of every block reference while "ExDynamicBlocks" is
// loaded. A dynamic block reference offers one grip per shown grip element of its definition,
// placed where the reference's own parameter values put it: dragging one changes the parameter
// and re-evaluates the reference, a flip grip flips on a click, and a visibility or lookup grip
// opens a menu of its states. Every reference also gets a grip at its insertion point (unless a
// dynamic grip lies there) and one per visible attribute whose position is not locked. The grip
// records carry an OdDbSBAppData and the operations that draw the grips' glyphs, release the app
// data, flip and open menus.
//
// Flags of the records: kInsertionGripFlags on the insertion and attribute grips, kDynamicGripFlags
// on the dynamic ones, with kMenuGripFlags added on visibility and lookup grips.

#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/entities/base/OdDbGripPointsPE.h"
#include "runtime/text/OdString.h"

// What a grip record of the extension tells its operations: the grip element (of the reference's
// graph copy) and context of a dynamic grip, the parameter, property and menu entries of a
// visibility or lookup grip, and the number of an attribute grip. Registered as "OdDbSBAppData" by
// "ExDynamicBlocks"; created with count 1.
class OdDbSBAppData : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbSBAppData)

public:
  // The grip's context is held counted: it outlives a context the reference takes in its place.
  OdDbBlockRepresentationContextPtr context;
  // Null for the insertion and attribute grips.
  OdDbBlockGripPtr gripNode;
  // Visibility and lookup grips: the parameter the grip drives and its property.
  OdDbBlockParameterPtr parameter;
  OdString propertyName;
  // The menu entries of a visibility or lookup grip.
  OdArray<OdString> values;
  // -1: the insertion grip; 0 and up: the number of the attribute among the movable ones.
  OdInt32 attributeIndex = -1;
};
using OdDbSBAppDataPtr = OdSmartPtr<OdDbSBAppData>;

class OdDbDynBlockReferenceGripPointsPE : public OdDbGripPointsPE {
public:
  static constexpr OdUInt32 kInsertionGripFlags = 0x80;
  static constexpr OdUInt32 kDynamicGripFlags = 0x5;
  static constexpr OdUInt32 kMenuGripFlags = 0x42;
  // Colour indices of the glyphs by draw type (0 normal, 1 hover, 2 hot, 3 drag).
  static constexpr OdUInt16 kDynamicGripColor = 4;
  static constexpr OdUInt16 kPlainGripColor = 5;
  static constexpr OdUInt16 kHoverGripColor = 1;
  static constexpr OdUInt16 kHotGripColor = 6;

  // Dynamic grips in node order, then the insertion grip (unless a dynamic grip lies on the
  // insertion point), then the attribute grips. eInvalidInput for no entity; OdError_NotThatKind
  // OfClass for an entity that is no block reference.
  OdResult getGripPointsWithInfo(const OdDbEntity* entity, OdDbGripDataPtrArray& grips,
                                 double viewUnitSize, OdInt32 gripSize,
                                 const OdGeVector3d& viewDirection, OdInt32 flags) const override;
  // The grips given by their app data: several move the whole reference; one dynamic grip moves
  // its grip element and evaluates the reference (eInvalidInput when that fails); the insertion
  // grip moves the reference with its attributes; an attribute grip moves that attribute.
  OdResult moveGripPointsWithInfo(OdDbEntity* entity, const OdDbVoidPtrArray& grips,
                                  const OdGeVector3d& offset, OdInt32 flags) const override;
  // The other operations answer eNotImplementedYet.
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
  OdResult getOsnapPointsWithTransform(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                       OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                       const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                       OdGePoint3dArray& snapPoints) const override;
  OdResult getSubentGripPoints(const OdDbEntity* entity, const OdDbSubentityPath& path,
                               OdDbGripDataPtrArray& grips, double viewUnitSize, OdInt32 gripSize,
                               const OdGeVector3d& viewDirection, OdInt32 flags) const override;
  OdResult moveSubentGripPoints(OdDbEntity* entity, const OdDbSubentityPathArray& paths,
                                const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                OdInt32 flags) const override;

  // Whether the grip is offered: enabled, with an owner parameter, and a visibility or lookup
  // grip, or one whose parameter drives an action (for a two-point parameter other than a flip
  // parameter, an action this grip's point drives).
  static bool gripIsShown(const OdDbBlockGrip* grip);

  // The operations the records carry.
  // The grip's glyph, filled, in eye coordinates: a square for the insertion and attribute grips
  // and kinds without a glyph of their own, an 8-point circle for a rotation grip, a triangle
  // along the orientation for a linear grip, a bar over a triangle for visibility and lookup
  // grips, a 7-point arrow for a flip grip.
  static void drawGripGlyph(OdDbGripInfo* grip, OdGiViewportDraw* viewportDraw,
                            const OdDbObjectId& entityId, OdInt32 drawType,
                            const OdGePoint3d* point, OdInt32 gripSize);
  // Statuses 1 and 2 release the record's app data.
  static void releaseGripAppData(OdDbGripInfo* grip, const OdDbObjectId& entityId, OdInt32 status);
  // A popup menu of the states of each visibility or lookup grip (item ids 1, 2 ...); the last one
  // is handed out, its app data remembered for applyGripMenuChoice.
  static OdResult showGripMenu(const OdDbGripDataPtrArray& grips, const OdDbObjectId& entityId,
                               HMENU__*& menu, OdDbGripMenuCallback& callback);
  // Sets the chosen state of the remembered grip and evaluates its reference; a choice of 0 or
  // beyond the entries changes nothing. The remembered app data is forgotten in every case.
  static void applyGripMenuChoice(OdUInt32 menuItemId);
  // A click on a flip grip flips it and evaluates the reference: eGetNewGripPoints when the
  // evaluation succeeds, else its result. eOk with context flag bit 0 set or for another grip.
  static OdResult flipGripHotGrip(OdDbGripInfo* grip, const OdDbObjectId& entityId,
                                  OdInt32 contextFlags);
};
