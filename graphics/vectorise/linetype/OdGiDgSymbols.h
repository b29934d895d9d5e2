#pragma once
// The recording of a complex linetype's symbol: OdGiDgSymContainer is a geometry recorder that
// also records whole lightweight polylines (record 6) and trait changes (record 19) and drops
// shapes, images and metafiles; OdGiDgSymDrawable holds one recording with its extents. Records
// are memory images for this process (see OdGiGeometryRecorder).
//
// Record 6: closed (1 byte), normal (3 doubles), thickness, constant width, extra flag (1 byte),
// elevation, count (uint32), count vertex records of 64 bytes (segment type int32, 4 zero bytes,
// start and end point, bulge, start and end width), a transform flag (1 byte) and the 16 doubles
// of the transform when set, first segment and segment count (uint32). Record 19: the kind
// (uint32) and its value: kind 1 a sub-kind (uint16) and a colour index (uint16, sub-kind 16) or
// colour value (uint32, sub-kind 32); other kinds a 32-bit value.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/record/OdGiGeometryRecorder.h"

class OdGiContext;

class OdGiDgSymContainer : public OdGiGeometryRecorder {
public:
  enum : OdInt32 { kPlineRecord = 6, kTraitRecord = 19 };
  // Trait kinds (record 19) and the bits of traitKinds.
  enum : OdUInt32 {
    kColourTrait = 0x1,
    kFillTypeTrait = 0x8,
    kLineWeightTrait = 0x10,
    kDrawFlagsTrait = 0x1000,
    kSecondaryColourTrait = 0x20000,
  };
  // Sub-kinds of a colour record.
  enum : OdUInt16 { kColourIndex = 16, kColourValue = 32 };

  // Starts a trait record of the kind; the caller writes its value.
  void putTrait(OdUInt32 kind);
  OdUInt32 traitKinds() const { return m_traitKinds; }
  void resetTraitKinds() { m_traitKinds = 0; }
  // The length of the last recording.
  OdUInt64 recordedLength() const { return m_recordedLength; }
  void setRecordedLength(OdUInt64 length) { m_recordedLength = length; }

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                 const OdGiTextStyle*, const OdGeVector3d*) override {}
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                       const OdGiRasterImage*, const OdGePoint2d*, OdUInt32, bool, double, double,
                       double) override {}
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                    const OdGiMetafile*, bool, bool) override {}

private:
  OdUInt32 m_traitKinds = 0;
  OdUInt64 m_recordedLength = 0;
};

// A symbol drawable: never drawn by a vectoriser, only played.
class OdGiDgSymDrawable : public OdGiDrawable {
public:
  ~OdGiDgSymDrawable() override;

  DrawableType drawableType() const override { return kGeometry; }
  bool isPersistent() const override { return false; }
  OdDbStub* id() const override { return nullptr; }
  void setGsNode(OdGsCache* gsNode) override { m_pGsNode = gsNode; }
  OdGsCache* gsNode() const override { return m_pGsNode; }
  // The recorded extents; eNotApplicable while they are empty.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

  OdGiDgSymContainer& container() { return m_container; }
  void setExtents(const OdGeExtents3d& extents) { m_extents = extents; }

protected:
  OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool subWorldDraw(OdGiWorldDraw*) const override { return true; }
  void subViewportDraw(OdGiViewportDraw*) const override {}
  OdUInt32 subViewportDrawFlags(OdGiViewportDraw*) const override { return 0; }

private:
  OdGsCache* m_pGsNode = nullptr;
  OdGeExtents3d m_extents;
  OdGiDgSymContainer m_container;
};

// A new, empty symbol drawable.
OdGiDrawablePtr odgiNewSymbolDrawable();
// Records the drawable into the symbol drawable (one made by odgiNewSymbolDrawable) through the
// context; false when drawing throws or draws nothing (the symbol is then not kept).
bool odgiRecordSymbol(OdGiDrawable& symbolDrawable, const OdGiDrawable& drawable,
                      OdGiContext* context);
