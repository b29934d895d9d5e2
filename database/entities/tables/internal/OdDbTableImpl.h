#pragma once
// The data of the table entity: the block reference part, the entity grid with its overrides and
// break data, and the table content the entity's operations work on.

#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdTableDataRecords.h"
#include "database/entities/tables/OdTableEntityRecords.h"

class OdDbTable;
class OdGiDrawable;

class OdDbTableImpl : public OdDbBlockReferenceImpl {
public:
  // Every field at its default: one cell, one width and one height with both counts 0, and a new
  // empty content.
  OdDbTableImpl();

  static OdDbTableImpl* getImpl(const OdDbTable* table);

  // The first row of the kind: the title row 0, the header row 0 or 1, the first data row; -1
  // when there is none.
  OdInt32 rowOfKind(OdInt32 rowKind) const;
  // From table coordinates to world coordinates: the position, the plane of the normal and the
  // turn from the X axis to the direction (the other way round for a table whose rows run down).
  OdGeMatrix3d tableTransform(bool upward) const;

  OdDbObjectId m_tableStyleId;
  OdGeVector3d m_horizontalDirection = OdGeVector3d::kXAxis;
  // Set by the block generation and the conversion from the content.
  OdInt32 m_tableValueFlags = 0;
  // The entity grid.
  OdInt32 m_columnCount = 0;
  OdInt32 m_rowCount = 0;
  OdArray<double> m_columnWidths;
  OdArray<double> m_rowHeights;
  // Bit k: table-level property k + 1; the grid words bit k: property 40 + k, 70 + k, 100 + k.
  OdInt32 m_tableOverrideFlags = 0;
  OdInt32 m_borderColorOverrideFlags = 0;
  OdInt32 m_borderLineWeightOverrideFlags = 0;
  OdInt32 m_borderVisibilityOverrideFlags = 0;
  OdTablePropertyOverrides m_overrideValues;
  OdArray<OdArray<OdTableEntityCell>> m_cells;
  // Carried for the round trip to older releases.
  OdDbObjectId m_contentObjectId;
  OdDbObjectId m_geometryObjectId;
  OdTableBreakData m_breakData;
  // The block built for a table outside a database.
  OdSmartPtr<OdGiDrawable> m_cachedBlock;
  // Not database-resident, owned by the entity; never null.
  OdDbTableContentPtr m_content;
  OdUInt8 m_reservedByte = 0;
  OdDbObjectId m_reservedObjectId;
  OdInt32 m_reservedLongA = 0;
  bool m_reservedFlag = true;
  OdInt32 m_reservedLongB = 0;
  OdInt16 m_reservedShort = 38;
  // Non-zero when the break data came from a file.
  OdInt32 m_hasBreakData = 0;
  OdCellRange m_subSelection;
  // OdTableImplFlags.
  OdUInt8 m_implFlags = kOdTableCreatedInMemory;
  OdDbObjectIteratorPtr m_blockIterator;
};
