// A text holding a NUL character saved to every form: each file either holds the whole text
// (DWG from 2007 on, ASCII DXF as "^@") or ends it at the NUL, and then the save names the text.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace dxf_test;

const OdChar kText[] = u"abc\0def";

TEST(NulTextSave, KeptWholeOrTheCutIsNamed) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbHandle handle;
  {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextString(OdString(kText, 7));
    space->appendEntity(text.get());
    handle = text->objectId().getHandle();
  }
  const std::string cut = "AcDbText: 1 entity cut at the first NUL character: the format "
                          "written cannot hold one (" +
                          narrow(handle.toHexString()) + ")";
  struct Case {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool whole;
  };
  const Case cases[] = {
      {OdDb::kDxf, OdDb::kAC1009, false},  {OdDb::kDxf, OdDb::kAC1014, false},
      {OdDb::kDxf, OdDb::kAC1018b, false}, {OdDb::kDxf, OdDb::kAC1027, true},
      {OdDb::kDxb, OdDb::kAC1009, false},  {OdDb::kDxb, OdDb::kAC1014, false},
      {OdDb::kDxb, OdDb::kAC1027, false},  {OdDb::kDwg, OdDb::kAC1009, false},
      {OdDb::kDwg, OdDb::kAC1014, false},  {OdDb::kDwg, OdDb::kAC1027, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "format " << int(row.format) << ", release " << int(row.version));
    scope.host().m_texts.clear();
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, row.format, row.version);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written);
    const OdDbTextPtr text = OdDbText::cast(back->getObjectIdByHandle(handle).openObjectOrNull());
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(text->textString() == (row.whole ? OdString(kText, 7) : OdString(u"abc")));
    const bool said = std::any_of(scope.host().m_texts.begin(), scope.host().m_texts.end(),
                                  [&](const OdString& line) { return narrow(line) == cut; });
    EXPECT_EQ(said, !row.whole);
  }
}

} // namespace
