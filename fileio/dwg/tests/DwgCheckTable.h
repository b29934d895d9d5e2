#pragma once
// Test support: the independent reader's table of the corpus drawings (dwg-check.tsv) and the
// classes whose readers are complete.

#include "fileio/dwg/tests/DwgTestSupport.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dwg_test {

// Classes with complete readers: none of their objects in the corpus may become a proxy.
inline const std::set<std::string> kReadingClasses = {
    "AcDb2dPolyline",
    "AcDb2dVertex",
    "AcDb3dPolyline",
    "AcDb3dPolylineVertex",
    "AcDb3dSolid",
    "AcDbArc",
    "AcDbAttribute",
    "AcDbAttributeDefinition",
    "AcDbBlockBegin",
    "AcDbBlockEnd",
    "AcDbBlockReference",
    "AcDbBlockTable",
    "AcDbBlockTableRecord",
    "AcDbBody",
    "AcDbCellStyleMap",
    "AcDbCircle",
    "AcDbDictionary",
    "AcDbDictionaryWithDefault",
    "AcDbDimStyleTableRecord",
    "AcDbEllipse",
    "AcDbFace",
    "AcDbFaceRecord",
    "AcDbDataLink",
    "AcDbDataTable",
    "AcDbField",
    "AcDbFieldList",
    "AcDbGroup",
    "AcDbLayerTable",
    "AcDbLayerTableRecord",
    "AcDbLayout",
    "AcDbLight",
    "AcDbLightList",
    "AcDbLine",
    "AcDbLinetypeTable",
    "AcDbLinetypeTableRecord",
    "AcDbMInsertBlock",
    "AcDbMaterial",
    "AcDbMLeaderStyle",
    "AcDbMText",
    "AcDbMline",
    "AcDbMlineStyle",
    "AcDbPoint",
    "AcDbPolyFaceMesh",
    "AcDbPolyFaceMeshVertex",
    "AcDbPolygonMesh",
    "AcDbPolygonMeshVertex",
    "AcDbPlotSettings",
    "AcDbPolyline",
    "AcDbRay",
    "AcDbRegAppTable",
    "AcDbRegAppTableRecord",
    "AcDbRegion",
    "AcDbSequenceEnd",
    "AcDbShape",
    "AcDbSolid",
    "AcDbSpline",
    "AcDbSun",
    "AcDbTable",
    "AcDbTableContent",
    "AcDbTableGeometry",
    "AcDbTableStyle",
    "AcDbText",
    "AcDbTextStyleTable",
    "AcDbTextStyleTableRecord",
    "AcDbTrace",
    "AcDbUCSTable",
    "AcDbViewTable",
    "AcDbViewTableRecord",
    "AcDbViewportTable",
    "AcDbViewportTableRecord",
    "AcDbVisualStyle",
    "AcDbXline",
    "AcDbXrecord",
    // The render objects.
    "AcDbCamera",
    "AcDbGradientBackground",
    "AcDbGroundPlaneBackground",
    "AcDbImageBackground",
    "AcDbMentalRayRenderSettings",
    "AcDbRenderEntry",
    "AcDbRenderEnvironment",
    "AcDbRenderGlobal",
    "AcDbRenderSettings",
    "AcDbSkyBackground",
    "AcDbSolidBackground",
};

// One row of dwg-check.tsv: the file, its release name, the objects the independent reader
// decoded and its most frequent entities by our class names (entities it could not decode are
// left out).
struct DwgCheckRow {
  std::string file;
  std::string magic;
  OdUInt32 objects = 0;
  std::map<std::string, int> entities;
};

// The independent reader's entity names as our class names.
inline const std::map<std::string, std::string> kCheckerClassNames = {
    {"_3DFACE", "AcDbFace"},
    {"_3DSOLID", "AcDb3dSolid"},
    {"ARC", "AcDbArc"},
    {"ATTRIB", "AcDbAttribute"},
    {"BLOCK", "AcDbBlockBegin"},
    {"CIRCLE", "AcDbCircle"},
    {"ELLIPSE", "AcDbEllipse"},
    {"ENDBLK", "AcDbBlockEnd"},
    {"HELIX", "AcDbHelix"},
    {"IMAGE", "AcDbRasterImage"},
    {"INSERT", "AcDbBlockReference"},
    {"LEADER", "AcDbLeader"},
    {"LINE", "AcDbLine"},
    {"LWPOLYLINE", "AcDbPolyline"},
    {"MESH", "AcDbSubDMesh"},
    {"MLINE", "AcDbMline"},
    {"MTEXT", "AcDbMText"},
    {"PDFUNDERLAY", "AcDbPdfReference"},
    {"POINT", "AcDbPoint"},
    {"POLYLINE_2D", "AcDb2dPolyline"},
    {"POLYLINE_3D", "AcDb3dPolyline"},
    {"RAY", "AcDbRay"},
    {"SEQEND", "AcDbSequenceEnd"},
    {"SOLID", "AcDbSolid"},
    {"SPLINE", "AcDbSpline"},
    {"TEXT", "AcDbText"},
    {"VERTEX_2D", "AcDb2dVertex"},
    {"VERTEX_3D", "AcDb3dPolylineVertex"},
    {"VERTEX_MESH", "AcDbPolygonMeshVertex"},
    {"VIEWPORT", "AcDbViewport"},
    {"XLINE", "AcDbXline"},
};

// Every row of the table, read once.
inline const std::vector<DwgCheckRow>& dwgCheckRows() {
  static const std::vector<DwgCheckRow> rows = [] {
    std::vector<DwgCheckRow> result;
    const std::vector<OdUInt8> bytes = readBytes(corpusPath("dwg-check.tsv"));
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
      std::vector<std::string> columns;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');)
        columns.push_back(field);
      if (columns.size() < 9)
        continue;
      DwgCheckRow row{columns[0],
                      columns[2],
                      static_cast<OdUInt32>(std::stoul(columns[5].empty() ? "0" : columns[5])),
                      {}};
      std::istringstream items(columns[8]);
      for (std::string item; std::getline(items, item, ',');) {
        const std::size_t colon = item.find(':');
        const std::string name = item.substr(0, colon);
        if (name == "UNKNOWN_ENT" || colon == std::string::npos)
          continue;
        const auto mapped = kCheckerClassNames.find(name);
        row.entities[mapped == kCheckerClassNames.end() ? name : mapped->second] =
            std::stoi(item.substr(colon + 1));
      }
      result.push_back(std::move(row));
    }
    return result;
  }();
  return rows;
}

// The row of a file; an empty row (no file name) when the table has none.
inline const DwgCheckRow& dwgCheckRow(const std::string& file) {
  static const DwgCheckRow none;
  for (const DwgCheckRow& row : dwgCheckRows()) {
    if (row.file == file)
      return row;
  }
  return none;
}

} // namespace dwg_test
