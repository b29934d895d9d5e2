#pragma once
// OdDbXrecDxfFiler: a DXF filer over the data of an xrecord. Reading walks the xrecord's chain one
// group per nextItem; writing collects the groups, which storeTo puts into an xrecord. The filer
// reports filer type 1 (copy).

#include "database/core/values/OdBagFiler.h"

class OdDbXrecord;

class OdDbXrecDxfFiler : public OdBagFiler {
public:
  // A filer reading the xrecord's data (the xrecord open for read).
  static OdSmartPtr<OdDbXrecDxfFiler> createForRead(const OdDbXrecord* xrecord,
                                                    OdDbDatabase* database);
  // A filer collecting groups for the database.
  static OdSmartPtr<OdDbXrecDxfFiler> createForWrite(OdDbDatabase* database);
  // Makes the groups written the xrecord's data (the xrecord open for write).
  void storeTo(OdDbXrecord* xrecord);

  OdDb::FilerType filerType() const override;

  // The pushed-back item again, else the next buffer of the data; returns its group code. Not to
  // be called at the end of the data (then it answers kEndOfChain).
  int nextItem() override;
  // The current item is returned again by the next read; a second push-back before a read throws
  // OdError eNotApplicable.
  void pushBackItem() override;
  OdResBufPtr readResBuf() override;
  // False while an item is pushed back, else true when no buffer is left.
  bool atEndOfData() const;
  bool atSubclassDataEnd() override;
  bool atEndOfObject() override;
  bool atExtendedData() override;
  // True (and the marker consumed) when the next item is group 100 with the name.
  bool atSubclassData(const OdString& subClassName) override;

  // 2D values are kept as 3D points with z 0.
  void writePoint2d(int groupCode, const OdGePoint2d& value, int precision = kDfltPrec) override;
  void writeVector2d(int groupCode, const OdGeVector2d& value, int precision = kDfltPrec) override;

protected:
  OdDbXrecDxfFiler() noexcept = default;

private:
  // The buffer the next read hands out (after any pushed-back item).
  const OdResBuf* peek() const;

  OdResBufPtr m_pItem;  // the buffer last read
  OdResBufPtr m_pAhead; // the buffer the next read takes
  bool m_bPushedBack = false;
};
using OdDbXrecDxfFilerPtr = OdSmartPtr<OdDbXrecDxfFiler>;
