// The database audit: the totals, the double check, ownership, the standard entries of the
// named-objects dictionary, own audits that fail, block references that insert their own block,
// and the audit of the corpus drawings.

#include "fileio/dwg/audit/BlockReferenceAuditGraph.h"
#include "fileio/dwg/audit/OdDbAuditController.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestEntity.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGeScale3d.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace dwg_test;

std::string text(const OdString& value) {
  return odTestPrintable(value);
}

// The findings as "name | value | validation | default" lines.
std::vector<std::string> findings(const OdTestDbAuditInfo& info) {
  std::vector<std::string> lines;
  for (const auto& error : info.m_errors)
    lines.push_back(text(error.name) + " | " + text(error.value) + " | " + text(error.validation) +
                    " | " + text(error.defaultValue));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines)
    all += line + "\n";
  return all;
}

std::string handleText(const OdDbObjectId& id) {
  return text(oddbFormatObjectId(id));
}

// A new drawing with helpers that add blocks, lines and references. Its blocks get their begin
// and end markers up front, which a first audit would otherwise report as made.
class Drawing {
public:
  explicit Drawing(FileIoEngineScope& scope) : database(scope.host().createDatabase(true, 0)) {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
      withMarkers(it->getRecordId());
  }

  static void withMarkers(const OdDbObjectId& blockId) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite));
    block->openBlockBegin();
    block->openBlockEnd();
  }

  OdDbObjectId modelSpace() const { return database->getModelSpaceId(); }

  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    const OdDbObjectId id = blocks->add(block.get());
    withMarkers(id);
    return id;
  }

  OdDbObjectId append(const OdDbObjectId& blockId, OdDbEntity* entity) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite));
    entity->setDatabaseDefaults(database.get());
    return block->appendEntity(entity);
  }

  OdDbObjectId addLine(const OdDbObjectId& blockId, const OdGePoint3d& start) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(OdGePoint3d(5, 5, 0));
    return append(blockId, line.get());
  }

  OdDbObjectId addReference(const OdDbObjectId& ownerId, const OdDbObjectId& insertedId) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(insertedId);
    return append(ownerId, reference.get());
  }

  // Audits in the mode and returns the findings.
  std::vector<std::string> audit(bool fix, OdTestDbAuditInfo& info) {
    info.setFixMode(fix);
    database->audit(&info);
    return findings(info);
  }
  std::vector<std::string> audit(bool fix) {
    OdTestDbAuditInfo info;
    return audit(fix, info);
  }

  OdDbDatabasePtr database;
};

TEST(DwgAudit, AuditsEveryOwnedObjectAndPrintsTotals) {
  FileIoEngineScope scope;
  Drawing drawing(scope);
  for (int i = 0; i < 3; ++i)
    drawing.addLine(drawing.modelSpace(), OdGePoint3d(i, 0, 0));
  EXPECT_EQ(errorCodeOf([&] { drawing.database->audit(nullptr); }), eNullObjectPointer);

  OdTestDbAuditInfo first;
  const std::vector<std::string> fixed = drawing.audit(true, first);
  ASSERT_GE(first.m_infos.size(), 2u);
  EXPECT_EQ(text(first.m_infos[first.m_infos.size() - 2]),
            std::to_string(first.objectsAudited()) + " objects audited");
  EXPECT_EQ(text(first.m_infos.back()), "Total errors found during audit " +
                                            std::to_string(first.errorsFound()) + ", fixed " +
                                            std::to_string(first.errorsFixed()));
  // The header, the tables with their records, the named-objects dictionary with what it owns,
  // and the three lines with the blocks' begin and end markers.
  EXPECT_GT(first.objectsAudited(), 40);

  // What the first audit repaired, a second one finds no more; in report mode nothing is fixed.
  OdTestDbAuditInfo second;
  EXPECT_EQ(joined(drawing.audit(false, second)), "");
  EXPECT_EQ(second.errorsFixed(), 0);
  EXPECT_EQ(second.objectsAudited(), first.objectsAudited());
}

// Doubles of 1e100 and more are reported per component in objects of "AcDb" classes and, in fix
// mode only, replaced; other classes are not checked.
TEST(DwgAudit, HugeDoublesOfAcDbClassesAreReportedAndFixed) {
  FileIoEngineScope scope;
  OdTestEntity::registerClass();
  {
    Drawing drawing(scope);
    const OdDbObjectId line = drawing.addLine(drawing.modelSpace(), OdGePoint3d(1e101, 2, -1e102));
    const OdTestEntityPtr other = OdTestEntity::createObject();
    other->testImpl()->m_points.append(OdGePoint3d(1e101, 0, 0));
    const OdDbObjectId otherId = drawing.append(drawing.modelSpace(), other.get());
    const std::string name = "AcDbLine" + handleText(line);

    for (const bool fix : {false, true}) {
      SCOPED_TRACE(fix);
      OdTestDbAuditInfo info;
      EXPECT_EQ(joined(drawing.audit(fix, info)),
                name + " | X coordinate - 1e+101 | Invalid | Set to 0\n" + name +
                    " | Z coordinate - -1e+102 | Invalid | Set to 0\n");
      EXPECT_EQ(info.errorsFixed(), fix ? 2 : 0);
      const OdDbLinePtr opened = OdDbLine::cast(line.openObjectOrThrow());
      EXPECT_EQ(opened->startPoint(), fix ? OdGePoint3d(0, 2, 0) : OdGePoint3d(1e101, 2, -1e102));
      EXPECT_EQ(OdTestEntity::cast(otherId.openObjectOrThrow())->testImpl()->m_points[0].x, 1e101);
    }
    EXPECT_EQ(joined(drawing.audit(true)), "");

    // A scale of 1e-12 is no finding, but becomes 1 when the object is fixed for another double.
    const OdDbObjectId block = drawing.addBlock(u"Teil");
    const OdDbObjectId tiny = drawing.addReference(drawing.modelSpace(), block);
    const OdDbObjectId both = drawing.addReference(drawing.modelSpace(), block);
    for (const OdDbObjectId& id : {tiny, both}) {
      const OdDbBlockReferencePtr reference =
          OdDbBlockReference::cast(id.openObjectOrThrow(OdDb::kForWrite));
      reference->setScaleFactors(OdGeScale3d(1e-12, 2, 1));
      if (id == both)
        reference->setPosition(OdGePoint3d(0, 1e100, 0));
    }
    EXPECT_EQ(joined(drawing.audit(true)), "AcDbBlockReference" + handleText(both) +
                                               " | Y coordinate - 1e+100 | Invalid | Set to 0\n");
    const auto scaleOf = [](const OdDbObjectId& id) {
      return OdDbBlockReference::cast(id.openObjectOrThrow())->scaleFactors();
    };
    EXPECT_EQ(scaleOf(tiny).sx, 1e-12);
    EXPECT_EQ(scaleOf(both).sx, 1.0);
    EXPECT_EQ(scaleOf(both).sy, 2.0);
  }
  OdTestEntity::unregisterClass();
}

// An object owned by two owners: the second owner audited gets the finding and, in fix mode,
// loses the reference. An owned object whose owner id is another gets the owner that owns it.
TEST(DwgAudit, OwnershipIsCheckedAndRepaired) {
  FileIoEngineScope scope;
  Drawing drawing(scope);
  OdDbDictionaryPtr named = OdDbDictionary::cast(
      drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  OdDbDictionaryPtr first = OdDbDictionary::createObject();
  const OdDbObjectId firstId = named->setEntry(OdString(u"A_FIRST"), first.get());
  OdDbDictionaryPtr second = OdDbDictionary::createObject();
  const OdDbObjectId secondId = named->setEntry(OdString(u"B_SECOND"), second.get());
  OdDbXrecordPtr shared = OdDbXrecord::createObject();
  const OdDbObjectId sharedId = first->setEntry(OdString(u"SHARED"), shared.get());
  second->setEntry(OdString(u"SHARED"), shared.get());
  shared->setOwnerId(firstId);
  // A line whose owner id names the layer table.
  const OdDbObjectId line = drawing.addLine(drawing.modelSpace(), OdGePoint3d());
  line.openObjectOrThrow(OdDb::kForWrite)->setOwnerId(drawing.database->getLayerTableId());
  named.release();
  first.release();
  second.release();
  shared.release();

  const std::string expected =
      "AcDbLine" + handleText(line) + " | Owner Id " +
      handleText(drawing.database->getLayerTableId()) + " | Invalid | Set to " +
      handleText(drawing.modelSpace()) + "\n" + "AcDbDictionary" + handleText(secondId) +
      " | Duplicate ownership of reference " + handleText(sharedId) + " | Invalid | Removed\n";
  EXPECT_EQ(joined(drawing.audit(false)), expected);
  OdTestDbAuditInfo info;
  EXPECT_EQ(joined(drawing.audit(true, info)), expected);
  EXPECT_EQ(info.errorsFixed(), 2);
  EXPECT_EQ(line.openObjectOrThrow()->ownerId(), drawing.modelSpace());
  EXPECT_TRUE(OdDbDictionary::cast(firstId.openObjectOrThrow())->hasEntryWithId(sharedId));
  EXPECT_FALSE(OdDbDictionary::cast(secondId.openObjectOrThrow())->hasEntryWithId(sharedId));
  EXPECT_EQ(joined(drawing.audit(true)), "");
}

// A class whose own audit throws.
class ThrowingAuditEntity : public OdTestEntity {
public:
  explicit ThrowingAuditEntity(OdDbObjectImpl* impl) noexcept : OdTestEntity(impl) {}
  void audit(OdAuditInfo*) override { throw OdError(eInvalidInput); }
};

TEST(DwgAudit, AnOwnAuditThatThrowsIsReportedAndTheObjectErasedInFixMode) {
  FileIoEngineScope scope;
  OdTestEntity::registerClass();
  {
    Drawing drawing(scope);
    const OdSmartPtr<OdTestEntity> entity =
        OdObjectWithImpl<ThrowingAuditEntity, OdTestEntityImpl>::createObject();
    const OdDbObjectId id = drawing.append(drawing.modelSpace(), entity.get());
    const std::string expected =
        "OdTestEntity" + handleText(id) + " | Audit Failed | Invalid | Removed\n";
    OdTestDbAuditInfo report;
    EXPECT_EQ(joined(drawing.audit(false, report)), expected);
    EXPECT_EQ(report.errorsFixed(), 0);
    EXPECT_FALSE(id.isErased());
    OdTestDbAuditInfo fix;
    EXPECT_EQ(joined(drawing.audit(true, fix)), expected);
    EXPECT_EQ(fix.errorsFixed(), 1);
    EXPECT_TRUE(id.isErased());
  }
  OdTestEntity::unregisterClass();
}

// A standard entry of the named-objects dictionary of the wrong class is reported with the class
// it must have, and erased in fix mode.
TEST(DwgAudit, StandardEntriesOfTheWrongClassAreErased) {
  FileIoEngineScope scope;
  Drawing drawing(scope);
  OdDbDictionaryPtr named = OdDbDictionary::cast(
      drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  OdDbXrecordPtr wrong = OdDbXrecord::createObject();
  const OdDbObjectId wrongId = named->setEntry(OdString(u"ACAD_IMAGE_DICT"), wrong.get());
  // A dictionary under "DWGPROPS", where an xrecord belongs; any class is good elsewhere.
  OdDbDictionaryPtr properties = OdDbDictionary::createObject();
  const OdDbObjectId propertiesId = named->setEntry(OdString(u"DWGPROPS"), properties.get());
  named->setEntry(OdString(u"MY_OWN"), OdDbXrecord::createObject().get());
  named.release();
  wrong.release();
  properties.release();

  const std::string expected = "AcDbXrecord" + handleText(wrongId) +
                               " | AcDbXrecord (ACAD_IMAGE_DICT) | AcDbDictionary | Removed\n" +
                               "AcDbDictionary" + handleText(propertiesId) +
                               " | AcDbDictionary (DWGPROPS) | AcDbXrecord | Removed\n";
  EXPECT_EQ(joined(drawing.audit(false)), expected);
  EXPECT_EQ(joined(drawing.audit(true)), expected);
  EXPECT_TRUE(wrongId.isErased());
  EXPECT_TRUE(propertiesId.isErased());
}

// Block A holds a reference to B, which holds one to A: one of the two is reported and, in fix
// mode, erased; a block inserted twice over without a cycle is no finding.
TEST(DwgAudit, CyclicBlockReferencesAreReportedOnce) {
  FileIoEngineScope scope;
  Drawing drawing(scope);
  const OdDbObjectId a = drawing.addBlock(u"A");
  const OdDbObjectId b = drawing.addBlock(u"B");
  const OdDbObjectId c = drawing.addBlock(u"C");
  drawing.addReference(drawing.modelSpace(), a);
  drawing.addReference(drawing.modelSpace(), c);
  drawing.addReference(drawing.modelSpace(), c);
  drawing.addReference(c, b);
  const OdDbObjectId aToB = drawing.addReference(a, b);
  const OdDbObjectId bToA = drawing.addReference(b, a);

  const std::vector<std::string> report = drawing.audit(false);
  ASSERT_EQ(report.size(), 1u) << joined(report);
  const bool first = report[0].find(handleText(bToA)) != std::string::npos;
  const OdDbObjectId cyclic = first ? bToA : aToB;
  EXPECT_EQ(report[0], "AcDbBlockReference" + handleText(cyclic) + " | Reference to Block " +
                           (first ? "A" : "B") + " is cyclic | Invalid | Removed");
  EXPECT_FALSE(cyclic.isErased());
  EXPECT_EQ(drawing.audit(true), report);
  EXPECT_TRUE(cyclic.isErased());
  EXPECT_FALSE((first ? aToB : bToA).isErased());
  EXPECT_EQ(joined(drawing.audit(true)), "");
}

// The walk keeps its path on a stack of its own: a chain of 100 000 nested blocks is walked, and
// a reference from the innermost block back to the outermost is the one cycle.
class CountingGraph : public BlockReferenceAuditGraph {
public:
  CountingGraph() : BlockReferenceAuditGraph(nullptr) {}
  void reportCycle(OdDbGraphNode* reference) override { m_cycles.push_back(reference->data()); }
  std::vector<void*> m_cycles;
};

TEST(DwgAudit, DeepBlockNestingIsWalkedWithoutRecursion) {
  const FileIoEngineScope scope;
  constexpr int kDepth = 100000;
  // Ids stand for the nodes only: stubs of one block of memory, never opened.
  std::deque<OdDbStub> stubs;
  for (int i = 0; i < 2 * kDepth + 1; ++i)
    stubs.emplace_back(OdDbHandle(OdUInt64(i + 1)), nullptr);
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    CountingGraph graph;
    std::vector<OdDbGraphNode*> blocks;
    for (int i = 0; i < kDepth; ++i)
      blocks.push_back(graph.addNode(OdDbObjectId(&stubs[i]), true));
    // Block i holds a reference to block i + 1; the last one, when closed, to the first.
    for (int i = 0; i < kDepth; ++i) {
      if (i + 1 == kDepth && !closed)
        break;
      OdDbGraphNode* reference = graph.addNode(OdDbObjectId(&stubs[kDepth + i]), false);
      blocks[i]->linkTo(reference);
      reference->linkTo(blocks[(i + 1) % kDepth]);
    }
    graph.walk(blocks[0]);
    EXPECT_EQ(graph.numNodes(), 0u);
    ASSERT_EQ(graph.m_cycles.size(), closed ? 1u : 0u);
    if (closed)
      EXPECT_EQ(graph.m_cycles[0], &stubs[2 * kDepth - 1]);
  }
}

TEST(DwgAudit, TextHelpersNameHandlesIdsObjectsAndGeneratedRecords) {
  FileIoEngineScope scope;
  Drawing drawing(scope);
  const OdDbObjectId line = drawing.addLine(drawing.modelSpace(), OdGePoint3d());
  const std::string hex = text(line.getHandle().toHexString());
  EXPECT_EQ(text(oddbFormatHandle(OdDbHandle(0x1CA))), "(1CA)");
  EXPECT_EQ(text(oddbFormatObjectId(OdDbObjectId())), "(0)");
  EXPECT_EQ(text(oddbFormatObjectId(line)), "(" + hex + ")");
  EXPECT_EQ(text(oddbFormatObject(nullptr)), "Null");
  EXPECT_EQ(text(oddbFormatObject(line.openObjectOrThrow().get())), "AcDbLine(" + hex + ")");
  EXPECT_EQ(text(oddbAuditGeneratedPrefix(nullptr)), "$TD_AUDIT_GENERATED");
  EXPECT_EQ(text(oddbAuditGeneratedNameForId(line, &scope.host())),
            "$TD_AUDIT_GENERATED_(" + hex + ")");
  EXPECT_EQ(text(oddbAuditGeneratedNameForIndex(7, nullptr)), "$TD_AUDIT_GENERATED_7");
}

// The corpus drawings of every release: the audit reports nothing of the objects whose classes
// have readers, and a fix-mode audit leaves nothing for a second one. One kind of finding is the
// drawings' own state, which the records' audits report as they must: block records whose
// attribute-definition flag disagrees with their entities. A linetype dash of upright text is no
// finding in any release. Proxies (objects whose classes have no reader yet) are left out.
TEST(DwgAudit, CorpusDrawingsAuditClean) {
  CorpusScope scope;
  const char* const leftOut[] = {"hasAttributeDefinitions flag", "AcDbProxy"};
  for (const char* file :
       {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg", "libredwg/example_2000.dwg",
        "libredwg/2000/entities-2d.dwg", "libredwg/2000/entities-3d.dwg", "libredwg/2000/TS1.dwg",
        "acadsharp/sample_AC1014.dwg", "acadsharp/sample_AC1015.dwg", "libredwg/example_2004.dwg",
        "acadsharp/sample_AC1018.dwg", "libredwg/example_2007.dwg", "libredwg/example_2010.dwg",
        "acadsharp/sample_AC1024.dwg", "libredwg/example_2013.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file).get());
    OdTestDbAuditInfo report;
    database->audit(&report);
    EXPECT_EQ(report.errorsFixed(), 0);
    std::vector<std::string> lines;
    for (const std::string& line : findings(report)) {
      bool expected = false;
      for (const char* kind : leftOut)
        expected = expected || line.find(kind) != std::string::npos;
      if (!expected)
        lines.push_back(line);
    }
    EXPECT_EQ(joined(lines), "");
    OdTestDbAuditInfo fix;
    fix.setFixMode(true);
    database->audit(&fix);
    OdTestDbAuditInfo again;
    again.setFixMode(true);
    database->audit(&again);
    EXPECT_EQ(joined(findings(again)), "");
  }
}

// Every 2000 drawing of the libredwg set (each read as far as its reader goes) ends its audit
// with the two summary lines of the audit info's own counts.
TEST(DwgAudit, EveryDrawingOf2000PrintsTheTwoSummaryLines) {
  CorpusScope scope;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpusPath("libredwg/2000"))) {
    if (entry.path().extension() == ".dwg")
      files.push_back("libredwg/2000/" + entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 20u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    OdDbDatabasePtr database;
    try {
      database = scope.host().readDrawingStream(corpusStream(file.c_str()).get());
    } catch (const OdError& error) {
      // A drawing the reader refuses has nothing to audit; it must refuse cleanly.
      ADD_FAILURE() << "not read: " << int(error.code());
      continue;
    }
    OdTestDbAuditInfo report;
    database->audit(&report);
    ASSERT_GE(report.m_infos.size(), 2u);
    EXPECT_GT(report.objectsAudited(), 0);
    EXPECT_EQ(text(report.m_infos[report.m_infos.size() - 2]),
              std::to_string(report.objectsAudited()) + " objects audited");
    EXPECT_EQ(text(report.m_infos.back()), "Total errors found during audit " +
                                               std::to_string(report.errorsFound()) + ", fixed " +
                                               std::to_string(report.errorsFixed()));
  }
}

} // namespace
