// Block references in DWG, DXF, R12 DXF and result-buffer lists, the ATTRIB sequence of a DXF
// INSERT, block names resolved after a DXF load, the SEQEND, and the audit.

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// A DXF loader over a test filer: group 0 names the record's class by its DXF name; the object
// is added to the database and reads its groups.
class TestDxfLoader : public OdDbDxfLoader {
public:
  // The two pointers are borrowed, and loadObject() uses them unchecked, so a test sets both
  // before it reads an INSERT with attributes. Tests that need just the load resolvers leave them
  // null.
  OdDbDxfFiler* m_pFiler = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;
  // Holds the DXF names in load order. A name goes in once its object exists and before its groups
  // are read, so an empty list shows that no object was created here.
  std::vector<OdString> m_loaded;

  // Expects the filer to stand right before a group 0. Gives null when the next group has another
  // code, when the name has no class, or when the class does not make an OdDbObject. In those
  // cases the groups looked at are already consumed.
  OdDbObjectPtr loadObject() override {
    if (m_pFiler->nextItem() != 0)
      return OdDbObjectPtr();
    OdString name;
    m_pFiler->readString(name);
    OdRxClass* objectClass = classByDxfName(name);
    const OdDbObjectPtr object =
        objectClass ? OdDbObject::cast(objectClass->createInstance().get()) : OdDbObjectPtr();
    if (object.isNull())
      return object;
    m_loaded.push_back(name);
    // The object joins the database before readDxf(), so it has an id by the time its groups are
    // read. No owner is given: an owner seen later comes from the reading or from the INSERT that
    // takes the object.
    m_pDatabase->addObject(object.get());
    object->readDxf(m_pFiler);
    return object;
  }
};

// Each test starts from a fresh drawing with a text style table and a block "B" that holds one
// line. Sources are made with insert() and written to a test filer; the filer is then rewound and
// read into a reference from target().
class BlockReferenceFilingTest : public ::testing::Test {
protected:
  BlockReferenceFilingTest() {
    drawing.addTextStyleTable();
    blockId = addBlock(u"B");
  }

  // The record gets its name before it enters the block table, and the line is appended after
  // that, so the line joins a block that already lies in the database. Returns the id of the new
  // block.
  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    const OdDbObjectId id = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    block->appendEntity(line.get());
    return id;
  }

  // A reference of block "B" in model space, with `attributes` attributes.
  OdDbBlockReferencePtr insert(int attributes = 0) {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    // The reference enters model space before it is given its block, so setBlockTableRecord()
    // works on an object that already has an id.
    space->appendEntity(reference.get());
    reference->setBlockTableRecord(blockId);
    for (int index = 0; index < attributes; ++index) {
      // The attributes stay blank. The tests that use them look at their ids, order and owner, not
      // at their text.
      const OdDbAttributePtr attribute = OdDbAttribute::createObject();
      reference->appendAttribute(attribute.get());
    }
    return reference;
  }

  // A new, empty reference in model space to read into.
  OdDbBlockReferencePtr target() {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    // Uses addObject() with model space as the owner instead of appendEntity(), and sets no block,
    // so the block, placement and attributes found later come from the reading.
    drawing.database->addObject(reference.get(), drawing.modelSpaceId);
    return reference;
  }

  // The scope is declared before the drawing, so it is set up first and torn down last, after the
  // drawing and its objects are gone.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId blockId;
};

// The kinds logged after the insertion point, up to the rotation.
std::vector<Kind> scaleKinds(const OdTestDwgFiler* filer) {
  const std::vector<Kind> kinds = filer->kinds();
  const auto point = std::find(kinds.begin(), kinds.end(), Kind::Point3d);
  std::vector<Kind> scale;
  // The rotation is a plain Double, a different kind from RawDouble and DefaultDouble, so the
  // first Double ends the scale. A log of Point3d, Bool, Bool, RawDouble, Double gives Bool, Bool,
  // RawDouble.
  for (auto it = point + 1; it != kinds.end() && *it != Kind::Double; ++it)
    scale.push_back(*it);
  return scale;
}

// Two bits lead the packed scale: the first is set when the three factors are equal, the second
// when x is 1. A raw x follows if the second bit is clear, and y and z follow if the first is
// clear. So (1, 3, 1) gives 0 1 and two doubles, (2, 3, 4) gives 0 0 and three, and (-1, -1, -1)
// gives 1 0 and a raw -1. An AC1014 file holds one plain Scale3d instead.
TEST_F(BlockReferenceFilingTest, DwgScaleIsPackedFromAC1500) {
  struct Row {
    OdGeScale3d scale;
    OdDb::DwgVersion version;
    // The exact run of values between the insertion point and the rotation.
    std::vector<Kind> kinds;
    // The expected values of the two leading Bools. Empty for AC1014, which has none, so the loop
    // over the bits does nothing there.
    std::vector<OdInt64> bits;
  };
  // clang-format off
  const Row rows[] = {
      {{2, 2, 2}, OdDb::kAC1015, {Kind::Bool, Kind::Bool, Kind::RawDouble}, {1, 0}},
      {{1, 1, 1}, OdDb::kAC1015, {Kind::Bool, Kind::Bool}, {1, 1}},
      {{1, 3, 1}, OdDb::kAC1015, {Kind::Bool, Kind::Bool, Kind::DefaultDouble, Kind::DefaultDouble},
       {0, 1}},
      {{2, 3, 4}, OdDb::kAC1018, {Kind::Bool, Kind::Bool, Kind::RawDouble, Kind::DefaultDouble,
       Kind::DefaultDouble}, {0, 0}},
      {{-1, -1, -1}, OdDb::kAC1015, {Kind::Bool, Kind::Bool, Kind::RawDouble}, {1, 0}},
      {{2, 2, 2}, OdDb::kAC1014, {Kind::Scale3d}, {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.scale.sx << " " << row.scale.sy << " " << row.scale.sz
                                    << " @" << int(row.version));
    const OdDbBlockReferencePtr source = insert();
    source->setScaleFactors(row.scale);
    source->setPosition(OdGePoint3d(1, 2, 3));
    source->setRotation(0.5);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, row.version, drawing.database.get());
    // Needed for the packed form. The check at the end of this test leaves it out and gets an
    // error.
    filer->setBitStream(true);
    source->writeDwgFields(filer);
    ASSERT_EQ(scaleKinds(filer.get()), row.kinds);
    const std::vector<Kind> kinds = filer->kinds();
    // Index of the value right after the insertion point. kinds() and values() run in step, so the
    // same index serves both.
    const std::size_t first =
        std::find(kinds.begin(), kinds.end(), Kind::Point3d) - kinds.begin() + 1;
    for (std::size_t index = 0; index < row.bits.size(); ++index)
      EXPECT_EQ(filer->values()[first + index].integer, row.bits[index]);
    // The third kind is a DefaultDouble just for (1, 3, 1), where no raw x stands between the bits
    // and y. reals[1] holds the default that the value was written against.
    if (row.kinds.size() > 2 && row.kinds[2] == Kind::DefaultDouble) { // y and z against 1.0
      EXPECT_EQ(filer->values()[first + 2].reals[1], 1.0);
    }

    // The same filer plays its values back, so the reader meets exactly what was written. The
    // scale and rotation can therefore be compared without a tolerance.
    filer->rewind();
    const OdDbBlockReferencePtr read = target();
    ASSERT_EQ(read->readDwgFields(filer), eOk);
    const OdGeScale3d scale = read->scaleFactors();
    EXPECT_EQ(scale.sx, row.scale.sx);
    EXPECT_EQ(scale.sy, row.scale.sy);
    EXPECT_EQ(scale.sz, row.scale.sz);
    EXPECT_TRUE(read->position().isEqualTo(OdGePoint3d(1, 2, 3)));
    EXPECT_EQ(read->rotation(), 0.5);
    EXPECT_EQ(read->blockTableRecord(), blockId);
  }
  // The packed form needs the bit stream itself.
  const OdTestDwgFilerPtr plain =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  // setBitStream() is not called on this filer, so writing the scale throws, and odTestCodeOf()
  // turns the thrown error into its code.
  EXPECT_EQ(odTestCodeOf([&] { insert()->writeDwgFields(plain); }), eNotThatKindOfClass);
}

// One source with two attributes and a SEQEND goes through several kinds of filer, and the table
// says what the read copy keeps for each kind. The normal lies off the axes and y is mirrored, so
// that the placement is tested beyond its defaults.
TEST_F(BlockReferenceFilingTest, DwgRoundTripKeepsPlacementAttributesAndRegistration) {
  const OdDbBlockReferencePtr source = insert(2);
  // Set before the position, because setNormal() holds the object coordinates and would move a
  // point that is already set.
  source->setNormal(OdGeVector3d(0, 1, 1));
  source->setPosition(OdGePoint3d(4, 5, 6));
  source->setScaleFactors(OdGeScale3d(1, -2, 3));
  source->setRotation(1.25);
  // The SEQEND was made when the attributes were appended. Its id is compared below with the one
  // each reader ends up with.
  const OdDbObjectId sequenceEnd = OdDbBlockReferenceImpl::getImpl(source.get())->sequenceEndId();
  std::vector<OdDbObjectId> attributes;
  for (OdDbObjectIteratorPtr it = source->attributeIterator(); !it->done(); it->step())
    attributes.push_back(it->objectId());

  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    // The value of m_registered after the read: set by the page and undo filers, clear after a
    // file or a copy. A file or copy reader must still join the reference list of its block.
    bool registered;
    // True when the reader names the very SEQEND of the source. The copy filer is the one that
    // does not pass it on.
    bool sequenceEndKept;
    bool idsKept; // the list itself (R13-R15 files chain it; undo keeps it elsewhere)
  };
  // A file of release 2004 and later: the attributes and the SEQEND hard-owned after the block.
  {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database.get());
    filer->setBitStream(true);
    source->writeDwgFields(filer);
    std::vector<OdDbObjectId> owned;
    for (const auto& reference : filer->references()) {
      // Picks out the hard ownership references, so the hard pointer to the block drops out. What
      // remains must match in order too: the attributes as listed, then the SEQEND.
      if (reference.type == OdDb::kHardOwnershipRef)
        owned.push_back(reference.id);
    }
    std::vector<OdDbObjectId> expected = attributes;
    expected.push_back(sequenceEnd);
    EXPECT_EQ(owned, expected);
  }
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, false, true, false},
      {OdDb::kCopyFiler, OdDb::kCurrentVersion, false, false, false},
      {OdDb::kPageFiler, OdDb::kCurrentVersion, true, true, true},
      {OdDb::kUndoFiler, OdDb::kCurrentVersion, true, true, false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.type) << " @" << int(row.version));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.type, row.version, drawing.database.get());
    filer->setBitStream(true);
    source->writeDwgFields(filer);
    // The block is a hard pointer; the attributes and the SEQEND are hard-owned.
    const auto& references = filer->references();
    // Found by its id, not by its position, since the other references logged around it differ
    // from filer to filer.
    const auto block = std::find_if(references.begin(), references.end(),
                                    [&](const auto& r) { return r.id == blockId; });
    ASSERT_NE(block, references.end());
    EXPECT_EQ(block->type, OdDb::kHardPointerRef);

    filer->rewind();
    const OdDbBlockReferencePtr read = target();
    ASSERT_EQ(read->readDwgFields(filer), eOk);
    // Compared with a tolerance, because in a file the point passes through the coordinate system
    // of the normal (0, 1, 1) and back, which may round.
    EXPECT_TRUE(read->position().isEqualTo(OdGePoint3d(4, 5, 6), OdGeTol(1e-9)));
    EXPECT_TRUE(read->normal().isEqualTo(source->normal()));
    EXPECT_EQ(read->scaleFactors().sy, -2.0);
    EXPECT_EQ(read->rotation(), 1.25);
    // m_registered and the SEQEND id have no public getter on the reference, so they are read from
    // the implementation object.
    const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(read.get());
    EXPECT_EQ(impl->m_registered, row.registered);
    EXPECT_EQ(impl->sequenceEndId() == sequenceEnd, row.sequenceEndKept);
    // Just the page filer row checks the list. For the other rows the table makes no statement
    // about the ids that the reader holds.
    if (row.idsKept) {
      std::vector<OdDbObjectId> ids;
      for (OdDbObjectIteratorPtr it = read->attributeIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
      EXPECT_EQ(ids, attributes);
    }
    // Detach the reader from the shared attributes before it goes.
    OdDbBlockReferenceImpl::getImpl(read.get())->removeAll();
    // The SEQEND belongs to the source as well, so its id is cleared along with the list before
    // the reader is erased. Otherwise a later row could find the source without its own objects.
    OdDbBlockReferenceImpl::getImpl(read.get())->setSequenceEndId(OdDbObjectId());
    read->erase();
  }
}

// The insertion point read in the coordinate system of a normal off the axes is written again as
// read: the conversion to world coordinates and back may round in the last bit. A moved
// reference is converted anew.
TEST_F(BlockReferenceFilingTest, DwgPositionIsWrittenAsRead) {
  // Writes a reference as an AC1015 file and returns the reals of the logged values in one flat
  // list, so two references can be compared to the last bit. When `kept` is given, it receives the
  // filer for reading back.
  const auto written = [&](const OdDbBlockReference* reference, OdTestDwgFilerPtr* kept = nullptr) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    filer->setBitStream(true);
    reference->writeDwgFields(filer.get());
    std::vector<double> reals;
    for (const OdTestFilerValue& value : filer->values())
      reals.insert(reals.end(), std::begin(value.reals), std::end(value.reals));
    if (kept)
      *kept = filer;
    return reals;
  };
  const OdDbBlockReferencePtr reference = insert();
  // Uneven components tilt the normal away from the axes, so the conversion to world coordinates
  // and back has digits to round.
  reference->setNormal(OdGeVector3d(0.1234567, -0.4567891, 0.7891234));
  reference->setPosition(OdGePoint3d(10.123456789, 20.987654321, 30.5555555));
  OdTestDwgFilerPtr filer;
  const std::vector<double> first = written(reference.get(), &filer);
  filer->rewind();
  const OdDbBlockReferencePtr copy = target();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  // The vectors are compared exactly, so a change in the last bit of one real is enough to fail.
  EXPECT_EQ(written(copy.get()), first);

  // The move must drop the point kept from the reading. If it were still written, the result would
  // differ from that of `same`, which was never read from a filer.
  copy->setPosition(copy->position() + OdGeVector3d(0.5, 0, 0));
  const OdDbBlockReferencePtr same = target();
  same->setBlockTableRecord(blockId);
  // The normal goes first here too. Set after the position, it would carry the point along and the
  // two references would no longer coincide.
  same->setNormal(copy->normal());
  same->setPosition(copy->position());
  EXPECT_EQ(written(copy.get()), written(same.get()));
}

// A file leaves out the groups that hold defaults, while a result-buffer list spells them out.
// `plain` has default values apart from its position; `full` has an attribute, a turned normal, an
// x factor of 2 and a rotation.
TEST_F(BlockReferenceFilingTest, DxfGroupsByFilerKind) {
  const OdDbBlockReferencePtr plain = insert();
  plain->setPosition(OdGePoint3d(1, 2, 3));
  const OdDbBlockReferencePtr full = insert(1);
  full->setNormal(OdGeVector3d(0, 0, -1));
  full->setPosition(OdGePoint3d(1, 2, 3));
  full->setScaleFactors(OdGeScale3d(2, 1, 1));
  full->setRotation(0.5);

  // Returns the group codes that the block reference itself writes, in order. On the way it checks
  // that group 2 names block "B" and that the insertion point of `full` is in object coordinates.
  const auto groupsAfterMarker = [&](const OdDbBlockReference* reference, OdDb::FilerType type,
                                     bool r12) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(type, r12 ? OdDb::kAC1009 : OdDb::kAC1015, drawing.database.get());
    if (r12)
      reference->writeDxfFieldsR12(filer);
    else
      reference->writeDxfFields(filer);
    std::vector<int> codes;
    // R12 has no subclass markers, so collecting starts at once, and the handle (5) and layer (8)
    // of the common entity part are passed over by code.
    bool after = r12;
    for (const OdTestFilerValue& item : filer->items()) {
      if (after && !(r12 && (item.groupCode == 5 || item.groupCode == 8)))
        codes.push_back(item.groupCode);
      // This test comes after the code is stored, so the marker's own 100 stays out of the list.
      if (item.groupCode == 100 && item.text == u"AcDbBlockReference")
        after = true;
      if (item.groupCode == 2) {
        EXPECT_EQ(item.text, OdString(u"B"));
      }
      if (item.groupCode == 10 && reference == full.get()) {
        // With the normal (0, 0, -1) the object x axis points along world -x, so the world x of 1
        // is written as -1.
        EXPECT_EQ(item.reals[0], -1.0); // in the object coordinate system
      }
    }
    return codes;
  };
  // The unit scale, zero rotation and z normal are left out, and so is 66, since there is no
  // attribute to announce.
  EXPECT_EQ(groupsAfterMarker(plain.get(), OdDb::kFileFiler, false), (std::vector<int>{2, 10}));
  // 66 comes first and announces the attributes. 41 stands without 42 and 43, because y and z are
  // still 1.
  EXPECT_EQ(groupsAfterMarker(full.get(), OdDb::kFileFiler, false),
            (std::vector<int>{66, 2, 10, 41, 50, 210}));
  // In a list the defaults are written too, together with the array counts (70, 71) and spacings
  // (44, 45), though this is a plain reference.
  EXPECT_EQ(groupsAfterMarker(plain.get(), OdDb::kBagFiler, false),
            (std::vector<int>{2, 10, 41, 42, 43, 50, 70, 71, 44, 45, 210}));
  EXPECT_EQ(groupsAfterMarker(full.get(), OdDb::kFileFiler, true),
            (std::vector<int>{66, 2, 10, 41, 50, 210}));

  // A SEQEND in a result-buffer list names its owner.
  const OdDbObjectId sequenceEndId = OdDbBlockReferenceImpl::getImpl(full.get())->sequenceEndId();
  // Opened for read, which is enough to write its groups. The erase check further down has to
  // upgrade it first.
  const OdDbEntityPtr sequenceEnd =
      OdDbEntity::cast(sequenceEndId.openObjectOrThrow(OdDb::kForRead).get());
  const OdTestDxfFilerPtr bag =
      OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1015, drawing.database.get());
  sequenceEnd->writeDxfFields(bag);
  // Group -2 is the last item and carries the id of the owning INSERT.
  ASSERT_EQ(bag->items().back().groupCode, -2);
  EXPECT_EQ(bag->items().back().id, full->objectId());
  bag->rewind();
  const OdDbSequenceEndPtr read = OdDbSequenceEnd::createObject();
  // Added without an owner, so the owner found after the read can have come from group -2 alone.
  drawing.database->addObject(read.get());
  ASSERT_EQ(read->readDxfFields(bag), eOk);
  EXPECT_EQ(read->ownerId(), full->objectId());
  // It goes only with its owner.
  sequenceEnd->upgradeToWrite();
  EXPECT_EQ(sequenceEnd->erase(), eObjectCantBeErased);
  EXPECT_FALSE(sequenceEnd->isErased());
}

TEST_F(BlockReferenceFilingTest, DxfReadMapsFromOcsAndRepairsScale) {
  // Builds an INSERT with a given x factor. Groups 42 and 43 are left out, so y and z stay 1 and a
  // zero x is reported as (0 1 1). The angle lies beyond a full turn and the normal is not of unit
  // length, so both must be normalised by the reading.
  const auto groups = [&](double xScale) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    filer->writeString(100, u"AcDbEntity");
    filer->writeString(8, u"0");
    filer->writeString(100, u"AcDbBlockReference");
    filer->writeString(2, u"B");
    filer->writePoint3d(10, OdGePoint3d(1, 2, 3));
    filer->writeDouble(41, xScale);
    filer->writeAngle(50, 7.0);
    filer->writeVector3d(210, OdGeVector3d(0, 0, -2));
    filer->rewind();
    return filer;
  };
  // The repair is the same both times; what changes is where it is reported. With an audit on the
  // controller it goes there, otherwise it becomes a warning of the host.
  for (const bool audited : {false, true}) {
    SCOPED_TRACE(audited);
    // Declared before the filer that points to it, so it is still alive when the filer is
    // destroyed.
    OdStaticRxObject<OdTestFilerController> controller;
    OdTestAuditInfo audit;
    if (audited)
      controller.setAuditInfo(&audit);
    const OdTestDxfFilerPtr filer = groups(0.0);
    filer->setController(&controller);
    // Cleared so that the last warning checked below stems from this read.
    drawing.host.m_warnings.clear();
    const OdDbBlockReferencePtr read = target();
    ASSERT_EQ(read->readDxfFields(filer), eOk);
    EXPECT_EQ(read->blockTableRecord(), blockId);
    // The file holds (1, 2, 3) in object coordinates. For a normal along -z the x and z axes are
    // reversed and y stays, which gives (-1, 2, -3) in the world.
    EXPECT_TRUE(read->position().isEqualTo(OdGePoint3d(-1, 2, -3)));
    EXPECT_TRUE(read->normal().isEqualTo(OdGeVector3d(0, 0, -1)));
    // 7.0 is more than one turn, so 2π is taken off, leaving about 0.717.
    EXPECT_NEAR(read->rotation(), 7.0 - 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(read->scaleFactors().sx, 1.0); // 0 repaired
    if (audited) {
      // Searched by its text, so further entries in the audit would not disturb the check.
      const auto zero = std::find_if(audit.m_errors.begin(), audit.m_errors.end(), [](auto& e) {
        return e.value == OdString(u"Scale has zero component (0 1 1)");
      });
      ASSERT_NE(zero, audit.m_errors.end());
      EXPECT_EQ(zero->validation, OdString(u"Scale must have no zero components"));
      EXPECT_EQ(zero->defaultValue, OdString(u"1.0"));
    } else {
      ASSERT_FALSE(drawing.host.m_warnings.empty());
      EXPECT_NE(drawing.host.m_warnings.back().findSubstring(u"Scale has zero component (0 1 1)"),
                -1);
    }
  }
  // Without group 41 the scale stays 1; an unknown name leaves no block.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  // This filer has no controller, and the name is not in the block table. The read still succeeds,
  // with a null block id.
  filer->writeString(100, u"AcDbEntity");
  filer->writeString(100, u"AcDbBlockReference");
  filer->writeString(2, u"NOSUCH");
  filer->rewind();
  const OdDbBlockReferencePtr read = target();
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  EXPECT_EQ(read->scaleFactors().sx, 1.0);
  EXPECT_TRUE(read->blockTableRecord().isNull());
}

// An R12 INSERT may name a block that is defined further on in the file. The reader then leaves
// the block null and queues a load resolver, which runs once loading is over and either finds the
// block or creates one.
TEST_F(BlockReferenceFilingTest, R12ReadElevationAndBlocksNamedBeforeTheyExist) {
  struct Row {
    const OdChar* name;
    bool withZ;
    double expectedZ;
  };
  // clang-format off
  const Row rows[] = {
      {u"B", false, 5.0},        // 38 gives z when 30 is missing
      {u"B", true, 7.0},         // 30 wins over 38
      {u"LATER", false, 5.0},    // defined after the INSERT
      {u"*U12", false, 5.0},     // never defined: a new anonymous block
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.withZ << OdString(row.name).length());
    // A new loader for each row, so the count of resolvers starts from zero.
    OdStaticRxObject<TestDxfLoader> loader;
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database.get());
    filer->writeString(8, u"0");
    filer->writeString(2, OdString(row.name));
    // The R12 point is given here as separate x, y and z values, which lets a row leave out z
    // (group 30) and fall back on the elevation in group 38.
    filer->writeDouble(10, 1.0);
    filer->writeDouble(20, 2.0);
    if (row.withZ)
      filer->writeDouble(30, 7.0);
    filer->writeDouble(38, 5.0);
    filer->writeInt16(70, 3); // array counts: no effect on a plain reference
    filer->writeDouble(44, 2.0);
    // The start of the next record. The reader has to stop in front of it and leave it for whoever
    // reads that entity.
    filer->writeString(0, u"LINE");
    filer->rewind();
    filer->setController(&loader);
    const OdDbBlockReferencePtr read = target();
    ASSERT_EQ(read->readDxfFieldsR12(filer), eOk);
    EXPECT_EQ(filer->nextItem(), 0); // stopped at the next record
    EXPECT_TRUE(read->position().isEqualTo(OdGePoint3d(1, 2, row.expectedZ)));
    const OdString name(row.name);
    if (name == u"B") {
      EXPECT_EQ(read->blockTableRecord(), blockId);
      // "B" exists already, so its id is set during the read and nothing is left to resolve.
      EXPECT_EQ(loader.numLoadResolvers(), 0u);
      continue;
    }
    EXPECT_TRUE(read->blockTableRecord().isNull());
    ASSERT_EQ(loader.numLoadResolvers(), 1u);
    // "LATER" gets its block now, after the INSERT was read but before the resolvers run. For
    // "*U12" no block is added.
    const OdDbObjectId laterId = name == u"LATER" ? addBlock(u"LATER") : OdDbObjectId();
    drawing.host.m_warnings.clear();
    // Ends the write access held since target(), because the resolver has to open the reference
    // itself to set its block.
    read->downgradeToRead();
    loader.resolveLoadResolvers();
    const OdDbBlockReferencePtr resolved =
        OdDbBlockReference::cast(read->objectId().openObjectOrThrow().get());
    if (!laterId.isNull()) {
      EXPECT_EQ(resolved->blockTableRecord(), laterId);
      EXPECT_TRUE(drawing.host.m_warnings.empty());
      continue;
    }
    const OdDbBlockTableRecordPtr created =
        OdDbBlockTableRecord::cast(resolved->blockTableRecord().openObjectOrThrow().get());
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isAnonymous());
    // The prefix alone is checked, since the new block gets a number of its own that need not be
    // 12.
    EXPECT_EQ(created->getName().leftPart(2), OdString(u"*U"));
    ASSERT_EQ(drawing.host.m_warnings.size(), 1u);
    // The message gives the name cut to its first two characters: *U, not *U12.
    EXPECT_NE(
        drawing.host.m_warnings[0].findSubstring(u": BlockTableRecord *U is missing - Created"),
        -1);
  }
}

// The counterpart of the host warning above: a loader that carries an audit gets the report there,
// and the host hears nothing.
TEST_F(BlockReferenceFilingTest, ResolverReportsCreatedBlocksToTheLoadersAudit) {
  OdStaticRxObject<TestDxfLoader> loader;
  OdTestAuditInfo audit;
  loader.setAuditInfo(&audit);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database.get());
  filer->writeString(2, u"*X5");
  filer->rewind();
  filer->setController(&loader);
  const OdDbBlockReferencePtr read = target();
  ASSERT_EQ(read->readDxfFieldsR12(filer), eOk);
  read->downgradeToRead();
  drawing.host.m_warnings.clear();
  loader.resolveLoadResolvers();
  ASSERT_EQ(audit.m_errors.size(), 1u);
  // As in the warning, the number is dropped, so "*X5" is reported as *X.
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"BlockTableRecord *X is missing"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Created"));
  EXPECT_EQ(audit.errorsFound(), 1);
  // The block counts as fixed although the test sets no fix mode: the resolver creates it in
  // either case.
  EXPECT_EQ(audit.errorsFixed(), 1);
  EXPECT_TRUE(drawing.host.m_warnings.empty());
  EXPECT_FALSE(read->blockTableRecord().isNull());
}

// Shows how an INSERT reads its attributes: after its own groups it has the controller load the
// records that follow and takes them over, up to the SEQEND. The later parts cover what may follow
// instead: another entity, a controller that loads nothing, or the end of the stream.
TEST_F(BlockReferenceFilingTest, DxfInsertTakesTheAttributesUpToItsSequenceEnd) {
  const OdDbBlockReferencePtr source = insert(2);
  source->setPosition(OdGePoint3d(3, 4, 0));
  const OdTestDxfFilerPtr written =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  source->downgradeToRead();
  // writeDxf() writes whole records, the owned ones included, whereas writeDxfFields() in the
  // tests above writes just the groups of the INSERT.
  source->writeDxf(written);
  std::vector<OdString> records;
  for (const OdTestFilerValue& item : written->items()) {
    if (item.groupCode == 0)
      records.push_back(item.text);
  }
  EXPECT_EQ(records, (std::vector<OdString>{u"INSERT", u"ATTRIB", u"ATTRIB", u"SEQEND"}));

  OdStaticRxObject<TestDxfLoader> loader;
  // The loader has to read from the same filer as the INSERT, so that both move through one
  // stream.
  loader.m_pFiler = written.get();
  loader.m_pDatabase = drawing.database.get();
  written->setController(&loader);
  written->rewind();
  written->nextItem(); // "0 INSERT"
  const OdDbBlockReferencePtr read = target();
  ASSERT_EQ(read->readDxf(written), eOk);
  EXPECT_TRUE(read->position().isEqualTo(OdGePoint3d(3, 4, 0)));
  std::vector<OdDbObjectId> attributes;
  for (OdDbObjectIteratorPtr it = read->attributeIterator(); !it->done(); it->step()) {
    attributes.push_back(it->objectId());
    // The loader adds its objects without an owner, so this shows that the INSERT has taken them
    // over.
    EXPECT_EQ(it->entity()->ownerId(), read->objectId());
    EXPECT_TRUE(OdDbAttribute::cast(it->entity().get()));
  }
  EXPECT_EQ(attributes.size(), 2u);
  const OdDbObjectId sequenceEnd = OdDbBlockReferenceImpl::getImpl(read.get())->sequenceEndId();
  ASSERT_FALSE(sequenceEnd.isNull());
  // The SEQEND is a new object read from the stream and belongs to the new reference, not to the
  // source.
  EXPECT_EQ(sequenceEnd.openObjectOrThrow()->ownerId(), read->objectId());

  // An INSERT followed by another entity owns nothing; the entity stays to be read on its own.
  const OdTestDxfFilerPtr lined =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  lined->writeString(0, u"INSERT");
  lined->writeString(100, u"AcDbEntity");
  lined->writeString(100, u"AcDbBlockReference");
  lined->writeString(2, u"B");
  lined->writeString(0, u"LINE");
  lined->writeString(100, u"AcDbEntity");
  lined->rewind();
  loader.m_pFiler = lined.get();
  // Holds the names from the first part until now; without this the check for an empty list below
  // would fail.
  loader.m_loaded.clear();
  lined->setController(&loader);
  lined->nextItem();
  const OdDbBlockReferencePtr alone = target();
  ASSERT_EQ(alone->readDxf(lined), eOk);
  EXPECT_TRUE(alone->attributeIterator()->done());
  EXPECT_TRUE(loader.m_loaded.empty());
  // The group 0 is still there to be read, so the INSERT looked at the record without taking it.
  ASSERT_EQ(lined->nextItem(), 0);
  OdString next;
  lined->readString(next);
  EXPECT_EQ(next, OdString(u"LINE"));

  // A controller that loads nothing ends the sequence instead of spinning on it.
  OdStaticRxObject<OdTestFilerController> plain;
  const OdTestDxfFilerPtr unloaded =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  unloaded->writeString(0, u"INSERT");
  unloaded->writeString(100, u"AcDbEntity");
  unloaded->writeString(0, u"ATTRIB");
  unloaded->rewind();
  unloaded->setController(&plain);
  unloaded->nextItem();
  // The ATTRIB makes the reader turn to the controller, which gives it nothing. The call must come
  // back, and with eOk.
  EXPECT_EQ(target()->readDxf(unloaded), eOk);

  // A stream that ends after the INSERT is a bad sequence.
  const OdTestDxfFilerPtr cut =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  cut->writeString(0, u"INSERT");
  cut->writeString(100, u"AcDbEntity");
  cut->rewind();
  cut->setController(&loader);
  cut->nextItem();
  // Unlike the LINE case, no further group 0 follows, so the end of the INSERT cannot be told from
  // a broken file, and the read throws.
  EXPECT_EQ(odTestCodeOf([&] { target()->readDxf(cut); }), eBadDxfSequence);
}

TEST_F(BlockReferenceFilingTest, AuditRepairsScaleAndMissingOrErasedBlocks) {
  // A missing block: reported with the id, replaced in fix mode by a generated block holding a
  // text of its name.
  const OdDbObjectId missing =
      drawing.database->getObjectIdByHandle(OdDbHandle(0x2F), /*createIfNotFound=*/true);
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const OdDbBlockReferencePtr reference = insert();
    OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference.get());
    // Written straight into the implementation, because setScaleFactors() refuses such factors and
    // would not let the test build this state.
    impl->m_blockRecordId = missing;
    // Both the zero x and the huge z are out of range, yet they count as one error. With the block
    // that makes two.
    impl->m_scale = OdGeScale3d(0, 1, 1e100);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    reference->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 1); // the scale is always repaired
    EXPECT_EQ(reference->scaleFactors().sx, 1.0);
    EXPECT_EQ(reference->scaleFactors().sz, 1.0);
    const auto block = std::find_if(audit.m_errors.begin(), audit.m_errors.end(), [](auto& e) {
      return e.value == OdString(u"BlockTableRecord (2F)");
    });
    ASSERT_NE(block, audit.m_errors.end());
    EXPECT_EQ(block->validation, OdString(u"Invalid"));
    // The text is the same without fix mode. Whether the block was really created shows in the
    // fixed count and in the block id.
    EXPECT_EQ(block->defaultValue, OdString(u"Created"));
    if (!fix) {
      EXPECT_EQ(reference->blockTableRecord(), missing);
      continue;
    }
    const OdDbBlockTableRecordPtr created =
        OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
    ASSERT_TRUE(created);
    // The name is built from the handle of the lost block, so it tells which one was replaced.
    EXPECT_EQ(created->getName(), OdString(u"$TD_AUDIT_GENERATED_(2F)"));
    OdDbObjectIteratorPtr it = created->newIterator();
    ASSERT_FALSE(it->done());
    const OdDbTextPtr text = OdDbText::cast(it->entity().get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textString(), OdString(u"$TD_AUDIT_GENERATED_(2F)"));
    it->step();
    // The name text is the sole entity in the generated block.
    EXPECT_TRUE(it->done());
    OdArray<OdDbObjectId> references;
    created->getBlockReferenceIds(references);
    // The reference has also joined the list of its new block, so the repair goes through the
    // usual registration.
    EXPECT_EQ(references.length(), 1u);
  }

  // An erased block: reported and unerased in fix mode.
  const OdDbBlockReferencePtr reference = insert();
  // Inside a transaction an erased object stays to be unerased.
  drawing.database->startTransaction();
  // The pointer is a temporary, so the block is closed again at the end of the statement, before
  // the audit opens it.
  blockId.openObjectOrThrow(OdDb::kForWrite)->erase();
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  reference->audit(&audit);
  // The scale is sound this time, so the erased block is the one thing reported.
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_NE(audit.m_errors[0].value.findSubstring(u"is erased"), -1);
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"UnErased"));
  EXPECT_FALSE(blockId.isErased());
  drawing.database->endTransaction();
}

} // namespace
