#pragma once
// The data a layout adds to its page set-up: the paper-space UCS, limits, insertion base and
// extents that mirror header variables, its flags, tab, name and block record, and the two lists
// of its viewport entities (see OdDbLayoutViewports.cpp). Its filing, audit and round trip for
// older releases are in OdDbLayoutFiling.cpp.

#include "database/entities/objects/OdDbPlotSettingsImpl.h"

#include "database/core/symboltables/OdViInfo.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

class OdDbLayout;

class OdDbLayoutImpl : public OdDbPlotSettingsImpl, public OdUCSInfo {
public:
  static OdDbLayoutImpl* getImpl(const OdDbObject* object) {
    return static_cast<OdDbLayoutImpl*>(OdDbObjectImpl::getImpl(object));
  }

  OdGePoint2d m_limitsMin;
  OdGePoint2d m_limitsMax;
  OdGePoint3d m_insertionBase;
  OdGePoint3d m_extentsMin;
  OdGePoint3d m_extentsMax;
  // 0x1 PSLTSCALE, 0x2 limits checking (OdDbLayoutBase::LayoutFlags).
  OdUInt16 m_layoutFlags = 1;
  // Never filed (OdDbLayoutBase::StateFlags).
  OdUInt16 m_stateFlags = 0;
  OdInt32 m_tabOrder = 0;
  OdString m_layoutName;
  OdDbObjectId m_blockTableRecordId;
  // The viewport entities of the sheet in stored order, the overall viewport first; and the same
  // viewports with the active one first. The lists are up to date while their lengths agree.
  OdDbObjectIdArray m_viewportIds;
  OdDbObjectIdArray m_activationIds;

  // Whether the layout belongs to a database and its block is that database's model space.
  bool isModelLayout() const;
  // The viewport list empty, the activation list one null id: the next query rebuilds both.
  void resetViewportLists();
  // Rebuilds the lists from the block's viewports when their lengths differ.
  void updateViewportList();

  // The four corners of the paper and of its printable area, in paper-space drawing units:
  // lower left, upper left, upper right, lower right.
  void getPaperCorners(OdGePoint3d paper[4], OdGePoint3d printable[4]) const;

  void audit(OdDbObject* object, OdAuditInfo* auditInfo);
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};
