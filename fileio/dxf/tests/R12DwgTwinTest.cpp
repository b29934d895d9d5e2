// The R12-family drawings of the corpus open with the entities of their DXF twins: in model
// space, paper space and every block the same kinds in the same order, with the same layer,
// colour, linetype and geometry. The twins were written by another program: their handles are
// numbered anew (the handles an R12 file holds are pinned by the R12 round trip instead), and
// they keep the coordinates of the dimension blocks ("*D") to six decimals.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace {

using namespace dxf_test;

struct Facts {
  std::string kind;
  std::string layer;
  std::string linetype;
  int color = 0;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

std::string upper(OdString text) {
  text.convertToUpper();
  return odTestPrintable(text);
}

void add(Facts& facts, const OdGePoint3d& point) {
  facts.numbers.insert(facts.numbers.end(), {point.x, point.y, point.z});
}

// The class, a proxy by the class it stands for: DIMENSION records of DXF files are proxies of
// the dimension classes until those classes read DXF.
std::string kindOf(const OdDbEntity* entity) {
  std::string kind = odTestPrintable(oddbDwgInfoClassName(entity));
  const std::string proxy = "AcDbProxyEntity(";
  if (kind.rfind(proxy, 0) == 0 && kind.back() == ')')
    kind = kind.substr(proxy.size(), kind.size() - proxy.size() - 1);
  return kind;
}

Facts factsOf(const OdDbEntity* entity) {
  Facts facts;
  facts.kind = kindOf(entity);
  facts.layer = upper(entity->layer());
  facts.linetype = upper(entity->linetype());
  facts.color = entity->colorIndex();
  if (const OdDbLinePtr line = OdDbLine::cast(entity)) {
    add(facts, line->startPoint());
    add(facts, line->endPoint());
  } else if (const OdDbArcPtr arc = OdDbArc::cast(entity)) {
    add(facts, arc->center());
    facts.numbers.insert(facts.numbers.end(), {arc->radius(), arc->startAngle(), arc->endAngle()});
  } else if (const OdDbCirclePtr circle = OdDbCircle::cast(entity)) {
    add(facts, circle->center());
    facts.numbers.push_back(circle->radius());
  } else if (const OdDbPointPtr point = OdDbPoint::cast(entity)) {
    add(facts, point->position());
  } else if (const OdDbTextPtr text = OdDbText::cast(entity)) {
    add(facts, text->position());
    facts.numbers.push_back(text->height());
    facts.texts.push_back(odTestPrintable(text->textString()));
  } else if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity)) {
    add(facts, reference->position());
    facts.numbers.push_back(reference->rotation());
    const OdGeScale3d scales = reference->scaleFactors();
    facts.numbers.insert(facts.numbers.end(), {scales.sx, scales.sy, scales.sz});
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
    std::string name = block.isNull() ? "?" : upper(block->getName());
    // Anonymous blocks are numbered anew by a save: their kind and size stand for them.
    if (name.size() > 2 && name[0] == '*') {
      int entities = 0;
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ++entities;
      name = name.substr(0, 2) + "#" + std::to_string(entities);
    }
    facts.texts.push_back(name);
  } else if (const OdDbSolidPtr solid = OdDbSolid::cast(entity)) {
    for (OdUInt16 i = 0; i < 4; ++i) {
      OdGePoint3d corner;
      solid->getPointAt(i, corner);
      add(facts, corner);
    }
  } else if (const OdDbFacePtr face = OdDbFace::cast(entity)) {
    for (OdUInt16 i = 0; i < 4; ++i) {
      OdGePoint3d corner;
      face->getVertexAt(i, corner);
      add(facts, corner);
    }
  } else if (const OdDbDimensionPtr dimension = OdDbDimension::cast(entity)) {
    // A dimension read from R12 DWG: the definition point and the text position.
    const auto* impl = static_cast<const OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension));
    add(facts, impl->dimLinePoint());
    add(facts, impl->textPosition());
  } else if (const OdProxyStuff* stuff = oddbProxyStuff(entity)) {
    // A dimension read from DXF keeps its groups: the same two points.
    for (const int code : {10, 11}) {
      for (const OdResBufPtr& group : stuff->m_dxfGroups) {
        if (!group.isNull() && group->groupCode() == code) {
          add(facts, group->getPoint3d());
          break;
        }
      }
    }
  } else if (const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity)) {
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
      if (const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->objectId().openObjectOrNull()))
        add(facts, vertex->position());
    }
  }
  return facts;
}

// The entities of every block by the block's name (the two spaces by role).
std::map<std::string, std::vector<Facts>> entitiesByBlock(OdDbDatabase* database) {
  std::map<std::string, std::vector<Facts>> blocks;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    std::string name = upper(block->getName());
    if (it->getRecordId() == database->getModelSpaceId())
      name = "(model space)";
    else if (it->getRecordId() == database->getPaperSpaceId())
      name = "(paper space)";
    std::vector<Facts>& entities = blocks[name];
    for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
      if (const OdDbEntityPtr opened = OdDbEntity::cast(entity->objectId().openObjectOrNull()))
        entities.push_back(factsOf(opened));
    }
  }
  return blocks;
}

// The first difference of two entities, empty when they agree.
std::string difference(const Facts& dwg, const Facts& dxf, double tolerance) {
  std::ostringstream text;
  if (dwg.kind != dxf.kind)
    text << "kind " << dwg.kind << " / " << dxf.kind;
  else if (dwg.layer != dxf.layer)
    text << "layer " << dwg.layer << " / " << dxf.layer;
  else if (dwg.linetype != dxf.linetype)
    text << "linetype " << dwg.linetype << " / " << dxf.linetype;
  else if (dwg.color != dxf.color)
    text << "colour " << dwg.color << " / " << dxf.color;
  else if (dwg.texts != dxf.texts)
    text << "text " << (dwg.texts.empty() ? "" : dwg.texts[0]) << " / "
         << (dxf.texts.empty() ? "" : dxf.texts[0]);
  else if (dwg.numbers.size() != dxf.numbers.size())
    text << "value count " << dwg.numbers.size() << " / " << dxf.numbers.size();
  else {
    for (std::size_t i = 0; i < dwg.numbers.size(); ++i) {
      if (std::fabs(dwg.numbers[i] - dxf.numbers[i]) > tolerance) {
        text.precision(17);
        text << "value " << i << " " << dwg.numbers[i] << " / " << dxf.numbers[i];
        break;
      }
    }
  }
  return text.str();
}

TEST(R12DwgCorpus, OpensAsItsDxfTwin) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/r11/entities-2d", "libredwg/r10/entities", "libredwg/r10/tmp_line",
        "libredwg/r9/entities", "libredwg/r2.6/entities", "libredwg/r2.6/dim"}) {
    SCOPED_TRACE(file);
    const std::string base(file);
    const OdDbDatabasePtr dwg = scope.host().readDrawingStream(corpusStream(base + ".dwg").get());
    const OdDbDatabasePtr dxf = scope.host().readDrawingStream(corpusStream(base + ".dxf").get());
    const auto dwgBlocks = entitiesByBlock(dwg);
    const auto dxfBlocks = entitiesByBlock(dxf);
    for (const auto& [name, dxfEntities] : dxfBlocks) {
      const auto found = dwgBlocks.find(name);
      if (dxfEntities.empty() && found == dwgBlocks.end())
        continue;
      ASSERT_NE(found, dwgBlocks.end()) << name;
      const std::vector<Facts>& dwgEntities = found->second;
      EXPECT_EQ(dwgEntities.size(), dxfEntities.size()) << name;
      const double tolerance = name.rfind("*D", 0) == 0 ? 1e-6 : 1e-9;
      for (std::size_t i = 0; i < std::min(dwgEntities.size(), dxfEntities.size()); ++i) {
        EXPECT_EQ(difference(dwgEntities[i], dxfEntities[i], tolerance), "")
            << name << " " << i << " " << dxfEntities[i].kind;
      }
    }
    EXPECT_EQ(dwgBlocks.size(), dxfBlocks.size());
  }
}

// DXF drawings saved as R12 DWG: the file reads back without a finding. From a DXF of the R12
// era every entity is there under its handle, its dimensions included, with its kind, layer,
// linetype, colour and geometry (names as R12 keeps them: upper case); from a later DXF each
// entity of the kinds the R12 conversion keeps.
TEST(R12DwgCorpus, DxfDrawingsSaveAsR12) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    bool r12;
  };
  for (const Case& row :
       {Case{"libredwg/example_r12.dxf", true}, Case{"acadsharp/sample_AC1009_ascii.dxf", true},
        Case{"libredwg/example_2000.dxf", false}}) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(row.file).get());
    const OdStreamBufPtr written = memoryStream(std::string());
    try {
      source->writeDrawing(written, OdDb::kDwg, OdDb::kAC1009);
    } catch (const OdError& error) {
      FAIL() << "OdError " << int(error.code()) << " " << odTestPrintable(error.description());
    }
    const std::string bytes = streamText(written.get());
    RecordingAuditInfo audit;
    audit.setFixMode(true);
    const OdDbDatabasePtr recovered =
        scope.host().recoverDrawingStream(memoryStream(bytes).get(), &audit);
    // The audit finds nothing.
    for (const RecordingAuditInfo::Report& report : audit.m_reports)
      ADD_FAILURE() << odTestPrintable(report.where) << " " << odTestPrintable(report.what);
    OdDbDatabasePtr back;
    try {
      back = scope.host().readDrawingStream(memoryStream(bytes).get());
    } catch (const OdError& error) {
      FAIL() << "OdError " << int(error.code()) << " " << odTestPrintable(error.description());
    }
    std::map<std::string, int> compared;
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(source->getBlockTableId().openObjectOrNull());
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
      for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
        const OdDbEntityPtr original = OdDbEntity::cast(entity->objectId().openObjectOrNull());
        const std::string kind = kindOf(original);
        if (!row.r12 && kind != "AcDbLine" && kind != "AcDbCircle" && kind != "AcDbArc" &&
            kind != "AcDbPoint" && kind != "AcDbText" && kind != "AcDbSolid" &&
            kind != "AcDbBlockReference")
          continue;
        const OdDbEntityPtr read = OdDbEntity::cast(
            back->getObjectIdByHandle(original->objectId().getHandle()).openObjectOrNull());
        ASSERT_FALSE(read.isNull())
            << kind << " " << odTestPrintable(original->objectId().getHandle().toHexString());
        Facts expected = factsOf(original);
        // Names as R12 keeps them: other characters than letters, digits, "$", "-" and "_"
        // become "_".
        for (std::string* name : {&expected.layer, &expected.linetype}) {
          for (char& c : *name) {
            if (static_cast<unsigned char>(c) < 0x80 &&
                !std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '-' && c != '_')
              c = '_';
          }
        }
        EXPECT_EQ(difference(factsOf(read), expected, 1e-9), "")
            << odTestPrintable(original->objectId().getHandle().toHexString());
        ++compared[kind];
      }
    }
    EXPECT_GT(compared.size(), 4u);
    if (row.r12) {
      EXPECT_GT(compared["AcDbRotatedDimension"] + compared["AcDbAlignedDimension"], 0);
    }
  }
}

} // namespace
