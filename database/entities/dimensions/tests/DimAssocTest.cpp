// Dimension associations: the slot flags, the point references in slot order through DWG and
// DXF, the intersection object only for its snap types, a chained last reference and the bound on
// chains, the DXF reads that end with "Invalid input", the audit of a missing dimension and the
// saves that drop it.

#include "database/entities/dimensions/OdDbDimAssoc.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Fixture with builders for references and associations, and one shared check of the copy that the
// DWG and DXF round trips produce.
class DimAssoc : public ::testing::Test {
protected:
  // Declared before the drawing, so it is set up first and torn down last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Without ids the main object stays empty, while the intersection object is filled whatever the
  // snap type. A read that returns no intersection therefore shows that filing left it out, not
  // that it was missing from the source. The parameter doubles as a tag to tell references apart.
  OdDbOsnapPointRefPtr reference(OdInt32 osnap, bool withIds, double parameter) {
    const OdDbOsnapPointRefPtr ref =
        OdDbOsnapPointRef::cast(OdDbOsnapPointRef::pseudoConstructor());
    ref->osnapType = osnap;
    if (withIds) {
      ref->mainObject.ids.append(drawing.modelSpaceId);
      ref->mainObject.subentType = 2;
      ref->mainObject.gsMarker = 7;
      ref->mainObject.xrefHandles.append(0x1A2B);
    }
    ref->intersectionObject.ids.append(drawing.modelSpaceId);
    ref->intersectionObject.subentType = 3;
    ref->geomParameter = parameter;
    ref->point = OdGePoint3d(parameter, 1, 0);
    return ref;
  }

  // An association with references in slots 0 and 2.
  OdDbDimAssocPtr slotsZeroAndTwo() {
    const OdDbDimAssocPtr assoc = OdDbDimAssoc::createObject();
    assoc->setDimensionId(drawing.modelSpaceId);
    assoc->setPointRef(0, reference(6, true, 1.5).get());
    assoc->setPointRef(2, reference(1, false, 2.5).get());
    return assoc;
  }

  // The filer comes back rewound, ready to be passed straight to a reader.
  OdSmartPtr<OdTestDxfFiler> dxfOf(OdDbDimAssoc* assoc) {
    const OdSmartPtr<OdTestDxfFiler> filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    assoc->writeDxfFields(filer.get());
    filer->rewind();
    return filer;
  }

  // A failed ASSERT returns from this helper only, so the calling test carries on. The null checks
  // come before the references are used, and slots 1 and 3 must stay empty to show that the
  // references were not packed together.
  static void expectSlotsZeroAndTwo(OdDbDimAssoc* copy) {
    ASSERT_FALSE(copy->pointRef(0).isNull());
    EXPECT_TRUE(copy->pointRef(1).isNull());
    ASSERT_FALSE(copy->pointRef(2).isNull());
    EXPECT_TRUE(copy->pointRef(3).isNull());
    const OdDbOsnapPointRefPtr first = copy->pointRef(0);
    EXPECT_EQ(first->osnapType, 6);
    EXPECT_EQ(first->geomParameter, 1.5);
    EXPECT_EQ(first->mainObject.ids.length(), 1u);
    EXPECT_EQ(first->mainObject.gsMarker, 7);
    ASSERT_EQ(first->mainObject.xrefHandles.length(), 1u);
    EXPECT_EQ(first->mainObject.xrefHandles[0], 0x1A2Bu);
    EXPECT_EQ(first->intersectionObject.subentType, 3) << "snap type 6 files the intersection";
    const OdDbOsnapPointRefPtr second = copy->pointRef(2);
    EXPECT_EQ(second->geomParameter, 2.5);
    EXPECT_TRUE(second->mainObject.ids.isEmpty());
    EXPECT_TRUE(second->intersectionObject.ids.isEmpty()) << "snap type 1 files no intersection";
  }
};

TEST_F(DimAssoc, SlotsZeroAndTwoThroughDwgAndDxf) {
  const OdDbDimAssocPtr source = slotsZeroAndTwo();
  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  source->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbDimAssocPtr viaDwg = OdDbDimAssoc::createObject();
  ASSERT_EQ(viaDwg->readDwgFields(dwg), eOk);
  // The reader must use up exactly what the writer produced; a field left unread would show here
  // even if the copy looked right.
  EXPECT_EQ(dwg->readPosition(), dwg->values().size());
  expectSlotsZeroAndTwo(viaDwg.get());

  const OdSmartPtr<OdTestDxfFiler> dxf = dxfOf(source.get());
  // Group 90 holds one bit per filled slot: slot 0 gives 1 and slot 2 gives 4, together 5.
  bool flagsFive = false;
  for (const OdTestFilerValue& value : dxf->items())
    flagsFive = flagsFive || (value.groupCode == 90 && value.integer == 5);
  EXPECT_TRUE(flagsFive);
  // The empty main object of the second reference writes none of its groups.
  const std::vector<int> codes = dxf->groupCodes();
  // The single 331 belongs to the main object of the first reference.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 331), 1);
  const OdDbDimAssocPtr viaDxf = OdDbDimAssoc::createObject();
  ASSERT_EQ(viaDxf->readDxfFields(dxf.get()), eOk);
  expectSlotsZeroAndTwo(viaDxf.get());
}

// The parameters 1.0, 9.0 and 2.0 mark the slot 0 reference, its chained one and the slot 1
// reference. A reader that took the chained section for the next slot would put 9.0 in slot 1.
TEST_F(DimAssoc, ChainedLastReferenceTakesTheNextSectionNotTheNextSlot) {
  const OdDbDimAssocPtr source = OdDbDimAssoc::createObject();
  const OdDbOsnapPointRefPtr first = reference(1, true, 1.0);
  first->lastPointRef = reference(1, true, 9.0);
  source->setPointRef(0, first.get());
  source->setPointRef(1, reference(1, true, 2.0).get());
  const OdDbDimAssocPtr copy = OdDbDimAssoc::createObject();
  // The temporary filer lives until the end of the full statement, so it outlasts the read.
  ASSERT_EQ(copy->readDxfFields(dxfOf(source.get()).get()), eOk);
  ASSERT_FALSE(copy->pointRef(0).isNull());
  ASSERT_FALSE(copy->pointRef(0)->lastPointRef.isNull());
  EXPECT_EQ(copy->pointRef(0)->lastPointRef->geomParameter, 9.0);
  ASSERT_FALSE(copy->pointRef(1).isNull());
  EXPECT_EQ(copy->pointRef(1)->geomParameter, 2.0);
}

// Each case adds its groups after a valid marker and dimension id, so the failure comes from those
// groups and not from the start of the section.
TEST_F(DimAssoc, DxfReadsThatEndWithInvalidInput) {
  struct Case {
    const char* name;
    void (*write)(OdTestDxfFiler*);
  } const cases[] = {
      {"90 after the first reference",
       [](OdTestDxfFiler* f) {
         // Group 1 with the class name starts a reference; the slot flags that follow it come too
         // late.
         f->writeString(1, OdString(u"AcDbOsnapPointRef"));
         f->writeInt32(90, 1);
       }},
      {"another class name", [](OdTestDxfFiler* f) { f->writeString(1, OdString(u"AcDbOther")); }},
      {"a reference group without a reference", [](OdTestDxfFiler* f) { f->writeDouble(40, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdSmartPtr<OdTestDxfFiler> filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    filer->writeSubclassMarker(OdString(u"AcDbDimAssoc"));
    filer->writeObjectId(330, drawing.modelSpaceId);
    c.write(filer.get());
    filer->rewind();
    EXPECT_EQ(OdDbDimAssoc::createObject()->readDxfFields(filer.get()), eInvalidInput);
  }
}

TEST_F(DimAssoc, AuditOfAnErasedDimension) {
  // A line stands in for the dimension, as the audit here needs only an erased object. It is
  // erased before the association points to it, but its id still supplies the handle for the
  // message.
  const OdDbLinePtr line = OdDbLine::createObject();
  const OdDbObjectId lineId = drawing.database->addObject(line.get(), drawing.modelSpaceId);
  line->erase();
  const OdDbDimAssocPtr assoc = OdDbDimAssoc::createObject();
  drawing.database->addObject(assoc.get(), drawing.database->getNamedObjectsDictionaryId());
  assoc->setDimensionId(lineId);
  OdTestAuditInfo audit;
  // The pass without fixing comes first, because it must report the error yet leave the
  // association in place; the fixing pass then erases it.
  audit.setFixMode(false);
  assoc->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 1);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value,
            OdString(u"Dimension Id (") + lineId.getHandle().toHexString() + OdString(u")"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Removed"));
  EXPECT_FALSE(assoc->objectId().isErased());
  audit.setFixMode(true);
  assoc->audit(&audit);
  EXPECT_TRUE(assoc->objectId().isErased());
}

TEST_F(DimAssoc, Release12SavesDropIt) {
  const OdDbDimAssocPtr assoc = slotsZeroAndTwo();
  // The association needs a place in the database, since the check below asks its object id
  // whether it was erased.
  drawing.database->addObject(assoc.get(), drawing.database->getNamedObjectsDictionaryId());
  // The save step is called directly, with no file written; kAC1009 is the Release 12 format.
  OdDbObjectImpl::getImpl(assoc.get())->decomposeForSave(assoc.get(), OdDb::kDxf, OdDb::kAC1009);
  EXPECT_TRUE(assoc->objectId().isErased());
}

} // namespace

// A chain of last references is read up to 64 long; a longer one (a damaged record) ends the read
// with "Invalid input" instead of running ever deeper.
TEST_F(DimAssoc, LastReferenceChainsAreBounded) {
  // The two lengths sit on either side of the limit, so a bound that is off by one fails in one of
  // the runs.
  for (const int length : {64, 65}) {
    SCOPED_TRACE(length);
    const OdDbOsnapPointRefPtr head = reference(1, true, 0.0);
    // The bare pointer only walks the chain. Each reference is held by the lastPointRef of the one
    // before it, and head keeps the whole chain alive.
    OdDbOsnapPointRef* tail = head.get();
    // Starts at 1 because the head counts towards the length: 64 means the head and 63 links.
    for (int i = 1; i < length; ++i) {
      tail->lastPointRef = reference(1, true, double(i));
      tail = tail->lastPointRef.get();
    }
    const OdDbDimAssocPtr source = OdDbDimAssoc::createObject();
    source->setPointRef(0, head.get());
    const OdResult expected = length <= 64 ? eOk : eInvalidInput;

    const OdTestDwgFilerPtr dwg =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    // The writer is given the overlong chain too; the expected error belongs to the read, and both
    // formats must apply the same limit.
    source->writeDwgFields(dwg);
    dwg->rewind();
    EXPECT_EQ(OdDbDimAssoc::createObject()->readDwgFields(dwg), expected) << "DWG";
    EXPECT_EQ(OdDbDimAssoc::createObject()->readDxfFields(dxfOf(source.get()).get()), expected)
        << "DXF";
  }
}
