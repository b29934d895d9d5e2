/*
 * Runs the mark-up functions against real drawings and checks what they leave in the database,
 * then drives the edit box for mark-up text as a live window. The database tests share a fixture
 * whose drawing starts without the mark layer, so a test can tell what the first mark-up makes
 * from what later ones reuse. They pass world points to an Add function, reopen the returned id
 * and compare layer, colour, owner and geometry. The drawing test renders the result and counts
 * pixels, while the editor test needs no drawing, only the application's main frame as parent.
 */
#include "app/drawing/MarkUp.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"

#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGePoint2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace lumdex::app;

// Each test gets a fixture, and so a drawing, of its own; a layer or style made in one test is
// never found by the next.
class MarkUp : public ::testing::Test {
protected:
  MarkUp() : database(apptest::startedApp().createDatabase(true, 1)) {}

  // Looks the mark layer up by name and opens it in the given mode. A null result means the table
  // has no such layer, which the tests read as "nothing has been made yet". Use the result as a
  // temporary: the layer stays open as long as the pointer lives.
  OdDbLayerTableRecordPtr markLayer(OdDb::OpenMode mode = OdDb::kForRead) const {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow().get());
    const OdDbObjectId id = layers->getAt(kMarkLayerName);
    // A missing layer is an expected answer here, so the null id is caught before the call that
    // throws.
    return id.isNull() ? OdDbLayerTableRecordPtr()
                       : OdDbLayerTableRecord::cast(id.openObjectOrThrow(mode).get());
  }
  template <class T>
  OdSmartPtr<T> open(const OdDbObjectId& id) const {
    return T::cast(id.openObjectOrThrow().get());
  }
  // Only x and y are read, so a stroke's z has to be checked some other way than through these
  // points.
  static std::vector<OdGePoint2d> vertices(const OdDbPolyline& polyline) {
    std::vector<OdGePoint2d> points(polyline.numVerts());
    for (OdUInt32 i = 0; i < polyline.numVerts(); ++i)
      polyline.getPointAt(i, points[i]);
    return points;
  }
  // Holds for every kind of mark-up; callers add their own checks of the geometry.
  static void expectMarkUp(const OdDbEntity& entity, const OdDbDatabase* database) {
    EXPECT_EQ(entity.layer(), OdString(kMarkLayerName));
    // Colour 256 means "by layer": the entity has no colour of its own, so recolouring the mark
    // layer recolours the mark-up.
    EXPECT_EQ(entity.colorIndex(), 256);
    EXPECT_EQ(entity.ownerId(), database->getModelSpaceId());
  }

  OdDbDatabasePtr database;
};

TEST_F(MarkUp, TheFirstMarkUpMakesTheRedLayerAndLaterOnesUseItAsItIs) {
  // Without this precondition the check after the first line would not show that the call made the
  // layer.
  ASSERT_TRUE(markLayer().isNull());
  const OdDbObjectId lineId =
      AddLineMarkUp(database.get(), OdGePoint3d(1, 2, 0), OdGePoint3d(5, 7, 0));
  ASSERT_FALSE(markLayer().isNull());
  EXPECT_EQ(markLayer()->colorIndex(), 1);
  const OdDbLinePtr line = open<OdDbLine>(lineId);
  expectMarkUp(*line, database.get());
  // The line runs from the second click to the first.
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(5, 7, 0)));
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(1, 2, 0)));

  // The pointer is a temporary, so the layer is closed again at the end of the statement, before
  // the next mark-up looks it up.
  markLayer(OdDb::kForWrite)->setColorIndex(3);
  AddLineMarkUp(database.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  // Still 3, not back to 1: the second line found the layer and left its colour alone.
  EXPECT_EQ(markLayer()->colorIndex(), 3);
}

// The outline starts at the second click, goes on to (second x, first y), then the first click,
// then (first x, second y). For clicks (0,0) and (4,3) that is (4,3), (4,0), (0,0), (0,3); with
// the clicks swapped the same corners come in another order.
TEST_F(MarkUp, RectanglesDrawnEitherWayCoverTheSameCorners) {
  struct Case {
    OdGePoint3d first, second;
    std::vector<OdGePoint2d> order;
  };
  const Case cases[] = {
      {{0, 0, 0}, {4, 3, 0}, {{4, 3}, {4, 0}, {0, 0}, {0, 3}}},
      {{4, 3, 0}, {0, 0, 0}, {{0, 0}, {0, 3}, {4, 3}, {4, 0}}},
  };
  for (const Case& c : cases) {
    const OdDbPolylinePtr rectangle =
        open<OdDbPolyline>(AddRectangleMarkUp(database.get(), c.first, c.second));
    expectMarkUp(*rectangle, database.get());
    // The fourth side comes from the closed flag, which is why four vertices are expected and not
    // a repeated fifth.
    EXPECT_TRUE(rectangle->isClosed());
    const std::vector<OdGePoint2d> corners = vertices(*rectangle);
    // Stops the test on a wrong count, as the loop below indexes the corners without a check.
    ASSERT_EQ(corners.size(), 4u);
    for (OdUInt32 i = 0; i < 4; ++i) {
      EXPECT_TRUE(corners[i].isEqualTo(c.order[i])) << i;
      double start = 0.0, end = 0.0;
      // Widths belong to the segment that starts at vertex i, so index 3 covers the closing side
      // too.
      rectangle->getWidthsAt(i, start, end);
      EXPECT_EQ(start, 1.0);
      EXPECT_EQ(end, 1.0);
    }
  }
}

// One array grows from none to one to three points. The first two calls must return a null id, the
// last a real stroke.
TEST_F(MarkUp, APenStrokeNeedsTwoPoints) {
  OdArray<OdGePoint3d> points;
  EXPECT_TRUE(AddPenMarkUp(database.get(), points).isNull());
  points.append(OdGePoint3d(1, 1, 0));
  EXPECT_TRUE(AddPenMarkUp(database.get(), points).isNull());
  // Refusing a stroke must not leave an empty mark layer behind in the drawing.
  EXPECT_TRUE(markLayer().isNull()) << "nothing was made";
  points.append(OdGePoint3d(2, 3, 0));
  // The z of 5 is there to be dropped: the last vertex is expected at (4, 2).
  points.append(OdGePoint3d(4, 2, 5));
  const OdDbPolylinePtr stroke = open<OdDbPolyline>(AddPenMarkUp(database.get(), points));
  expectMarkUp(*stroke, database.get());
  EXPECT_FALSE(stroke->isClosed());
  const std::vector<OdGePoint2d> corners = vertices(*stroke);
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_TRUE(corners[2].isEqualTo(OdGePoint2d(4, 2)));
}

TEST_F(MarkUp, TextTakesTheMarkStyleWhichIsMadeOnceAndKeptAsItIs) {
  // Nothing is left of this text once blanks and line ends are trimmed, so no entity is made. The
  // next call keeps the two characters between its blanks and line end.
  EXPECT_TRUE(AddTextMarkUp(database.get(), u" \r\n", OdGePoint3d(0, 0, 0), 2.0, u"宋体").isNull());
  const OdDbTextPtr text = open<OdDbText>(
      AddTextMarkUp(database.get(), u"  测试\r\n", OdGePoint3d(3, 4, 0), 2.5, u"宋体"));
  expectMarkUp(*text, database.get());
  EXPECT_EQ(text->textString(), OdString(u"测试"));
  // With top alignment the text hangs from its alignment point, so that is where the clicked point
  // must be stored.
  EXPECT_TRUE(text->alignmentPoint().isEqualTo(OdGePoint3d(3, 4, 0)));
  EXPECT_EQ(text->height(), 2.5);
  EXPECT_EQ(text->horizontalMode(), OdDb::kTextLeft);
  EXPECT_EQ(text->verticalMode(), OdDb::kTextTop);
  // A second drawing makes GetMarkTextStyle build the style afresh; in the first one it would find
  // the style the text has just made.
  const OdDbDatabasePtr fresh = apptest::startedApp().createDatabase(true, 1);
  const OdDbTextStyleTableRecordPtr style = open<OdDbTextStyleTableRecord>(GetMarkTextStyle(
      fresh.get(), kMarkFontFile, u"宋体", 0.0, 1.0, 0.2, 0.0, kMarkTextStyleName));
  EXPECT_EQ(open<OdDbTextStyleTableRecord>(text->textStyle())->getName(),
            OdString(kMarkTextStyleName));
  EXPECT_EQ(style->fileName(), OdString(u"simsun.ttc"));
  // A size of 0 leaves the height open in the style, so each text can have its own, such as the
  // 2.5 above.
  EXPECT_EQ(style->textSize(), 0.0);
  EXPECT_EQ(style->xScale(), 1.0);
  OdString face;
  // The starting values all differ from the expected ones, so a call that left them untouched
  // would fail the checks.
  bool bold = true, italic = true;
  int charset = -1, pitch = -1;
  style->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(face, OdString(u"宋体"));
  EXPECT_FALSE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(pitch, 34);

  // A style of that name already in the drawing is used as it is.
  OdDbTextStyleTableRecord::cast(text->textStyle().openObjectOrThrow(OdDb::kForWrite).get())
      ->setFileName(u"other.shx");
  const OdDbTextPtr second =
      open<OdDbText>(AddTextMarkUp(database.get(), u"x", OdGePoint3d(), 1.0, u"宋体"));
  // Same style id and still other.shx: the second text neither made another style nor reset the
  // file name.
  EXPECT_EQ(second->textStyle(), text->textStyle());
  EXPECT_EQ(open<OdDbTextStyleTableRecord>(second->textStyle())->fileName(),
            OdString(u"other.shx"));
}

TEST_F(MarkUp, DeleteErasesOnlyEntitiesOnTheMarkLayerByItsExactName) {
  // A layer whose name differs only in case (no mark layer exists yet, so it may be added).
  OdDbLayerTableRecordPtr shouting = OdDbLayerTableRecord::createObject();
  shouting->setName(u"KARVANEMARKLAYER");
  OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite).get())
      ->add(shouting.get());
  // Lets go of the new record before lines are put on its layer by name.
  shouting.release();
  // Appends a line to model space on the named layer and returns its id. The line's pointer ends
  // with the call, so the entity is closed when EraseMarkUp receives the id.
  auto addLine = [this](const OdChar* layer) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    line->setDatabaseDefaults(database.get());
    const OdDbObjectId id =
        OdDbBlockTableRecord::cast(
            database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
            ->appendEntity(line.get());
    // Comes after setDatabaseDefaults, which assigns the drawing's current layer and would
    // overwrite this one.
    line->setLayerByName(layer);
    return id;
  };
  const OdDbObjectId plain = addLine(u"0");
  const OdDbObjectId shouted = addLine(u"KARVANEMARKLAYER");
  // The return value and the erased flag are checked separately: a refusal must report false and
  // also leave the entity in place.
  EXPECT_FALSE(EraseMarkUp(plain));
  EXPECT_FALSE(plain.isErased());
  EXPECT_FALSE(EraseMarkUp(shouted));
  EXPECT_FALSE(shouted.isErased());
  EXPECT_FALSE(EraseMarkUp(OdDbObjectId())) << "empty space";
}

TEST_F(MarkUp, MarkUpIsDrawnInTheLayersRed) {
  // A pen stroke first, then a line, in a view that drew the drawing before the layer existed.
  apptest::BitmapDrawingView picture(database.get());
  picture.render();
  OdArray<OdGePoint3d> points;
  points.append(OdGePoint3d(-100, 0, 0));
  points.append(OdGePoint3d(100, 0, 0));
  AddPenMarkUp(database.get(), points);
  AddLineMarkUp(database.get(), OdGePoint3d(-100, 50, 0), OdGePoint3d(100, 50, 0));
  const ExRenderedImage image = picture.render();
  // Black counts as background. Any blended or wrongly coloured pixel lands in "other", so the
  // test fails on a darker red as well as on another hue.
  int red = 0, other = 0;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const OdUInt32 pixel = image.pixel(x, y);
      if (pixel == 0xFF0000u)
        ++red;
      else if (pixel != 0)
        ++other;
    }
  // Each stroke is 200 units long. At one pixel to a unit, a single stroke one pixel wide gives
  // about 200, so 300 asks for both.
  EXPECT_GE(red, 300);
  EXPECT_EQ(other, 0) << "every mark-up pixel is the layer's red";
}

TEST(MarkEditor, WidensByTheWidthOfWAndClosesOnEscape) {
  CLumdexApp& app = apptest::startedApp();
  // Declared before the edit box, which keeps a pointer to it, so that it is destroyed after the
  // box.
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(150, u"宋体"));
  CMarkEdit edit;
  edit.m_pFont = &font;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 10, 110, 40),
                          app.mainFrame(), 110));
  // The control draws with the font from this message and the test measures with the same one, so
  // text and measured widths agree.
  edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
  const int letter = CMarkEdit::TextWidth(&edit, CString(u"W"), &font);
  // A width of 0 would make the growth checks below meaningless.
  ASSERT_GT(letter, 0);
  auto width = [&edit] {
    CRect rect;
    edit.GetWindowRect(&rect);
    return int(rect.Width());
  };
  auto height = [&edit] {
    CRect rect;
    edit.GetWindowRect(&rect);
    return int(rect.Height());
  };
  // Typing until the box must grow: each step adds the width of "W" plus 2.
  int steps = 0;
  // Not every letter widens the box, which starts 100 pixels wide, so the step is checked only
  // when the width has changed. The count afterwards makes sure that it did at least once.
  for (int i = 0; i < 40; ++i) {
    const int before = width();
    edit.SendMessage(WM_CHAR, u'M', 1);
    if (width() != before) {
      EXPECT_EQ(width() - before, letter + 2);
      ++steps;
    }
    CString text;
    edit.GetWindowText(text);
    EXPECT_GE(width(), CMarkEdit::TextWidth(&edit, text, &font)) << "never narrower than its text";
  }
  EXPECT_GT(steps, 0);
  // A character beyond code 128 grows it by twice that plus 4 once it must grow.
  int grown = 0;
  // Stops at the first growth, so "grown" holds one step and not a sum.
  for (int i = 0; i < 20 && !grown; ++i) {
    const int before = width();
    edit.SendMessage(WM_CHAR, u'测', 1);
    grown = width() - before;
  }
  // With a "W" of 10 pixels, a plain letter adds 12 and this character 24.
  EXPECT_EQ(grown, 2 * letter + 4);
  EXPECT_EQ(height(), 30) << "it never grows in height";
  const int before = width();
  // Code 128 is the boundary itself, not beyond it, and leaves the width as it was.
  edit.SendMessage(WM_CHAR, 128, 1);
  EXPECT_EQ(width(), before);
  edit.SendMessage(WM_CHAR, 27, 1);
  EXPECT_FALSE(::IsWindow(edit.m_hWnd)) << "Esc drops the box";
}

} // namespace
