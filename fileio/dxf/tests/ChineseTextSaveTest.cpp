// Text that the drawing's code page cannot hold, saved to the releases that file narrow text (DWG
// and DXF up to 2004): read back as the same wide strings, in a Western drawing and in a Chinese
// one, whatever the system's code page.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdValue.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdUtf8Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

const OdString kProbe(u"中文 é ⌀");

// Every name and string of the drawing, by kind ("layer", "block", "text", "attrib", "mtext",
// "cell"), in every block.
std::multimap<std::string, OdString> drawingTexts(OdDbDatabase* database) {
  std::multimap<std::string, OdString> texts;
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
    texts.emplace("layer", it->getRecord()->getName());
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    texts.emplace("block", block->getName());
    for (OdDbObjectIteratorPtr items = block->newIterator(); !items->done(); items->step()) {
      const OdDbObjectPtr object = items->objectId().openObjectOrNull();
      if (const OdDbTablePtr table = OdDbTable::cast(object); !table.isNull()) {
        for (OdInt32 row = 0; row < table->numRows(); ++row)
          for (OdInt32 column = 0; column < table->numColumns(); ++column)
            texts.emplace("cell", table->textString(row, column));
      } else if (const OdDbBlockReferencePtr insert = OdDbBlockReference::cast(object);
                 !insert.isNull()) {
        for (OdDbObjectIteratorPtr attributes = insert->attributeIterator(); !attributes->done();
             attributes->step()) {
          const OdDbTextPtr attribute = OdDbText::cast(attributes->entity());
          if (!attribute.isNull())
            texts.emplace("attrib", attribute->textString());
        }
      } else if (const OdDbTextPtr text = OdDbText::cast(object); !text.isNull()) {
        texts.emplace("text", text->textString());
      } else if (const OdDbMTextPtr mtext = OdDbMText::cast(object); !mtext.isNull()) {
        texts.emplace("mtext", mtext->contents());
      }
    }
  }
  return texts;
}

// The kinds whose some string is the probe.
std::set<std::string> kindsHoldingProbe(OdDbDatabase* database) {
  std::set<std::string> kinds;
  for (const auto& [kind, text] : drawingTexts(database))
    if (text == kProbe)
      kinds.insert(kind);
  return kinds;
}

class ChineseTextSave : public ::testing::Test {
protected:
  // A drawing of the code page with the probe as a layer's and a block's name, a text, an
  // attribute of a reference to that block, an MText and a table cell.
  OdDbDatabasePtr makeDrawing(OdCodePageIndex codePage) {
    OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
    OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = codePage;
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(kProbe);
    const OdDbObjectId layerId = layers->add(layer.get());

    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(kProbe);
    const OdDbObjectId blockId = blocks->add(block.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    line->setEndPoint(OdGePoint3d(1, 1, 0));
    block->appendEntity(line.get());
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
    definition->setDatabaseDefaults(database.get());
    definition->setTag(u"TAG");
    definition->setTextString(u"x");
    block->appendEntity(definition.get());

    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextString(kProbe);
    text->setLayerId(layerId);
    space->appendEntity(text.get());
    const OdDbMTextPtr mtext = OdDbMText::createObject();
    mtext->setDatabaseDefaults(database.get());
    mtext->setContents(kProbe);
    mtext->setLocation(OdGePoint3d(0, 5, 0));
    space->appendEntity(mtext.get());
    const OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setDatabaseDefaults(database.get());
    insert->setBlockTableRecord(blockId);
    insert->setPosition(OdGePoint3d(10, 0, 0));
    space->appendEntity(insert.get());
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setDatabaseDefaults(database.get());
    attribute->setTag(u"TAG");
    attribute->setTextString(kProbe);
    insert->appendAttribute(attribute.get());
    const OdDbTablePtr table = OdDbTable::createObject();
    table->setDatabaseDefaults(database.get());
    table->setPosition(OdGePoint3d(0, 20, 0));
    table->setSize(2, 2);
    table->setTextString(1, 1, kProbe);
    space->appendEntity(table.get());
    return database;
  }

  OdDbDatabasePtr saveAndRead(OdDbDatabase* database, OdDb::SaveType format,
                              OdDb::DwgVersion version) {
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, format, version);
    written->rewind();
    return scope.host().readDrawingStream(written);
  }

  DxfEngineScope scope;
};

struct Release {
  OdDb::SaveType format;
  OdDb::DwgVersion version;
};

// DWG and DXF of the releases that file narrow text, and 2007, which files UTF-16 and UTF-8.
const Release kReleases[] = {
    {OdDb::kDwg, OdDb::kAC1009}, {OdDb::kDwg, OdDb::kAC1012},  {OdDb::kDwg, OdDb::kAC1014},
    {OdDb::kDwg, OdDb::kAC1015}, {OdDb::kDwg, OdDb::kAC1018b}, {OdDb::kDwg, OdDb::kAC1021},
    {OdDb::kDxf, OdDb::kAC1009}, {OdDb::kDxf, OdDb::kAC1012},  {OdDb::kDxf, OdDb::kAC1014},
    {OdDb::kDxf, OdDb::kAC1015}, {OdDb::kDxf, OdDb::kAC1018b}, {OdDb::kDxf, OdDb::kAC1021}};

// The system's code page is Chinese here: a Western drawing's save must not borrow it.
TEST_F(ChineseTextSave, EveryNarrowTextComesBackAsItWas) {
  for (const OdCodePageIndex codePage : {CP_ANSI_1252, CP_ANSI_936}) {
    const OdDbDatabasePtr database = makeDrawing(codePage);
    const std::set<std::string> all = {"attrib", "block", "cell", "layer", "mtext", "text"};
    ASSERT_EQ(kindsHoldingProbe(database), all);
    for (const Release& release : kReleases) {
      SCOPED_TRACE(::testing::Message()
                   << "code page " << int(codePage) << ", "
                   << (release.format == OdDb::kDwg ? "DWG " : "DXF ") << int(release.version));
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = saveAndRead(database, release.format, release.version); }),
                eOk);
      EXPECT_EQ(back->getDWGCODEPAGE(), codePage);
      // Names of R12 and of DXF up to R14 keep letters and digits of the code page alone (the
      // others become "_"; DWG R13 and R14 keep the whole names beside them). R12 has no MText
      // and no table, which the save explodes into texts, and DXF up to R14 files a table as its
      // block.
      std::set<std::string> expected = all;
      if (release.version == OdDb::kAC1009 ||
          (release.format == OdDb::kDxf && release.version <= OdDb::kAC1014)) {
        expected.erase("block");
        expected.erase("layer");
      }
      if (release.version == OdDb::kAC1009)
        expected.erase("mtext");
      if (release.version == OdDb::kAC1009 ||
          (release.format == OdDb::kDxf && release.version <= OdDb::kAC1014))
        expected.erase("cell");
      EXPECT_EQ(kindsHoldingProbe(back), expected);
    }
  }
}

// Names of a Western drawing (code page ANSI_1252) in Chinese, as other writers make them: the
// releases that file narrow names hold each letter as the escape their texts use, so every name
// reads back; a name whose escapes would pass the 31 bytes of those releases keeps the letters
// that fit (made unique by a counter), one that holds a character no name may is renamed, and the
// save names each such record, old and new name. R12 DXF, whose readers refuse a backslash in a
// name, renames every such name and names them all.
TEST_F(ChineseTextSave, NamesOfLettersTheCodePageLacksComeBackFromOldReleases) {
  for (const Release& release : kReleases) {
    if (release.version > OdDb::kAC1014)
      continue;
    SCOPED_TRACE(::testing::Message()
                 << (release.format == OdDb::kDwg ? "DWG " : "DXF ") << int(release.version));
    const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
    OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
    std::map<OdString, OdDbObjectId> ids;
    {
      const OdDbSymbolTablePtr layers =
          OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
      for (const char16_t* name : {u"墙体", u"门窗", u"标注", u"建筑平面图层", u"建筑-墙体-轮廓",
                                   u"建筑-墙体-门窗", u"Layer 1"}) {
        const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(name);
        ids[OdString(name)] = layers->add(layer.get());
      }
      const OdDbSymbolTablePtr blocks =
          OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(u"门窗");
      blocks->add(block.get());
    }
    const bool escapes = release.format == OdDb::kDwg || release.version > OdDb::kAC1009;
    const auto named = [&](const char16_t* from, const char16_t* to) {
      return ids[from].getHandle().toHexString() + OdString(u": ") + OdString(from) +
             OdString(u" -> ") + OdString(to);
    };
    const OdString renamed =
        escapes ? OdString(u"AcDbLayerTableRecord: 4 objects renamed: the release cannot hold "
                           u"their names (") +
                      named(u"建筑平面图层", u"建筑平面") + OdString(u", ") +
                      named(u"建筑-墙体-轮廓", u"建筑-墙体-") + OdString(u", ") +
                      named(u"建筑-墙体-门窗", u"建筑-墙体-0") + OdString(u", ") +
                      named(u"Layer 1", u"LAYER_1") + OdString(u")")
                : OdString(u"AcDbLayerTableRecord: 7 objects renamed: the release cannot hold "
                           u"their names (") +
                      named(u"墙体", u"__") + OdString(u", ") + named(u"门窗", u"__0") +
                      OdString(u", ") + named(u"标注", u"__1") + OdString(u", ") +
                      named(u"建筑平面图层", u"______") + OdString(u", ") +
                      named(u"建筑-墙体-轮廓", u"__-__-__") + OdString(u", ") +
                      named(u"建筑-墙体-门窗", u"__-__-__0") + OdString(u", ") +
                      named(u"Layer 1", u"LAYER_1") + OdString(u")");
    scope.host().m_texts.clear();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = saveAndRead(database, release.format, release.version); }),
              eOk);
    std::set<OdString> layerNames, blockNames;
    for (const auto& [kind, text] : drawingTexts(back))
      (kind == "layer" ? layerNames : blockNames).insert(text);
    for (const char16_t* name : {u"墙体", u"门窗", u"标注"})
      EXPECT_EQ(layerNames.count(OdString(name)), escapes ? 1u : 0u)
          << odrxUtf8FromString(OdString(name));
    // DWG R13 and R14 keep the whole names beside the ones they file.
    const bool whole = release.format == OdDb::kDwg && release.version > OdDb::kAC1009;
    if (escapes) {
      for (const char16_t* name : {u"建筑平面", u"建筑-墙体-", u"建筑-墙体-0"})
        EXPECT_EQ(layerNames.count(OdString(name)), whole ? 0u : 1u)
            << odrxUtf8FromString(OdString(name));
    }
    EXPECT_EQ(blockNames.count(OdString(u"门窗")), escapes ? 1u : 0u);
    std::string all;
    for (const OdString& text : scope.host().m_texts)
      all += odrxUtf8FromString(text) + "\n";
    EXPECT_NE(std::find(scope.host().m_texts.begin(), scope.host().m_texts.end(), renamed),
              scope.host().m_texts.end())
        << odrxUtf8FromString(renamed) << "\n"
        << all;
  }
}

// A Chinese drawing's names in its own code page (ANSI_936, two bytes a letter) longer than the
// 31 bytes of an R12 DWG record: each keeps the letters that fit, two that then agree are made
// unique, and the save names both, old and new name, on one line.
TEST_F(ChineseTextSave, LongNamesOfAChineseDrawingAreRenamedForR12Dwg) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = CP_ANSI_936;
  const OdString start(u"建筑平面图层给排水管线墙体门窗");
  const OdString first = start + OdString(u"轮廓线一");
  const OdString second = start + OdString(u"轮廓线二");
  std::vector<OdDbObjectId> ids;
  {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    for (const OdString& name : {first, second}) {
      const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
      layer->setName(name);
      ids.push_back(layers->add(layer.get()));
    }
  }
  scope.host().m_texts.clear();
  scope.host().m_codes.clear();
  OdDbDatabasePtr back;
  ASSERT_EQ(errorCodeOf([&] { back = saveAndRead(database, OdDb::kDwg, OdDb::kAC1009); }), eOk);
  std::set<OdString> layerNames;
  for (const auto& [kind, text] : drawingTexts(back))
    if (kind == "layer")
      layerNames.insert(text);
  EXPECT_EQ(layerNames, (std::set<OdString>{OdString(u"0"), start, start + OdString(u"0")}));
  const OdString renamed =
      OdString(u"AcDbLayerTableRecord: 2 objects renamed: the release cannot hold their names (") +
      ids[0].getHandle().toHexString() + OdString(u": ") + first + OdString(u" -> ") + start +
      OdString(u", ") + ids[1].getHandle().toHexString() + OdString(u": ") + second +
      OdString(u" -> ") + start + OdString(u"0)");
  std::string all;
  for (const OdString& text : scope.host().m_texts)
    all += odrxUtf8FromString(text) + "\n";
  EXPECT_NE(std::find(scope.host().m_texts.begin(), scope.host().m_texts.end(), renamed),
            scope.host().m_texts.end())
      << odrxUtf8FromString(renamed) << "\n"
      << all;
  for (const auto& [code, id] : scope.host().m_codes)
    EXPECT_NE(code, eStringTooLong) << narrow(id.getHandle().toHexString());
}

// R13 has no multileader: the save keeps each as an anonymous block of what it draws, and says so.
TEST_F(ChineseTextSave, AMultileaderSavedAsR13IsNamedAsABlockOfItsDrawing) {
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  scope.host().m_texts.clear();
  const OdStreamBufPtr written = memoryStream(std::string());
  database->writeDrawing(written, OdDb::kDwg, OdDb::kAC1012);
  const bool said = std::any_of(
      scope.host().m_texts.begin(), scope.host().m_texts.end(), [](const OdString& text) {
        return narrow(text) == "AcDbMLeader: 1 entity saved as anonymous blocks of what they draw: "
                               "the release has no form for them (640)";
      });
  EXPECT_TRUE(said);
}

// A Western corpus drawing (code page ANSI_1252) edited: a table cell and an MText take the
// probe. Read back, the MText, the cell, the table content's value and the table block's MText
// hold it.
TEST_F(ChineseTextSave, CorpusTableAndMTextOfAWesternDrawing) {
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg"));
            }),
            eOk);
  ASSERT_EQ(database->getDWGCODEPAGE(), CP_ANSI_1252);
  OdDbHandle tableHandle, mtextHandle;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr entity;
    ASSERT_EQ(errorCodeOf([&] { entity = it->entity(OdDb::kForWrite); }), eOk);
    if (const OdDbTablePtr table = OdDbTable::cast(entity); !table.isNull() && !tableHandle) {
      table->setTextString(1, 0, kProbe);
      tableHandle = table->objectId().getHandle();
    } else if (const OdDbMTextPtr mtext = OdDbMText::cast(entity);
               !mtext.isNull() && !mtextHandle) {
      mtext->setContents(kProbe);
      mtextHandle = mtext->objectId().getHandle();
    }
  }
  ASSERT_TRUE(tableHandle && mtextHandle);
  for (const Release& release : kReleases) {
    if (release.version < OdDb::kAC1014 || release.version > OdDb::kAC1018b)
      continue;
    SCOPED_TRACE(::testing::Message()
                 << (release.format == OdDb::kDwg ? "DWG " : "DXF ") << int(release.version));
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = saveAndRead(database, release.format, release.version); }),
              eOk);
    const OdDbMTextPtr mtext =
        OdDbMText::cast(back->getObjectIdByHandle(mtextHandle).openObjectOrNull());
    ASSERT_FALSE(mtext.isNull());
    EXPECT_TRUE(mtext->contents() == kProbe);
    // The table block's MText, and the MText edited.
    EXPECT_EQ(drawingTexts(back).count("mtext"), drawingTexts(database).count("mtext"));
    EXPECT_EQ(kindsHoldingProbe(back).count("mtext"), 1u);
    std::size_t probes = 0;
    for (const auto& [kind, text] : drawingTexts(back))
      probes += kind == "mtext" && text == kProbe;
    EXPECT_EQ(probes, 2u);
    if (release.format == OdDb::kDxf && release.version == OdDb::kAC1014)
      continue; // no table in DXF R14
    const OdDbTablePtr table =
        OdDbTable::cast(back->getObjectIdByHandle(tableHandle).openObjectOrNull());
    ASSERT_FALSE(table.isNull());
    EXPECT_TRUE(table->textString(1, 0) == kProbe);
    OdString value;
    EXPECT_TRUE(odTestTableContent(table)->getValue(1, 0).getString(value));
    EXPECT_TRUE(value == kProbe);
  }
}

} // namespace
