/*
 * Tests how the data common to all objects is written and read: owner, persistent reactors,
 * extension dictionary, extended data and the data-storage flag. A single richly equipped object
 * is the usual source, and the filer type and release decide which fields are written and in what
 * order. Stream filers are used for DWG round trips, while recording filers log typed values so
 * that a sequence can be compared. Further tests cover access checks, repeated and refused DXF
 * writes, owners missing from a file, progress steps and texts for messages.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace dbobjdata_test;

using Lines = std::vector<std::string>;

// An object with an owner, three persistent reactors (the third erased), an extension
// dictionary, extended data and the data-storage flag, with data in the database's data
// storage; closed.
struct RichObject {
  explicit RichObject(ObjectDataFixture& f) {
    owner = f.addObject();
    for (OdDbObjectId& reactor : reactors)
      reactor = f.addObject();
    id = f.addObject(owner);
    OdDbObjectPtr object = f.open(id);
    for (const OdDbObjectId& reactor : reactors)
      object->addPersistentReactor(reactor);
    object->createExtensionDictionary();
    dictionary = object->extensionDictionary();
    object->setXData(Chain().app(u"APP1").int16(1070, 5).real(1040, 2.5).head());
    // Flag and stored data are both needed: a file filer takes the flag from the data storage, a
    // copy filer from the object.
    OdDbObjectImpl::getImpl(object)->setFlags(OdDbObjectImpl::kHasDsData);
    OdBinaryData bytes;
    bytes.resize(4, 0x5A);
    OdDbDatabaseImpl::getImpl(f.database)->asmDataInsert(id.getHandle(), bytes);
    // Erased only after it was attached, so the object still lists it. A file filer then leaves it
    // out and other filers write it.
    EXPECT_EQ(f.open(reactors[2])->erase(), eOk);
  }

  // Names of the ids in field sequences.
  std::map<OdDbStub*, std::string> names() const {
    return {
        {nullptr, "null"},
        {owner.stub(), "owner"},
        {reactors[0].stub(), "reactor1"},
        {reactors[1].stub(), "reactor2"},
        {reactors[2].stub(), "reactor3"},
        {dictionary.stub(), "xdictionary"},
    };
  }

  OdDbObjectId owner;
  OdDbObjectId reactors[3];
  OdDbObjectId id;
  OdDbObjectId dictionary;
};

// The extended data of the rich object as describe prints it, one line for each group with its
// code first.
const Lines kXDataLines = {"1001:APP1", "1070:5", "1040:2.5"};

std::vector<OdDbObjectId> toVector(const OdDbObjectIdArray& ids) {
  return std::vector<OdDbObjectId>(ids.begin(), ids.end());
}

TEST(DbObjectFiling, DwgRoundTripForEveryFilerTypeAndRelease) {
  ObjectDataFixture f;
  const RichObject rich(f);
  const OdDb::FilerType types[] = {OdDb::kFileFiler, OdDb::kCopyFiler, OdDb::kUndoFiler,
                                   OdDb::kWblockCloneFiler};
  const OdDb::DwgVersion versions[] = {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021,
                                       OdDb::kAC1027};
  for (OdDb::FilerType type : types) {
    for (OdDb::DwgVersion version : versions) {
      SCOPED_TRACE("filer type " + std::to_string(type) + ", release " + std::to_string(version));
      OdTestStreamDwgFilerPtr filer = OdTestStreamDwgFiler::create(type, version, f.database);
      f.open(rich.id, OdDb::kForRead)->dwgOut(filer);
      filer->rewind();

      // Made without an owner, so a copy, which brings none, leaves it null.
      const OdDbObjectId targetId = f.addObject();
      OdDbObjectPtr target = f.open(targetId);
      ASSERT_EQ(target->dwgIn(filer), eOk);
      // Each byte written was also read, so reader and writer agree on the fields of this filer
      // type and release.
      EXPECT_EQ(filer->tell(), filer->dataLength());

      // A copy carries no owner; the target keeps its own.
      EXPECT_EQ(target->ownerId(), type == OdDb::kCopyFiler ? OdDbObjectId() : rich.owner);
      std::vector<OdDbObjectId> reactors = {rich.reactors[0], rich.reactors[1]};
      // The erased third reactor is dropped on the way into a file and kept by the other filer
      // types.
      if (type != OdDb::kFileFiler)
        reactors.push_back(rich.reactors[2]);
      EXPECT_EQ(toVector(target->getPersistentReactors()), reactors);
      EXPECT_EQ(target->extensionDictionary(), rich.dictionary);
      EXPECT_EQ(describe(target->getXData()), kXDataLines);
      // Releases before kAC1027 have no place for the flag, so it is lost on the way.
      EXPECT_EQ(OdDbObjectImpl::getImpl(target)->hasFlag(OdDbObjectImpl::kHasDsData),
                version >= OdDb::kAC1027);
      EXPECT_FALSE(target->isErased());
    }
  }
}

// The values a recording filer logged, with ids named.
Lines fieldSequence(const OdTestDwgFiler& filer, const std::map<OdDbStub*, std::string>& names) {
  Lines lines;
  for (const OdTestFilerValue& value : filer.values()) {
    std::string line;
    switch (value.kind) {
    case OdTestFilerValueKind::Bool:
      line = "Bool " + std::to_string(value.integer);
      break;
    case OdTestFilerValueKind::UInt8:
      line = "UInt8 " + std::to_string(value.integer);
      break;
    case OdTestFilerValueKind::Int16:
      line = "Int16 " + std::to_string(value.integer);
      break;
    case OdTestFilerValueKind::Int32:
      line = "Int32 " + std::to_string(value.integer);
      break;
    case OdTestFilerValueKind::Bytes: {
      line = "Bytes";
      // Room for a space, two hex digits and the terminator: the byte 0x5A becomes " 5a".
      char hex[4];
      for (OdUInt8 byte : value.bytes) {
        std::snprintf(hex, sizeof hex, " %02x", byte);
        line += hex;
      }
      break;
    }
    case OdTestFilerValueKind::SoftPointerId:
    case OdTestFilerValueKind::HardPointerId:
    case OdTestFilerValueKind::HardOwnershipId: {
      const char* kind = value.kind == OdTestFilerValueKind::SoftPointerId   ? "SoftPointerId"
                         : value.kind == OdTestFilerValueKind::HardPointerId ? "HardPointerId"
                                                                             : "HardOwnershipId";
      const auto found = names.find(value.id.stub());
      // An id missing from the map becomes "?", so an unexpected reference fails the comparison
      // instead of being dropped.
      line = std::string(kind) + " " + (found != names.end() ? found->second : "?");
      break;
    }
    default:
      // A kind not handled above still takes a line, which keeps the count of fields right.
      line = "other";
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(DbObjectFiling, FileFieldSequenceOfRelease24MatchesTheFixture) {
  ObjectDataFixture f;
  const RichObject rich(f);
  std::map<OdDbStub*, std::string> names = rich.names();
  // The extended data refers to the record of its application, which the rich object's own names
  // don't cover.
  names[oddbRegAppIdByName(f.database, u"APP1").stub()] = "APP1";
  const Lines expected = {
#include "database/core/objects/tests/fixtures/ObjectBaseDwgR24.inc"
  };
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, f.database);
  f.open(rich.id, OdDb::kForRead)->dwgOut(filer);
  EXPECT_EQ(fieldSequence(*filer, names), expected);
}

TEST(DbObjectFiling, DwgFieldsByFilerTypeAndRelease) {
  ObjectDataFixture f;
  const RichObject rich(f);
  // Its flag set as read, though the data storage holds nothing of it.
  const OdDbObjectId plain = f.addObject(rich.owner);
  OdDbObjectImpl::getImpl(f.open(plain))->setFlags(OdDbObjectImpl::kHasDsData);
  struct Row {
    const char* name;
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    // Selects the object: true for the rich one, false for the plain one, which has an owner and
    // the flag but no reactors or dictionary.
    bool withDictionary;
    Lines expected; // fields of the object base, extended data left out
  };
  // A missing dictionary is a null id up to kAC1015 and a lone "Bool 1" from kAC1018, where "Bool
  // 0" goes ahead of a real one. The release 31 file logs the reactors before their count, while
  // the release 21 file and the copy log the count first. From kAC1027 a last Bool carries the
  // data-storage flag.
  const Row rows[] = {
      {"undo filer: state byte first",
       OdDb::kUndoFiler,
       OdDb::kAC1015,
       false,
       {"UInt8 0", "SoftPointerId owner", "Int32 0", "HardOwnershipId null"}},
      {"copy filer: no owner, every reactor",
       OdDb::kCopyFiler,
       OdDb::kAC1018,
       true,
       {"Int32 3", "SoftPointerId reactor1", "SoftPointerId reactor2", "SoftPointerId reactor3",
        "Bool 0", "HardOwnershipId xdictionary"}},
      {"write-block clone: hard owner",
       OdDb::kWblockCloneFiler,
       OdDb::kAC1015,
       false,
       {"HardPointerId owner", "Int32 0", "HardOwnershipId null"}},
      {"release 21 has its references in place: the count goes first",
       OdDb::kFileFiler,
       OdDb::kAC1014,
       true,
       {"SoftPointerId owner", "Int32 2", "SoftPointerId reactor1", "SoftPointerId reactor2",
        "HardOwnershipId xdictionary"}},
      {"release 23 writes a null dictionary",
       OdDb::kFileFiler,
       OdDb::kAC1015,
       false,
       {"SoftPointerId owner", "Int32 0", "HardOwnershipId null"}},
      {"release 24 writes true and no dictionary",
       OdDb::kFileFiler,
       OdDb::kAC1018,
       false,
       {"SoftPointerId owner", "Int32 0", "Bool 1"}},
      {"release 29 has no data-storage flag",
       OdDb::kFileFiler,
       OdDb::kAC1024,
       false,
       {"SoftPointerId owner", "Int32 0", "Bool 1"}},
      {"release 31 has the data-storage flag",
       OdDb::kFileFiler,
       OdDb::kAC1027,
       true,
       {"SoftPointerId owner", "SoftPointerId reactor1", "SoftPointerId reactor2", "Int32 2",
        "Bool 0", "HardOwnershipId xdictionary", "Bool 1"}},
      {"release 31 files the flag as the data storage has it, not as the object was read",
       OdDb::kFileFiler,
       OdDb::kAC1027,
       false,
       {"SoftPointerId owner", "Int32 0", "Bool 1", "Bool 0"}},
      {"a copy files the flag as the object has it",
       OdDb::kCopyFiler,
       OdDb::kAC1027,
       false,
       {"Int32 0", "Bool 1", "Bool 1"}},
  };
  const std::map<OdDbStub*, std::string> names = rich.names();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, row.version, f.database);
    // Calls writeDwgFields directly rather than dwgOut, so the rich object's extended data doesn't
    // appear in the log.
    f.open(row.withDictionary ? rich.id : plain, OdDb::kForRead)->writeDwgFields(filer);
    EXPECT_EQ(fieldSequence(*filer, names), row.expected);
  }
}

TEST(DbObjectFiling, GatesOfTheFieldOperations) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
  OdDbObjectPtr object = f.open(id, OdDb::kForRead);
  // Reading fields changes the object, so an object open for read is refused.
  EXPECT_EQ(codeOf([&] { object->readDwgFields(filer); }), eNotOpenedForWrite);
  // Releasing the smart pointer closes the object, but the database still holds it. The raw
  // pointer therefore reaches a closed object, which refuses to be written.
  OdDbObject* raw = object.get();
  object.release();
  EXPECT_EQ(codeOf([&] { raw->writeDwgFields(filer); }), eNotOpenedForRead);
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  EXPECT_EQ(codeOf([&] { raw->writeDxf(dxf); }), eNotOpenedForRead);
}

TEST(DbObjectFiling, DxfGroupsInOrderAndReadBack) {
  ObjectDataFixture f;
  const RichObject rich(f);
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  f.open(rich.id, OdDb::kForRead)->writeDxf(filer);
  // Class name and handle come first, then the reactors and the dictionary, each between a pair of
  // 102 groups, then the owner and the extended data. Two reactors are written because the third
  // is erased.
  EXPECT_EQ(filer->groupCodes(),
            (std::vector<int>{0, 5, 102, 330, 330, 102, 102, 360, 102, 330, 1001, 1070, 1040}));
  const auto& items = filer->items();
  EXPECT_EQ(items[1].handle, rich.id.getHandle());
  EXPECT_EQ(narrow(items[2].text), "{ACAD_REACTORS");
  EXPECT_EQ(items[3].id, rich.reactors[0]);
  EXPECT_EQ(items[4].id, rich.reactors[1]);
  EXPECT_EQ(narrow(items[5].text), "}");
  EXPECT_EQ(narrow(items[6].text), "{ACAD_XDICTIONARY");
  EXPECT_EQ(items[7].id, rich.dictionary);
  // A 330 like the reactors; what makes it the owner is its place outside the 102 groups.
  EXPECT_EQ(items[9].id, rich.owner);

  filer->rewind();
  // These two calls pass the class name and the handle, since readDxf starts behind them.
  filer->nextItem();
  filer->nextItem();
  const OdDbObjectId targetId = f.addObject();
  OdDbObjectPtr target = f.open(targetId);
  ASSERT_EQ(target->readDxf(filer), eOk);
  EXPECT_EQ(target->ownerId(), rich.owner);
  EXPECT_EQ(toVector(target->getPersistentReactors()),
            (std::vector<OdDbObjectId>{rich.reactors[0], rich.reactors[1]}));
  EXPECT_EQ(target->extensionDictionary(), rich.dictionary);
  EXPECT_EQ(describe(target->getXData()), kXDataLines);
}

TEST(DbObjectFiling, DxfFileWritesAnObjectOnceAndNeverWhileModified) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  {
    OdDbObjectPtr object = f.open(id);
    object->setXData(Chain().app(u"APP1").int16(1070, 1).head());
    // Caught by hand because the error also carries the id of the object, which is checked as well
    // as its code.
    try {
      object->writeDxf(filer);
      ADD_FAILURE() << "a modified object was written";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eWasOpenForWrite);
      EXPECT_EQ(static_cast<const OdError_WithId&>(error).objectId(), id);
    }
    // Other filers take it as it is.
    OdTestDxfFilerPtr copy = OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
    object->writeDxf(copy);
    EXPECT_FALSE(copy->items().empty());
  }
  // The refusal came before the first group, so no part of the object is in the file.
  EXPECT_TRUE(filer->items().empty());
  f.open(id, OdDb::kForRead)->writeDxf(filer);
  const std::size_t written = filer->items().size();
  EXPECT_GT(written, 0u);
  // The filer knows the object from the write before. It adds nothing, and the host gets a warning
  // with the handle.
  f.open(id, OdDb::kForRead)->writeDxf(filer);
  EXPECT_EQ(filer->items().size(), written);
  ASSERT_EQ(f.host.m_warnings.size(), 1u);
  EXPECT_EQ(f.host.m_warnings[0],
            "Duplicate ownership of reference (" + narrow(id.getHandle().toHexString()) + ")");
}

TEST(DbObjectFiling, FileReadHandsAnObjectWithoutOwnerToTheController) {
  ObjectDataFixture f;
  const OdDbObjectId owner = f.addObject();
  const OdDbObjectId ownerless = f.addObject();
  const OdDbObjectId owned = f.addObject(owner);
  struct Row {
    const char* name;
    OdDbObjectId source; // whose owner the file gives
    OdDbObjectId target;
    bool repair;
  };
  // A repair is asked for only if the file gives a null owner and the target has none either. In
  // the second row the target was added with an owner, so nothing is reported.
  const Row rows[] = {{"null owner, none yet", ownerless, f.addObject(), true},
                      {"null owner, one already", ownerless, owned, false},
                      {"an owner", owned, f.addObject(), false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdTestStreamDwgFilerPtr filer =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    const OdTestFilerControllerPtr controller = OdTestFilerController::create();
    // The filer is given a plain pointer, so the controller is kept in a variable that lives as
    // long as the read.
    filer->setController(controller.get());
    f.open(row.source, OdDb::kForRead)->dwgOut(filer);
    filer->rewind();
    ASSERT_EQ(f.open(row.target)->dwgIn(filer), eOk);
    EXPECT_EQ(controller->ownerRepairs(),
              row.repair ? std::vector<OdDbObjectId>{row.target} : std::vector<OdDbObjectId>{});
  }
}

// Counts the steps of a writer.
class StepCounter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString&) override {}
  void stop() override {}
  void meterProgress() override { ++m_steps; }
  void setLimit(OdInt32) override {}
  int m_steps = 0;
};

TEST(DbObjectFiling, DxfWritingStepsTheControllersMeter) {
  ObjectDataFixture f;
  const OdDbObjectId first = f.addObject();
  const OdDbObjectId second = f.addObject();
  // Declared before the controller that keeps its address, and so destroyed after it.
  StepCounter meter;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setProgressMeter(&meter);
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  filer->setController(controller.get());
  f.open(first, OdDb::kForRead)->writeDxf(filer);
  f.open(second, OdDb::kForRead)->writeDxf(filer);
  // One step for each object written.
  EXPECT_EQ(meter.m_steps, 2);
  // An object written already is not written again, and takes no step.
  f.open(first, OdDb::kForRead)->writeDxf(filer);
  EXPECT_EQ(meter.m_steps, 2);
}

TEST(DbObjectFiling, DxfBlocksEndAtTheirClosingGroupOrTheObjectsEnd) {
  ObjectDataFixture f;
  const RichObject rich(f);
  const OdDbObjectId otherOwner = f.addObject();
  struct Row {
    const char* name;
    // Writes only the body of the object, without class name and handle; the next object's groups
    // are added by the loop below.
    std::function<void(OdTestDxfFiler&)> write;
    std::vector<OdDbObjectId> reactors;
    OdDbObjectId owner;
    OdDbObjectId dictionary;
  };
  const OdDbObjectId r1 = rich.reactors[0];
  const OdDbObjectId r2 = rich.reactors[1];
  const Row rows[] = {
      {"nested group read to its own end",
       [&](OdTestDxfFiler& d) {
         d.writeString(102, u"{ACAD_REACTORS");
         d.writeObjectId(330, r1);
         // The closing group that follows ends only this nested block. Taken as the end of the
         // reactors, it would make r2 an owner.
         d.writeString(102, u"{NESTED");
         d.writeString(102, u"}");
         d.writeObjectId(330, r2);
         d.writeString(102, u"}");
         // Outside the blocks, a 330 gives the owner.
         d.writeObjectId(330, otherOwner);
       },
       {r1, r2},
       otherOwner,
       OdDbObjectId()},
      {"330 inside the dictionary block",
       [&](OdTestDxfFiler& d) {
         d.writeString(102, u"{ACAD_XDICTIONARY");
         // Ignored at this place: it is neither a reactor nor the owner, and the expected result
         // has only the dictionary.
         d.writeObjectId(330, r1);
         d.writeObjectId(360, rich.dictionary);
         d.writeString(102, u"}");
       },
       {},
       OdDbObjectId(),
       rich.dictionary},
      {"block without its closing group",
       [&](OdTestDxfFiler& d) {
         d.writeString(102, u"{ACAD_REACTORS");
         // With no closing group, the block has to end at the group 0 of the next object.
         d.writeObjectId(330, r1);
       },
       {r1},
       OdDbObjectId(),
       OdDbObjectId()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    row.write(*filer);
    // The next object follows.
    filer->writeString(0, u"NEXT");
    // Reading beyond the group 0 would take the 330 below as the owner of the object being read.
    filer->writeHandle(5, OdDbHandle(0x99));
    filer->writeObjectId(330, rich.owner);
    filer->rewind();
    OdDbObjectPtr target = f.open(f.addObject());
    ASSERT_EQ(target->readDxfFields(filer), eOk);
    EXPECT_EQ(toVector(target->getPersistentReactors()), row.reactors);
    EXPECT_EQ(target->ownerId(), row.owner);
    EXPECT_EQ(OdDbObjectImpl::getImpl(target)->extensionDictionary(), row.dictionary);
    // The group 0 is still there to be read, so a caller can go on with the next object from its
    // start.
    EXPECT_EQ(filer->nextItem(), 0);
    EXPECT_EQ(filer->nextItem(), 5);
    EXPECT_EQ(filer->nextItem(), 330);
  }
}

TEST(DbObjectFiling, IdTranslationFilersCarryExtendedDataAsIds) {
  ObjectDataFixture f;
  const RichObject rich(f);
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kIdXlateFiler, OdDb::kAC1027, f.database);
  OdDbObjectPtr object = f.open(rich.id);
  // Writes the object and reads it back in place through the same filer, so the extended data
  // checked below has been through its id form.
  oddbRoundTripObject(filer, object);
  EXPECT_EQ(describe(object->getXData()), kXDataLines);
  // The application travels as the id of its record.
  bool sawApplication = false;
  // A single match among all references recorded is enough, wherever it stands in the sequence.
  for (const OdTestDwgFiler::Reference& reference : filer->references())
    sawApplication |= reference.id == oddbRegAppIdByName(f.database, u"APP1");
  EXPECT_TRUE(sawApplication);
}

TEST(DbObjectFiling, IdTextsForMessages) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  // A null id prints as zero, and any other as its handle in hexadecimal, both in parentheses.
  EXPECT_EQ(narrow(oddbFormatObjectId(OdDbObjectId())), "(0)");
  EXPECT_EQ(narrow(oddbFormatObjectId(id)), "(" + narrow(id.getHandle().toHexString()) + ")");
  EXPECT_EQ(narrow(oddbFormatObject(nullptr)), "Null");
  // For an object the class name goes in front of the handle; a null object is just "Null",
  // without parentheses.
  EXPECT_EQ(narrow(oddbFormatObject(f.open(id, OdDb::kForRead))),
            "TestObject(" + narrow(id.getHandle().toHexString()) + ")");
}

} // namespace
