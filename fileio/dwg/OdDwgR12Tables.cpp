#include "fileio/dwg/OdDwgR12Tables.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include <algorithm>
#include <string_view>

OdDbObjectId* oddwgBlockTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_blockTableId;
}
OdDbObjectId* oddwgLayerTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_layerTableId;
}
OdDbObjectId* oddwgTextStyleTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_textStyleTableId;
}
OdDbObjectId* oddwgLinetypeTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_linetypeTableId;
}
OdDbObjectId* oddwgViewTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_viewTableId;
}
OdDbObjectId* oddwgUcsTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_ucsTableId;
}
OdDbObjectId* oddwgViewportTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_viewportTableId;
}
OdDbObjectId* oddwgRegAppTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_regAppTableId;
}
OdDbObjectId* oddwgDimStyleTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_dimStyleTableId;
}
OdDbObjectId* oddwgVxTableIdOf(OdDbDatabaseImpl* database) {
  return &database->m_vxTableId;
}

constexpr OdDwgR12SymbolTableIdAccessor oddwgR12SymbolTableIds[kR12SymbolTableCount] = {
    oddwgBlockTableIdOf,    oddwgLayerTableIdOf, oddwgTextStyleTableIdOf, oddwgLinetypeTableIdOf,
    oddwgViewTableIdOf,     oddwgUcsTableIdOf,   oddwgViewportTableIdOf,  oddwgRegAppTableIdOf,
    oddwgDimStyleTableIdOf, oddwgVxTableIdOf,
};

constexpr OdDwgR12RecordKind oddwgR12RecordKinds[kR12RecordKindCount] = {
    {u"AcDbSymbolTableRecord", {}, kR12NoSymbolTable},
    {u"AcDbBlockTableRecord", {}, kR12BlockTable},
    {u"AcDbLinetypeTableRecord", {}, kR12LinetypeTable},
    {u"AcDbLayerTableRecord", {}, kR12LayerTable},
    {u"AcDbTextStyleTableRecord", {}, kR12TextStyleTable},
    {u"AcDbViewTableRecord", {}, kR12ViewTable},
    {u"AcDbUCSTableRecord", {}, kR12UcsTable},
    {u"AcDbViewportTableRecord", {}, kR12ViewportTable},
    {u"AcDbRegAppTableRecord", {}, kR12RegAppTable},
    {u"AcDbDimStyleTableRecord", {}, kR12DimStyleTable},
    {u"AcDbVXTableRecord", {}, kR12VxTable},
};

constexpr OdDwgR12EntityWriterRow oddwgR12EntityWriters[kR12EntityWriterCount] = {
    {u"AcDb2LineAngularDimension", 23},
    {u"AcDb2dPolyline", 19},
    {u"AcDb2dVertex", 20},
    {u"AcDb3PointAngularDimension", 23},
    {u"AcDb3dPolyline", 19},
    {u"AcDb3dPolylineVertex", 20},
    {u"AcDbAlignedDimension", 23},
    {u"AcDbArc", 8},
    {u"AcDbAttribute", 16},
    {u"AcDbAttributeDefinition", 15},
    {u"AcDbBlockBegin", 12},
    {u"AcDbBlockEnd", 13},
    {u"AcDbBlockReference", 14},
    {u"AcDbCircle", 3},
    {u"AcDbDiametricDimension", 23},
    {u"AcDbEllipse", 5},
    {u"AcDbFace", 22},
    {u"AcDbFaceRecord", 20},
    {u"AcDbLine", 1},
    {u"AcDbMInsertBlock", 14},
    {u"AcDbOrdinateDimension", 23},
    {u"AcDbPoint", 2},
    {u"AcDbPolyFaceMesh", 19},
    {u"AcDbPolyFaceMeshVertex", 20},
    {u"AcDbPolygonMesh", 19},
    {u"AcDbPolygonMeshVertex", 20},
    {u"AcDbRadialDimension", 23},
    {u"AcDbRegion", 10},
    {u"AcDbRotatedDimension", 23},
    {u"AcDbSequenceEnd", 17},
    {u"AcDbShape", 4},
    {u"AcDbSolid", 11},
    {u"AcDbSpline", 6},
    {u"AcDbText", 7},
    {u"AcDbTrace", 9},
    {u"AcDbViewport", 24},
};

constexpr OdDwgR12EntityReaderRow oddwgR12EntityReaders[kR12EntityReaderCount] = {
    {u"AcDbLine", 0},      {u"AcDbPoint", 0},        {u"AcDbCircle", 0},
    {u"AcDbShape", 0},     {u"AcDbEllipse", 0},      {u"AcDbSpline", 0},
    {u"AcDbText", 0},      {u"AcDbArc", 0},          {u"AcDbTrace", 0},
    {u"AcDbRegion", 0},    {u"AcDbSolid", 0},        {u"AcDbBlockBegin", 0},
    {u"AcDbBlockEnd", 0},  {u"AcDbMInsertBlock", 0}, {u"AcDbAttributeDefinition", 0},
    {u"AcDbAttribute", 0}, {u"AcDbSequenceEnd", 0},  {u"", 0},
    {u"AcDbPolyline", 0},  {u"AcDbVertex", 0},       {u"AcDbLine", 10},
    {u"AcDbFace", 10},     {u"AcDbDimension", 10},   {u"AcDbViewport", 16},
};

namespace {

constexpr bool writersAreSorted() {
  for (std::size_t i = 1; i < kR12EntityWriterCount; ++i) {
    if (!(std::u16string_view(oddwgR12EntityWriters[i - 1].className) <
          std::u16string_view(oddwgR12EntityWriters[i].className)))
      return false;
  }
  return true;
}
// The writer's binary search depends on it.
static_assert(writersAreSorted());

} // namespace

const OdDwgR12EntityWriterRow* oddwgR12FindEntityWriter(const OdChar* className) {
  if (!className)
    return nullptr;
  const std::u16string_view name(className);
  const auto* end = std::end(oddwgR12EntityWriters);
  const auto* row =
      std::lower_bound(std::begin(oddwgR12EntityWriters), end, name,
                       [](const OdDwgR12EntityWriterRow& entry, std::u16string_view key) {
                         return std::u16string_view(entry.className) < key;
                       });
  if (row == end || std::u16string_view(row->className) != name)
    return nullptr;
  return row;
}

const OdDwgR12EntityReaderRow* oddwgR12EntityReader(OdInt32 entityCode) {
  if (entityCode < 1 || entityCode > OdInt32(kR12EntityReaderCount))
    return nullptr;
  return &oddwgR12EntityReaders[entityCode - 1];
}
