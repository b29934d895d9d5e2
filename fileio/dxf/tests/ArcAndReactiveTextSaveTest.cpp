// Arc-aligned and reactive text saved as DWG and DXF: releases from 2000 on keep them and read
// them back equal; R14 files get a block of their drawing in their place.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/text/OdDbArcAlignedText.h"
#include "database/entities/text/OdDbArcAlignedTextImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbRText.h"
#include "database/entities/text/OdDbRTextImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <string>

namespace {

using namespace dxf_test;

// A drawing whose model space holds an arc-aligned text and a reactive text showing the current
// layer (Walls); the standard style uses an SHX font of the corpus.
OdDbDatabasePtr drawingWithTexts(OdDbHostAppServices& host, const OdString& longExpression) {
  const OdDbDatabasePtr database = host.createDatabase(true);
  {
    // The inner scope releases the style, the layer table and the new layer before model space is
    // opened for writing.
    const OdDbTextStyleTableRecordPtr standard = OdDbTextStyleTableRecord::cast(
        database->getTextStyleStandardId().openObjectOrThrow(OdDb::kForWrite).get());
    OdString font;
    font = corpusPath("ezdxf/fonts/strokefonts/iso3098.shx").c_str();
    standard->setFileName(font);
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
    walls->setName(u"Walls");
    // The record gets its name before it joins the table. The id that add returns becomes the
    // current layer, so $(getvar,clayer) at the start of the expression gives Walls.
    database->setCLAYER(layers->add(walls.get()));
  }
  const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbArcAlignedTextPtr arcText = OdDbArcAlignedText::createObject();
  // Fields are set straight on the implementation object, the same place the test reads them from
  // afterwards. The text style is left unset here, yet the test expects the standard style after
  // reading.
  OdDbArcAlignedTextImpl* arc = OdDbArcAlignedTextImpl::getImpl(arcText);
  arc->textString = u"ARC";
  arc->textSize = 1.5;
  arc->radius = 10.0;
  arc->center = OdGePoint3d(5, 5, 0);
  arc->endAngle = std::numbers::pi;
  arc->charSpacing = 0.25;
  arc->alignment = 4;
  modelSpace->appendEntity(arcText.get());
  const RTextPtr reactive = RText::createObject();
  RTextImpl* text = RTextImpl::getImpl(reactive);
  text->contents = longExpression;
  text->flags = 1;
  text->insertionPoint = OdGePoint3d(0, 30, 0);
  modelSpace->appendEntity(reactive.get());
  return database;
}

// The classes of model space's entities with their counts.
std::map<std::string, int> modelSpaceClasses(OdDbDatabase* database) {
  std::map<std::string, int> classes;
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  // A class met for the first time starts at 0 in the map, so the increment counts it as 1. The
  // order of the entities plays no part in the result.
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    ++classes[narrow(it->objectId().openObjectOrThrow()->getRxClass()->name())];
  return classes;
}

// Each case builds its own source drawing, writes it to a stream in memory and reads that stream
// into a second database, so nothing a save does to its source reaches the next case. The release
// alone decides which outcome is expected; the file type does not.
TEST(ArcAndReactiveTextSaves, KeptFrom2000OnAndDrawnIntoBlocksForR14) {
  DxfEngineScope scope;
  // Longer than one DXF group: filed in pieces.
  OdString expression(u"$(getvar,clayer)");
  // 16 characters and 40 times 9 more make 376. Evaluated, the text is Walls followed by 40 times
  // " 3", 85 characters.
  for (int k = 0; k < 40; ++k)
    expression += u" $(+,1,2)";
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  for (const Case& saved : {Case{OdDb::kDxf, OdDb::kAC1015}, Case{OdDb::kDwg, OdDb::kAC1015},
                            Case{OdDb::kDwg, OdDb::kAC1027}, Case{OdDb::kDxf, OdDb::kAC1014},
                            Case{OdDb::kDwg, OdDb::kAC1014}}) {
    SCOPED_TRACE(std::to_string(int(saved.type)) + " " + std::to_string(int(saved.version)));
    const OdDbDatabasePtr source = drawingWithTexts(scope.host(), expression);
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, saved.type, saved.version);
    // Writing leaves the stream at its end; the reader must start at the first byte. It is given
    // only the stream, neither file type nor release.
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
    ASSERT_FALSE(back.isNull());
    const std::map<std::string, int> classes = modelSpaceClasses(back.get());
    // The comparison relies on the release values growing with each newer release.
    if (saved.version >= OdDb::kAC1015) {
      // Comparing whole maps catches a lost, doubled or additional entity. The loop below could
      // not notice a missing text, as it checks only what it meets.
      EXPECT_EQ(classes, (std::map<std::string, int>{{"AcDbArcAlignedText", 1}, {"RText", 1}}));
      const OdDbBlockTableRecordPtr modelSpace =
          OdDbBlockTableRecord::cast(back->getModelSpaceId().openObjectOrThrow().get());
      for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
        const OdDbObjectPtr object = it->objectId().openObjectOrThrow();
        if (const OdDbArcAlignedTextPtr arcText = OdDbArcAlignedText::cast(object.get())) {
          const OdDbArcAlignedTextImpl* arc = OdDbArcAlignedTextImpl::getImpl(arcText);
          EXPECT_EQ(arc->textString, OdString(u"ARC"));
          EXPECT_EQ(arc->textSize, 1.5);
          EXPECT_EQ(arc->charSpacing, 0.25);
          EXPECT_EQ(arc->radius, 10.0);
          EXPECT_EQ(arc->center, OdGePoint3d(5, 5, 0));
          // Pi has no short decimal form as 1.5 or 0.25 have, so its last bits may change on the
          // way through a file's text.
          EXPECT_NEAR(arc->endAngle, std::numbers::pi, 1e-12);
          EXPECT_EQ(arc->alignment, 4);
          // Ids belong to their database, so the style is compared with the standard style of the
          // drawing read back, not with the source's.
          EXPECT_EQ(arc->textStyleId, back->getTextStyleStandardId());
        } else if (const RTextPtr reactive = RText::cast(object.get())) {
          const RTextImpl* text = RTextImpl::getImpl(reactive);
          // Comparing all 376 characters shows that the pieces were joined in order with nothing
          // lost between them.
          EXPECT_EQ(text->contents, expression);
          EXPECT_EQ(text->flags, 1);
          EXPECT_EQ(text->insertionPoint, OdGePoint3d(0, 30, 0));
          // "Walls" and " 3" and the next blank are 5 + 2 + 1 = 8 characters. This also needs the
          // current layer to survive the save, since the expression is evaluated in the drawing
          // read back.
          EXPECT_EQ(text->resolvedText().leftPart(8), OdString(u"Walls 3 "));
        }
      }
    } else {
      // Each text became what it draws: the arc-aligned text a block reference to a block of
      // its pieces, the reactive text its one MText piece.
      EXPECT_EQ(classes, (std::map<std::string, int>{{"AcDbBlockReference", 1}, {"AcDbMText", 1}}));
      const OdDbBlockTableRecordPtr modelSpace =
          OdDbBlockTableRecord::cast(back->getModelSpaceId().openObjectOrThrow().get());
      for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
        const OdDbObjectPtr object = it->objectId().openObjectOrThrow();
        if (const OdDbMTextPtr piece = OdDbMText::cast(object.get()); !piece.isNull()) {
          // The piece holds the evaluated text, not the expression. A match at any position
          // passes, so formatting in front of the text does no harm.
          EXPECT_GE(piece->contents().findSubstring(u"Walls 3 "), 0);
          continue;
        }
        const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(object.get());
        // Whatever is not MText must be a block reference; the assertion ends the test before a
        // null pointer is used.
        ASSERT_FALSE(reference.isNull());
        // Only the presence of pieces in the block is checked, not their classes or number.
        const std::vector<std::string> inside = blockClasses(reference->blockTableRecord());
        EXPECT_FALSE(inside.empty());
      }
    }
  }
}

} // namespace
