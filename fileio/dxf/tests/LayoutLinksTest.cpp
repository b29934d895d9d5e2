// The links between layouts and their block records: a drawing whose layouts lost their block
// records keeps its layouts, and a save binds layouts and block records both ways and names the
// model space's layout "Model", whatever happened to the links, in DXF and DWG files alike.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/objects/OdDbLayout.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace dxf_test;

// Each layout by its dictionary name: "<its own name> <block record name>", with "!" after the
// block record's name when that record names another layout.
std::map<std::string, std::string> layoutLinks(OdDbDatabase* database) {
  std::map<std::string, std::string> links;
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull());
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(it->openedObject());
    if (layout.isNull()) {
      links[narrow(it->entryName())] = "not a layout";
      continue;
    }
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObjectOrNull());
    std::string text = narrow(layout->getLayoutName()) + " ";
    text += block.isNull() ? std::string("-") : narrow(block->getName());
    if (!block.isNull() && block->getLayoutId() != it->entryId())
      text += "!";
    links[narrow(it->entryName())] = text;
  }
  return links;
}

const std::map<std::string, std::string> kBound = {{"Layout1", "Layout1 *Paper_Space"},
                                                   {"Layout2", "Layout2 *Paper_Space0"},
                                                   {"Model", "Model *Model_Space"}};

// ezdxf's drawing whose three layouts name block records that do not exist, while the block
// records name the layouts: read, the layouts take the block records that name them.
TEST(LayoutLinks, BrokenLinksOfAFileAreMendedOnRead) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(
      corpusStream("ezdxf/integration_tests/data/layout_broken_links.dxf"), false, false);
  EXPECT_EQ(layoutLinks(database), kBound);
}

// Links broken after the read: the model layout's entry renamed, a block record naming another
// layout, a layout naming a block record that is gone. Each save binds them again.
TEST(LayoutLinks, SavesBindLayoutsAndBlocksBothWays) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(
      corpusStream("ezdxf/integration_tests/data/layout_broken_links.dxf"), false, false);
  {
    const OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull(OdDb::kForWrite));
    ASSERT_TRUE(layouts->renameEntry(OdString(u"Model"), OdString(u"Other")));
    const OdDbLayoutPtr second = OdDbLayout::cast(
        layouts->getEntryId(OdString(u"Layout2")).openObjectOrNull(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr paper =
        OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrNull(OdDb::kForWrite));
    paper->setLayoutId(second->objectId());
    const OdDbBlockTableRecordPtr model =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
    model->setLayoutId(OdDbObjectId());
  }
  for (const OdDb::SaveType type : {OdDb::kDxf, OdDb::kDwg}) {
    SCOPED_TRACE(int(type));
    const OdStreamBufPtr stream = memoryStream(std::string());
    database->writeDrawing(stream, type, OdDb::kAC1027);
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream, false, false);
    EXPECT_EQ(layoutLinks(back), kBound);
  }
}

} // namespace
