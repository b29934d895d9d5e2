#pragma once
// The face record: a bounded piece of a surface, with its loops.

#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/topology/TopologyRecord.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"

class OdGeVector3d;

namespace ACIS {

class Loop;
class Shell;
class Surface;

class Face : public TopologyRecord<ColoredEntity, OdIBrFace> {
public:
  // Sense "forward", sidedness "single".
  explicit Face(File* file);
  // A face in the surface's file (else the loop's) with sense "forward" and sidedness "double";
  // every loop of the list from the first loop is given the face. Without either a file
  // throws ABException 1.
  Face(Loop* firstLoop, ENTITY* surface);

  // Next face, first loop, owning shell, subshell (kept), surface, sense, from version 105 the
  // sidedness and, for a double-sided face, its containment.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  virtual void setDoubleSided(bool doubleSided);
  virtual void setReversed(bool reversed);

  // Kind 1 and the face's position in the file's face list; 121 before it has one.
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  bool getSurfaceAsNurb(OdGeNurbSurface& surface) const override;
  OdGeSurface* getSurface() const override;
  // 60, then the kind of the surface's definition; false when the kind is 60.
  bool getSurfaceType(OdInt32& kind) const override;
  // Whether the face's normal runs with its surface's: the sense is "forward", or "reversed" on a
  // spline surface whose definition is reversed.
  bool getOrientToSurface() const override;
  OdIBrShell* getShell() const override;
  OdIBrLoop* nextLoop(OdIBrLoop* start, OdIBrLoop*& current) override;
  // The colour attributes of the face (ColoredEntity).
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;
  // The identifier of the first material attribute; false without one.
  bool getMaterial(OdUInt64& materialId) const override;
  // The matrix and three codes of the first mapper attribute; false without one.
  bool getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                         OdUInt8& autoTransform) const override;
  bool reservedQuery() const override { return false; }

  // Every material attribute of the face is removed and destroyed and a new one with the
  // identifier is appended; whether it was created.
  bool setMaterial(OdUInt64 materialId);
  // Every mapper attribute of the face is removed and destroyed and a new one is appended.
  void setMaterialMapper(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                         const OdGeMatrix3d& matrix);
  // True when the surface's definition is a plane (kind 25); the normal (when asked for) is the
  // plane's, turned round for a reversed face.
  bool isPlanar(OdGeVector3d* normal = nullptr) const;
  // The surface record, or null (also for a record of another class).
  Surface* surfaceRecord() const;
  Face* next() const;
  void setNext(Face* face);
  Loop* loop() const;
  void setLoop(Loop* loop);
  Shell* shell() const;
  void setShell(Shell* shell);
  AUXPointer& subshell() { return m_subshell; }
  AUXPointer& surface() { return m_surface; }
  const AUXPointer& surface() const { return m_surface; }
  bool isReversed() const { return m_sense.value(); }
  bool isDoubleSided() const { return m_sidedness.value(); }
  // "in" for a double-sided face inside a solid.
  bool isContainedIn() const { return m_containment.value(); }
  const OdGeInterval& uRange() const { return m_uRange; }
  const OdGeInterval& vRange() const { return m_vRange; }
  OdInt32 subentityIndex() const { return m_subentityIndex; }
  void setSubentityIndex(OdInt32 index) { m_subentityIndex = index; }

private:
  AUXPointer m_next;
  AUXPointer m_loop;
  AUXPointer m_shell;
  AUXPointer m_subshell;
  AUXPointer m_surface;
  AUXLogicalReverse m_sense;
  AUXLogicalSided m_sidedness;
  AUXLogicalContainment m_containment;
  OdGeInterval m_uRange;
  OdGeInterval m_vRange;
  OdInt32 m_subentityIndex = 0;
};

} // namespace ACIS
