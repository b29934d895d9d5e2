// Dimension break data and its break point references: read from DXF, kept and written back
// unchanged through DWG and DXF; a reference without path ids ends after its points; counts from
// a file never size anything before the data is there.

#include "database/entities/dimensions/OdDbBreakData.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DimBreakData : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // A DXF section of break data holding the references described by `withPath` (a path id and
  // two names for true, none for false); names are written before the ids when `namesFirst`.
  OdSmartPtr<OdTestDxfFiler> section(const std::vector<bool>& withPath, bool namesFirst = false,
                                     OdInt32 count = -1) {
    const OdSmartPtr<OdTestDxfFiler> filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
    filer->writeSubclassMarker(OdString(u"AcDbBreakData"));
    filer->writeInt16(70, 0);
    filer->writeObjectId(330, drawing.modelSpaceId);
    filer->writeInt32(90, count >= 0 ? count : OdInt32(withPath.size()));
    int n = 0;
    for (const bool path : withPath) {
      ++n;
      filer->writeSubclassMarker(OdString(u"AcDbBreakPointRef"));
      filer->writeInt16(71, OdInt16(n));
      filer->writeInt16(72, 0);
      filer->writeInt32(91, 10 * n);
      filer->writePoint3d(10, OdGePoint3d(n, 0, 0));
      filer->writePoint3d(11, OdGePoint3d(0, n, 0));
      if (!path)
        continue;
      if (namesFirst) {
        filer->writeString(301, OdString(u"first"));
        filer->writeString(301, OdString(u"second"));
        filer->writeObjectId(331, drawing.modelSpaceId);
        filer->writeInt16(73, 2);
        filer->writeInt32(92, 7);
      } else {
        filer->writeObjectId(331, drawing.modelSpaceId);
        filer->writeInt16(73, 2);
        filer->writeInt32(92, 7);
        filer->writeString(301, OdString(u"first"));
        filer->writeString(301, OdString(u"second"));
      }
    }
    filer->rewind();
    return filer;
  }

  OdDbBreakDataPtr read(OdTestDxfFiler* filer) {
    const OdDbBreakDataPtr data = OdDbBreakData::createObject();
    EXPECT_EQ(data->readDxfFields(filer), eOk);
    return data;
  }

  // The groups the object writes, as (code, text of the value) pairs.
  std::vector<std::pair<int, std::string>> written(OdDbBreakData* data) {
    const OdSmartPtr<OdTestDxfFiler> filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
    data->writeDxfFields(filer.get());
    std::vector<std::pair<int, std::string>> groups;
    for (const OdTestFilerValue& value : filer->items()) {
      std::string text = std::to_string(value.integer) + " " + std::to_string(value.reals[0]) +
                         " " + std::to_string(value.reals[1]);
      for (int i = 0; i < value.text.length(); ++i)
        text += char(value.text.charAt(i));
      if (!value.id.isNull())
        text += " id";
      groups.emplace_back(value.groupCode, text);
    }
    return groups;
  }
};

TEST_F(DimBreakData, ThreeReferencesRoundTripThroughDwgAndDxf) {
  const OdSmartPtr<OdTestDxfFiler> input = section({true, false, true});
  const OdDbBreakDataPtr source = read(input.get());
  const auto expected = written(source.get());
  // Every input group comes back, in order.
  std::vector<int> codes;
  for (const auto& group : expected)
    codes.push_back(group.first);
  EXPECT_EQ(codes, input->groupCodes());

  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
  source->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbBreakDataPtr viaDwg = OdDbBreakData::createObject();
  ASSERT_EQ(viaDwg->readDwgFields(dwg), eOk);
  EXPECT_EQ(dwg->readPosition(), dwg->values().size());
  EXPECT_EQ(written(viaDwg.get()), expected);
}

TEST_F(DimBreakData, AReferenceWithoutPathIdsEndsAfterItsPoints) {
  const OdDbBreakDataPtr source = read(section({false}).get());
  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
  source->writeDwgFields(dwg);
  // ... 0, the dimension, count 1, then kind, 0, index, two points and the id count 0.
  const std::vector<OdTestFilerValue>& values = dwg->values();
  ASSERT_GE(values.size(), 6u);
  EXPECT_EQ(values.back().integer, 0);
  EXPECT_EQ(values[values.size() - 2].kind, OdTestFilerValueKind::Point3d);
  const auto groups = written(source.get());
  EXPECT_EQ(groups.back().first, 11);
}

TEST_F(DimBreakData, NamesBeforeIdsReadBothLists) {
  const auto inOrder = written(read(section({true}).get()).get());
  const auto namesFirst = written(read(section({true}, true).get()).get());
  EXPECT_EQ(namesFirst, inOrder);
}

TEST_F(DimBreakData, CountsFromAFileSizeNothing) {
  // A DXF count far beyond the sections present reads the sections there are.
  const OdDbBreakDataPtr data = read(section({true, false}, false, 1 << 30).get());
  EXPECT_EQ(written(data.get()).size(), written(read(section({true, false}).get()).get()).size());
  // An empty list from 90 = 0.
  const auto empty = written(read(section({}).get()).get());
  EXPECT_EQ(empty.back().first, 90);

  // A DWG count far beyond the data left is a read error, not an allocation.
  const OdSmartPtr<OdTestStreamDwgFiler> forged =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
  OdDbBreakData::createObject()->OdDbObject::writeDwgFields(forged);
  forged->writeInt16(0);
  forged->writeHardPointerId(OdDbObjectId());
  forged->writeInt32(0x7FFFFFFF);
  forged->rewind();
  try {
    OdDbBreakData::createObject()->readDwgFields(forged);
    ADD_FAILURE() << "the count was trusted";
  } catch (const OdError& error) {
    EXPECT_EQ(int(error.code()), 83);
  }
}

TEST_F(DimBreakData, RegistrationRowsAndTheUnregisteredReference) {
  for (OdRxClass* descriptor :
       {OdDbBreakData::classDescriptor(), OdDbBreakPointRef::classDescriptor()}) {
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
    EXPECT_EQ(descriptor->classVersion(), 26);
    EXPECT_EQ(descriptor->proxyFlags(), 0x400u);
    EXPECT_EQ(descriptor->customFlags(), 0x80u);
  }
  EXPECT_EQ(OdDbBreakData::classDescriptor()->dxfClassName(), OdString(u"BREAKDATA"));
  EXPECT_EQ(OdDbBreakPointRef::classDescriptor()->dxfClassName(), OdString(u"BREAKPOINTREF"));

  const OdSmartPtr<OdTestDxfFiler> input = section({false});
  const OdDbBreakDataPtr data = OdDbBreakData::createObject();
  OdDbBreakPointRef::unregisterClass();
  try {
    data->readDxfFields(input.get());
    ADD_FAILURE() << "a reference was made without its class";
  } catch (const OdError& error) {
    EXPECT_EQ(int(error.code()), 254);
  }
  OdDbBreakPointRef::registerClass();
}

} // namespace
