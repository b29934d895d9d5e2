/*
 * Turns symbol-table numbers, record kinds, class names and R12 entity codes into the fields and
 * constants that go with them. A record kind's row leads through its symbol-table number to an
 * accessor, which gives the address of the matching id in a database. On the writing side a class
 * name is looked up by binary search and gives an entity code; on the reading side the code is
 * itself the index, less one. The tables are constant and hold no state between calls, so what
 * must be kept in step is the order of their rows with the enum, the codes and the search.
 */
#include "fileio/dwg/OdDwgR12Tables.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include <algorithm>
#include <string_view>

// The address, not a copy of the id, is returned, so a caller can set the table id as well as read
// it. It points into the database implementation and lasts as long as that does; a null database
// is not checked for here or in the accessors below.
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

// The entries must follow OdDwgR12SymbolTable: kR12LinetypeTable is 3, so its accessor stands
// fourth. Swapped entries would still compile, as the accessors share one type, and a missing one
// would leave a null pointer at the end. The extern declaration in the header gives this array and
// the tables below external linkage, which constexpr alone would not.
constexpr OdDwgR12SymbolTableIdAccessor oddwgR12SymbolTableIds[kR12SymbolTableCount] = {
    oddwgBlockTableIdOf,    oddwgLayerTableIdOf, oddwgTextStyleTableIdOf, oddwgLinetypeTableIdOf,
    oddwgViewTableIdOf,     oddwgUcsTableIdOf,   oddwgViewportTableIdOf,  oddwgRegAppTableIdOf,
    oddwgDimStyleTableIdOf, oddwgVxTableIdOf,
};

// The row order differs from the enum's: linetype is row 2 here but symbol table 3, so go through
// the symbolTable column, not the row index. Row 0 carries -1 there, which must be tested before
// it indexes oddwgR12SymbolTableIds. The size is read low byte first: 0x44, 0x01 in the dimension
// style row give 0x0144, or 324 bytes.
constexpr OdDwgR12RecordKind oddwgR12RecordKinds[kR12RecordKindCount] = {
    {u"AcDbSymbolTableRecord", {}, kR12NoSymbolTable},
    {u"AcDbBlockTableRecord",
     {0x24, 0x10, 0x4C, 0x0F, 0x38, 0xC1, 0x92, 0x59, 0x36, 0x49, 0xDB, 0xA3,
      0xB3, 0x90, 0xCD, 0x34, 0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B,
      0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB, 0x2D, 0x00, 0xC0, 0x91},
     kR12BlockTable},
    {u"AcDbLinetypeTableRecord",
     {0x53, 0x6F, 0xE5, 0x35, 0xE3, 0x42, 0x6A, 0xEA, 0xE9, 0xE9, 0xB3, 0xEB,
      0x31, 0xE7, 0x77, 0x50, 0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E,
      0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5, 0xBF, 0x00, 0xD1, 0xF4},
     kR12LinetypeTable},
    {u"AcDbLayerTableRecord",
     {0xF1, 0x3B, 0x9B, 0x90, 0x44, 0xE2, 0x2C, 0x74, 0xFF, 0xB6, 0x3D, 0x10,
      0xE7, 0x15, 0x90, 0x04, 0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77,
      0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18, 0x29, 0x00, 0xAD, 0xC6},
     kR12LayerTable},
    {u"AcDbTextStyleTableRecord",
     {0x1D, 0xC1, 0x3E, 0x7D, 0xBC, 0x60, 0x9E, 0x88, 0xAF, 0x54, 0x38, 0x99,
      0x69, 0xFF, 0xF9, 0xE7, 0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15,
      0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF, 0xC6, 0x00, 0xD4, 0x79},
     kR12TextStyleTable},
    {u"AcDbViewTableRecord",
     {0x3E, 0xC3, 0x55, 0xA9, 0x97, 0x0B, 0x4B, 0xE1, 0xB4, 0x8B, 0x0B, 0xF7,
      0xBD, 0xB2, 0x40, 0x5A, 0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B,
      0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD, 0x99, 0x00, 0xAD, 0xAA},
     kR12ViewTable},
    {u"AcDbUCSTableRecord",
     {0x9F, 0xB5, 0x05, 0xC2, 0x7B, 0x6F, 0x33, 0xA4, 0x10, 0x18, 0x29, 0x5A,
      0x80, 0xE1, 0x9E, 0x32, 0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B,
      0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D, 0x6D, 0x00, 0xE0, 0xB4},
     kR12UcsTable},
    {u"AcDbViewportTableRecord",
     {0x09, 0x12, 0xBB, 0x9E, 0xD5, 0x23, 0x1B, 0x84, 0xB1, 0x46, 0xD4, 0x44,
      0x99, 0x9F, 0x9C, 0x72, 0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C,
      0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A, 0xFD, 0x00, 0xFF, 0x83},
     kR12ViewportTable},
    {u"AcDbRegAppTableRecord",
     {0x1E, 0xDA, 0x3D, 0xAF, 0xC9, 0x97, 0x93, 0xF3, 0xC4, 0x2C, 0xA2, 0xA9,
      0x3E, 0x86, 0xE3, 0xC5, 0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5,
      0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0, 0x25, 0x00, 0xC1, 0xDD},
     kR12RegAppTable},
    {u"AcDbDimStyleTableRecord",
     {0x4B, 0xE7, 0xC1, 0xBD, 0x36, 0x60, 0x00, 0x1A, 0x49, 0x1D, 0x34, 0x4C,
      0x8A, 0x3C, 0x3C, 0x4F, 0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F,
      0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F, 0x44, 0x01, 0xF8, 0x33},
     kR12DimStyleTable},
    {u"AcDbVXTableRecord",
     {0x1F, 0x35, 0xC9, 0x83, 0x31, 0x18, 0xA7, 0x90, 0xD4, 0x82, 0x8B, 0xAA,
      0xFA, 0x0E, 0xBB, 0x80, 0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
      0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26, 0x2B, 0x00, 0xFC, 0xC2},
     kR12VxTable},
};

// Several classes share a code, so it does not lead back to the class: AcDbBlockReference and
// AcDbMInsertBlock both give 14, for which the reader's row names AcDbMInsertBlock. Upper-case
// letters sort before lower-case ones, which puts AcDb2LineAngularDimension ahead of
// AcDb2dPolyline.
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

// A row's position is its meaning, so inserting or removing one shifts the codes after it. A class
// may appear twice: codes 1 and 21 both name AcDbLine, with the numbers 0 and 10, so the number is
// needed to tell them apart.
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

// Compares neighbours with a strict less-than, so a duplicate name fails as well as a misplaced
// one. It runs at compile time, which is why the table has to be constexpr and not merely const.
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
  // A string view cannot be made from a null pointer, hence the test before it. The view also
  // makes the comparisons below go by text instead of by address.
  const std::u16string_view name(className);
  const auto* end = std::end(oddwgR12EntityWriters);
  const auto* row =
      std::lower_bound(std::begin(oddwgR12EntityWriters), end, name,
                       [](const OdDwgR12EntityWriterRow& entry, std::u16string_view key) {
                         return std::u16string_view(entry.className) < key;
                       });
  // The search gives the first row not less than the name, which need not be a match: AcDbCurve
  // would land on AcDbDiametricDimension and is turned down here. A name after AcDbViewport gives
  // the end, which must be tested before the row is read.
  if (row == end || std::u16string_view(row->className) != name)
    return nullptr;
  return row;
}

const OdDwgR12EntityReaderRow* oddwgR12EntityReader(OdInt32 entityCode) {
  // The code comes from file data, so zero, negative and too large values are turned away before
  // the subtraction makes an index: 1 gives row 0 and 24 gives row 23.
  if (entityCode < 1 || entityCode > OdInt32(kR12EntityReaderCount))
    return nullptr;
  return &oddwgR12EntityReaders[entityCode - 1];
}
