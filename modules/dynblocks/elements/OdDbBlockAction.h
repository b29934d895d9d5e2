#pragma once
// OdDbBlockAction: the base of the elements that change a dynamic block's geometry when a
// parameter changes. An action holds a selection of the block's entities and elements, its place
// in the block editor and a filed list of values; it finds the parameter that drives it (the
// source of its first incoming edge not traversed in reverse) and transforms its selection in the
// representation of the block reference being evaluated.

#include "modules/dynblocks/elements/OdDbBlockElement.h"

#include "geometry/values/OdGePoint3d.h"

class OdDbBlockParameter;

class OdDbBlockAction : public OdDbBlockElement {
  OD_DB_DECLARE_CLASS(OdDbBlockAction)

public:
  // Whether the mode byte is not 0; nothing here asks it.
  bool canActivate() const override;

  // Where the action stands in the block editor; no open check.
  virtual OdGePoint3d location() const;
  virtual void setLocation(const OdGePoint3d& location);
  // Read gate. The source of the first incoming edge of the action's node, in list order,
  // without the traversed-in-reverse flag; 0 without one (or without graph).
  virtual OdDbEvalNodeId drivingNodeId() const;
  // Appends the selected ids, in order, that are not elements of the action's graph; each is
  // opened for read (the object model's error for one that cannot be). Returns the array.
  virtual OdDbObjectIdArray& selectedEntities(OdDbObjectIdArray& entities) const;
  // The driving node opened in the mode; null without one, OdError_NotThatKindOfClass when it
  // is no parameter.
  virtual OdSmartPtr<OdDbBlockParameter> drivingParameter(OdDb::OpenMode mode) const;

  // The selection: entities of the block and elements of its graph. Read and write gates.
  OdDbObjectIdArray selection() const;
  void setSelection(const OdDbObjectIdArray& selection);

  // After the element's fields: the location, the selection (a count whose low 16 bits count,
  // then soft pointers), the value list (likewise, 32-bit values).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockAction", 70 and the 91 values, 71 and the 330 ids, 1010 the location. A list ends
  // at the first group that is not its entry and keeps what it read.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockAction(OdDbObjectImpl* impl) noexcept : OdDbBlockElement(impl) {}
};
using OdDbBlockActionPtr = OdSmartPtr<OdDbBlockAction>;
