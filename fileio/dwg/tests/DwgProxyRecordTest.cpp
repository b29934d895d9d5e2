// The record a proxy keeps, filed through the record streams of each release: the proxy header
// of each release, the strings of newer data in older files, and the form of the object the
// proxy stands for.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbColor.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// A database with a class it lacks in its class list, and a controller of the release under test.
class DwgProxyRecord : public ::testing::Test {
protected:
  DwgProxyRecord() : database(scope.host().createDatabase(true, 0)) {
    missing->setRecord(u"App", u"AcDbMissing", u"MISSING", 0x81, true, false);
    oddbAddClass(database.get(), missing.get(), false);
    const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
    classNumber = 500 + OdInt32(classes->idOf(missing->name()));
    controller->startDbLoading(database.get());
  }
  ~DwgProxyRecord() override {
    controller->startDbLoading(nullptr);
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }

  // A record of 21 data bits and one reference of each kind; `strings` bits of R2007 texts.
  void fill(OdProxyStuff& stuff, OdInt32 dataVersion, OdUInt32 strings = 0) {
    stuff.setOriginalClass(missing.get());
    stuff.m_dataVersion = dataVersion;
    stuff.m_data = OdBinaryData();
    for (const OdUInt8 byte : {0xA5, 0x5A, 0xF0})
      stuff.m_data.append(byte);
    stuff.m_dataBits = 21;
    stuff.m_stringData = OdBinaryData();
    if (strings) {
      stuff.m_stringData.append(0xC3);
      stuff.m_stringData.append(0xA8);
    }
    stuff.m_stringBits = strings;
    stuff.m_references.clear();
    const OdDbObjectId ids[] = {database->getLayerTableId(), database->getTextStyleTableId(),
                                OdDbObjectId(), database->getLinetypeTableId()};
    for (OdUInt8 kind = 0; kind < 4; ++kind)
      stuff.m_references.append(OdProxyStuff::Reference{ids[kind], kind});
  }

  // The stream of the release, opened for writing (the handle start at the record's start).
  OdDwgFileSplitStreamPtr writer(OdDb::DwgVersion version) {
    controller->setDwgVersion(version, 6);
    if (version >= OdDb::kAC1021) {
      const OdSmartPtr<OdDwgR21FileSplitStream> out =
          OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
      out->openWriteSplit(&record, &handles, &strings, controller.get());
      out->writeSizePlaceholder();
      return out;
    }
    const OdDwgFileSplitStreamPtr out = OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
    out->openWriteSplit(&record, &handles, controller.get());
    out->writeSizePlaceholder();
    return out;
  }

  OdDwgFileSplitStreamPtr reader(OdDb::DwgVersion version) {
    const OdDwgFileSplitStreamPtr in =
        version >= OdDb::kAC1021
            ? OdDwgFileSplitStreamPtr(OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject())
            : OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
    in->setSplitHandles(true);
    in->openBuffer(&record, controller.get());
    in->readObjectStreams();
    return in;
  }

  OdBinaryData write(const OdProxyStuff& stuff, OdDb::DwgVersion version) {
    record = OdBinaryData();
    const OdDwgFileSplitStreamPtr out = writer(version);
    stuff.writeDwg(out.get());
    out->releaseBuffer();
    return record;
  }

  // The record as written, read into `stuff`.
  OdResult read(OdProxyStuff& stuff, OdDb::DwgVersion version) {
    const OdDwgFileSplitStreamPtr in = reader(version);
    const OdResult result = stuff.readDwg(in.get());
    in->releaseBuffer();
    return result;
  }

  static std::vector<OdUInt8> bytesOf(const OdBinaryData& bytes) {
    return std::vector<OdUInt8>(bytes.begin(), bytes.end());
  }

  static void expectSameData(const OdProxyStuff& read, const OdProxyStuff& written) {
    EXPECT_EQ(read.originalClass(), written.originalClass());
    EXPECT_EQ(read.m_dataBits, written.m_dataBits);
    EXPECT_EQ(bytesOf(read.m_data), bytesOf(written.m_data));
    EXPECT_EQ(read.m_stringBits, written.m_stringBits);
    EXPECT_EQ(bytesOf(read.m_stringData), bytesOf(written.m_stringData));
    ASSERT_EQ(read.m_references.length(), written.m_references.length());
    for (unsigned i = 0; i < read.m_references.length(); ++i) {
      EXPECT_EQ(read.m_references[i].id, written.m_references[i].id) << i;
      EXPECT_EQ(read.m_references[i].kind, written.m_references[i].kind) << i;
    }
  }

  FileIoEngineScope scope;
  OdDbDatabasePtr database;
  OdProxyClassPtr missing = OdProxyClass::createObject();
  OdInt32 classNumber = 0;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  OdBinaryData record;
  OdBinaryData handles;
  OdBinaryData strings;
};

// Before R2000 the item class id and the class number stand in front of the data; R2000 adds the
// data version and its form, R2004 and later the class name after "cn:" before them.
TEST_F(DwgProxyRecord, HeaderOfEachRelease) {
  struct Case {
    OdDb::DwgVersion version;
    bool itemClassId;
    bool className;
  };
  const Case cases[] = {{OdDb::kAC1014, true, false},
                        {OdDb::kAC1015, false, false},
                        {OdDb::kAC1018b, false, true},
                        {OdDb::kAC1021, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    OdProxyStuff written;
    fill(written, c.version | (6 << 16));
    write(written, c.version);

    const OdDwgFileSplitStreamPtr in = reader(c.version);
    if (c.itemClassId) {
      EXPECT_EQ(in->readInt32(), 499);
    }
    EXPECT_EQ(in->readInt32(), classNumber);
    if (!c.itemClassId) {
      if (c.className) {
        EXPECT_EQ(in->readString(), OdString(u"cn:AcDbMissing"));
      }
      EXPECT_EQ(in->readInt32(), c.version | (6 << 16));
      EXPECT_FALSE(in->readBool());
    }
    // Then the data as it stands.
    OdBitBinaryData rest;
    in->copyRemainingBits(rest);
    EXPECT_EQ(rest.bitSize(), 21u);
    EXPECT_EQ(bytesOf(rest), bytesOf(written.m_data));
    in->releaseBuffer();

    // A new proxy reads the class from the database by its number.
    OdProxyStuff read;
    ASSERT_EQ(DwgProxyRecord::read(read, c.version), eOk);
    expectSameData(read, written);
    if (c.version <= OdDb::kAC1014) {
      // Nothing tells the data's release and form: taken as DXF form, the version left as it was.
      EXPECT_EQ(read.m_dataVersion, 0);
      EXPECT_TRUE(read.m_dataIsDxfFormat);
    } else {
      EXPECT_EQ(read.m_dataVersion, written.m_dataVersion);
      EXPECT_FALSE(read.m_dataIsDxfFormat);
    }
    // And writes the same record again.
    const std::vector<OdUInt8> first = bytesOf(record);
    write(read, c.version);
    EXPECT_EQ(bytesOf(record), first);
  }

  // A class number the database does not know, and a class missing from the class list.
  OdProxyStuff written;
  fill(written, OdDb::kAC1015);
  write(written, OdDb::kAC1015);
  const OdDbDatabasePtr other = scope.host().createDatabase(true, 0);
  controller->startDbLoading(other.get());
  OdProxyStuff read;
  EXPECT_EQ(DwgProxyRecord::read(read, OdDb::kAC1015), eNoClassId);
  EXPECT_EQ(odTestCodeOf([&] { write(written, OdDb::kAC1015); }), eInvalidKey);
  controller->startDbLoading(database.get());

  // Number 83, the colour object's fixed type, names the colour class for R2004 data only.
  for (const OdInt32 dataVersion : {OdInt32(OdDb::kAC1018b), OdInt32(OdDb::kAC1015)}) {
    record = OdBinaryData();
    const OdDwgFileSplitStreamPtr out = writer(OdDb::kAC1018b);
    out->writeInt32(83);
    out->writeString(OdString(u"cn:AcDbColor"));
    out->writeInt32(dataVersion);
    out->writeBool(false);
    out->releaseBuffer();
    OdProxyStuff color;
    const OdResult result = DwgProxyRecord::read(color, OdDb::kAC1018b);
    if (dataVersion == OdDb::kAC1018b) {
      EXPECT_EQ(result, eOk);
      EXPECT_EQ(color.originalClass(), OdDbColor::classDescriptor());
    } else {
      EXPECT_EQ(result, eNoClassId);
    }
  }
}

// The texts of data of R2007 and later travel at the end of the data in older files (a false
// flag alone when there are none) and are split off again when read; a file with a string part
// takes them there. Data in DXF form keeps its texts in place.
TEST_F(DwgProxyRecord, StringsOfNewerDataInOlderFiles) {
  struct Case {
    OdDb::DwgVersion version;
    OdUInt32 stringBits;
    bool dxfForm;
    OdUInt32 dataPartBits; // after the header
    OdDb::DwgVersion dataVersion = OdDb::kAC1021;
  };
  const Case cases[] = {
      {OdDb::kAC1018b, 13, false, 21 + 13 + 16 + 1},
      {OdDb::kAC1015, 13, false, 21 + 13 + 16 + 1},
      {OdDb::kAC1018b, 0, false, 21 + 1},
      {OdDb::kAC1018b, 0, true, 21},
      {OdDb::kAC1021, 13, false, 21},
      {OdDb::kAC1018b, 13, false, 21 + 13 + 16 + 1, OdDb::kAC701a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.dataVersion) + " " +
                 std::to_string(c.stringBits) + (c.dxfForm ? " dxf" : ""));
    OdProxyStuff written;
    fill(written, c.dataVersion, c.stringBits);
    written.m_dataIsDxfFormat = c.dxfForm ? 1 : 0;
    write(written, c.version);

    const OdDwgFileSplitStreamPtr in = reader(c.version);
    in->readInt32();
    if (c.version > OdDb::kAC1015)
      in->readString();
    in->readInt32();
    if (in->readBool()) {
      in->readInt32();
      in->readInt32();
    }
    EXPECT_EQ(in->bitsLeft(), c.dataPartBits);
    in->releaseBuffer();

    OdProxyStuff read;
    ASSERT_EQ(DwgProxyRecord::read(read, c.version), eOk);
    EXPECT_EQ(read.m_dataVersion, OdInt32(c.dataVersion));
    expectSameData(read, written);
    const std::vector<OdUInt8> first = bytesOf(record);
    write(read, c.version);
    EXPECT_EQ(bytesOf(record), first);
  }
}

// A proxy goes out in the form of the object it stands for where the data fits the release: no
// header in front of the data, filed under the original class; a proxy that knows the class
// reads it back with the release of the stream.
TEST_F(DwgProxyRecord, OwnFormWhereTheDataFits) {
  struct Case {
    OdDb::DwgVersion fileVersion;
    OdInt32 dataVersion;
    bool dxfForm;
    bool ownForm;
  };
  const Case cases[] = {
      {OdDb::kAC1015, OdDb::kAC1015 | (6 << 16), false, true},
      {OdDb::kAC1018b, OdDb::kAC1015, false, false},
      {OdDb::kAC1015, OdDb::kAC1018b, false, false},
      {OdDb::kAC1014, OdDb::kAC1012, false, true},
      {OdDb::kAC1015, OdDb::kAC1014, false, false},
      {OdDb::kAC1015, OdDb::kAC1015, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileVersion) + " " + std::to_string(c.dataVersion));
    OdProxyStuff written;
    fill(written, c.dataVersion);
    written.m_dataIsDxfFormat = c.dxfForm ? 1 : 0;
    OdRxClass* proxyClass = OdDbProxyObject::classDescriptor();
    {
      const OdDwgFileSplitStreamPtr out = writer(c.fileVersion);
      EXPECT_EQ(written.checkOwnForm(out.get()), c.ownForm);
      EXPECT_EQ(written.classForFiling(proxyClass),
                c.ownForm ? static_cast<OdRxClass*>(missing.get()) : proxyClass);
      written.writeDwg(out.get());
      out->releaseBuffer();
    }
    // The write is done: the next one is a proxy record again unless prepared.
    EXPECT_EQ(written.classForFiling(proxyClass), proxyClass);
    if (!c.ownForm)
      continue;
    OdProxyStuff read;
    read.setOriginalClass(missing.get());
    ASSERT_EQ(DwgProxyRecord::read(read, c.fileVersion), eOk);
    expectSameData(read, written);
    EXPECT_EQ(read.m_dataVersion, OdInt32(c.fileVersion) | (6 << 16));
    EXPECT_FALSE(read.m_dataIsDxfFormat);
  }
  // The proxy object answers the class to file under from its record; other filers than file
  // filers never take the own form.
  const OdDbProxyObjectPtr proxy = OdDbProxyObject::cast(missing->createInstance().get());
  ASSERT_FALSE(proxy.isNull());
  OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
  fill(*stuff, OdDb::kAC1015);
  const OdDwgFileSplitStreamPtr out = writer(OdDb::kAC1015);
  EXPECT_TRUE(stuff->checkOwnForm(out.get()));
  EXPECT_EQ(proxy->classForFiling(proxy->getRxClass()), static_cast<OdRxClass*>(missing.get()));
  EXPECT_FALSE(stuff->checkOwnForm(nullptr));
  EXPECT_EQ(proxy->classForFiling(proxy->getRxClass()), OdDbProxyObject::classDescriptor());
  out->releaseBuffer();
}

} // namespace
