/*
 * Checks which entities a filter chain accepts, using four entities that differ in type, layer,
 * colour and space. Chains are written as short item lists, turned into linked result buffers by
 * chainOf and handed to a new filter. The tests cover valid chains, malformed ones that must fail
 * when an entity is tested, and the reading back of a chain. The fixture builds its database and
 * entities afresh for each test.
 */
#include "display/bridge/selection/OdDbParametrizedSFilter.h"

#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "display/bridge/selection/tests/SelectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A chain of text items, reals (codes 40-59), 32-bit items (90-99) and 16-bit items.
struct Item {
  // The code picks the kind of buffer in chainOf. The number is used only when there is no text,
  // and a -3 item uses neither.
  int code;
  const char16_t* text = nullptr;
  int number = 0;
};

// Links the buffers in list order and returns the first; an empty list gives null. Text is tested
// before the numeric ranges, so an item with an empty string is still a text item.
OdResBufPtr chainOf(std::initializer_list<Item> items) {
  OdResBufPtr head, last;
  for (const Item& item : items) {
    OdResBufPtr buffer;
    if (item.code == -3)
      buffer = OdResBuf::newRb(-3);
    else if (item.text)
      buffer = OdResBuf::newRbFromWideChars(item.code, item.text);
    else if (item.code >= 40 && item.code < 60)
      buffer = OdResBuf::newRbDouble(item.code, item.number);
    else if (item.code >= 90 && item.code < 100)
      buffer = OdResBuf::newRbInt32(item.code, item.number);
    else
      buffer = OdResBuf::newRbInt16(item.code, OdInt16(item.number));
    if (head.isNull())
      head = buffer;
    else
      last->setNext(buffer.get());
    // Keeps the tail, so that the next buffer is attached without walking the chain.
    last = buffer;
  }
  return head;
}

class SelectionFilter : public ::testing::Test {
protected:
  SelectionFilter() {
    // Made before the entities, because addCircle assigns this layer by name.
    walls = engine.addLayer(u"WALLS");
    line = addLine(u"0", 1);
    circle = addCircle(u"WALLS", 5);
    arc = addArc(u"0", 7);
    const OdDbLinePtr onPaper = OdDbLine::createObject();
    // The only entity outside model space. It gets colour 2 but no explicit layer, and the rows
    // that ask for layer 0 expect it to match.
    paperLine = engine.add(onPaper.get(), engine.database->getPaperSpaceId());
    onPaper->setColorIndex(2);
  }
  OdDbObjectId addLine(const OdChar* layer, OdUInt16 colour) {
    const OdDbLinePtr entity = OdDbLine::createObject();
    return finish(entity.get(), layer, colour);
  }
  OdDbObjectId addCircle(const OdChar* layer, OdUInt16 colour) {
    const OdDbCirclePtr entity = OdDbCircle::createObject();
    // The radius of 1 is what the group 40 rows test: it is above 0, so the circle passes, and the
    // lines have no radius to compare.
    entity->setRadius(1.0);
    const OdDbObjectId id = finish(entity.get(), layer, colour);
    // The circle alone carries extended data, under the application ACAD, so the application rows
    // can single it out.
    entity->setXData(chainOf({{1001, u"ACAD"}, {1000, u"mark"}}).get());
    return id;
  }
  OdDbObjectId addArc(const OdChar* layer, OdUInt16 colour) {
    const OdDbArcPtr entity = OdDbArc::createObject();
    entity->setRadius(1.0);
    return finish(entity.get(), layer, colour);
  }
  OdDbObjectId finish(OdDbEntity* entity, const OdChar* layer, OdUInt16 colour) {
    // Added to the database first, because a layer name can be resolved only within a database.
    const OdDbObjectId id = engine.add(entity);
    entity->setLayerByName(OdString(layer));
    entity->setColorIndex(colour);
    return id;
  }
  // Which of line, circle, arc and the paper-space line the chain accepts ("LCAP" letters).
  std::string accepted(const OdResBufPtr& chain) {
    const OdDbParametrizedSFilterPtr filter =
        OdDbParametrizedSFilter::createObject(chain.get(), engine.database.get());
    std::string letters;
    // The letters come out in this fixed order, so expected strings must be written the same way,
    // such as "LAP" and not "PAL".
    const std::pair<char, OdDbObjectId> entities[] = {
        {'L', line}, {'C', circle}, {'A', arc}, {'P', paperLine}};
    for (const auto& [letter, id] : entities)
      if (filter->accept(id))
        letters += letter;
    return letters;
  }

  SelectionEngineScope engine;
  OdDbObjectId walls, line, circle, arc, paperLine;
};

// Each row gives a chain and the letters it must accept. In the xor row the model line is a line
// and has colour 1, so both conditions hold and it fails; the paper line has colour 2, so just one
// holds and it passes. In the row where an operator applies once, "!=" excludes colour 7 and so
// the arc, while the layer is still compared for equality, which leaves both lines.
TEST_F(SelectionFilter, ChainsAcceptTheirEntities) {
  struct Row {
    const char* name;
    OdResBufPtr chain;
    const char* accepted;
  } rows[] = {
      {"empty", OdResBufPtr(), "LCAP"},
      {"simple type and layer", chainOf({{0, u"LINE"}, {8, u"0"}}), "LP"},
      {"simple wildcard type", chainOf({{0, u"*C*"}}), "CA"},
      {"simple layer pattern", chainOf({{8, u"W*"}}), "C"},
      {"simple colour", chainOf({{62, nullptr, 5}}), "C"},
      {"simple paper space", chainOf({{67, nullptr, 1}}), "P"},
      {"or group", chainOf({{-4, u"<OR"}, {0, u"CIRCLE"}, {0, u"ARC"}, {-4, u"OR>"}}), "CA"},
      {"or and layer", chainOf({{-4, u"<or"}, {0, u"LINE"}, {0, u"ARC"}, {-4, u"or>"}, {8, u"0"}}),
       "LAP"},
      {"not", chainOf({{-4, u"<NOT"}, {0, u"LINE"}, {-4, u"NOT>"}}), "CA"},
      {"xor", chainOf({{-4, u"<XOR"}, {0, u"LINE"}, {62, nullptr, 1}, {-4, u"XOR>"}}), "P"},
      {"nested and in or",
       chainOf({{-4, u"<OR"},
                {-4, u"<AND"},
                {0, u"LINE"},
                {62, nullptr, 1},
                {-4, u"AND>"},
                {0, u"ARC"},
                {-4, u"OR>"}}),
       "LA"},
      {"empty and", chainOf({{-4, u"<AND"}, {-4, u"AND>"}}), "LCAP"},
      {"empty or", chainOf({{-4, u"<OR"}, {-4, u"OR>"}}), ""},
      {">= colour", chainOf({{-4, u">="}, {62, nullptr, 5}}), "CA"},
      {"< colour", chainOf({{-4, u"<"}, {62, nullptr, 5}}), "LP"},
      {"<> colour", chainOf({{-4, u"<>"}, {62, nullptr, 7}}), "LCP"},
      {"operator applies once", chainOf({{-4, u"!="}, {62, nullptr, 7}, {8, u"0"}}), "LP"},
      {"& never", chainOf({{-4, u"&"}, {62, nullptr, 1}}), ""},
      {"&= equality", chainOf({{-4, u"&="}, {62, nullptr, 1}}), "L"},
      {"* present", chainOf({{-4, u"*"}, {40, nullptr, 0}}), "CA"},
      {"general type", chainOf({{0, u"LINE"}, {-4, u"*"}, {8, u""}}), "LP"},
      {"application", chainOf({{-3}, {1001, u"AC*"}}), "C"},
      {"other application", chainOf({{-3}, {1001, u"OTHER"}}), ""},
      {"application in or",
       chainOf({{-4, u"<OR"}, {0, u"ARC"}, {-3}, {1001, u"ACAD"}, {-4, u"OR>"}}), "CA"},
      {"radius above", chainOf({{-4, u">"}, {40, nullptr, 0}}), "CA"},
      {"radius & never", chainOf({{-4, u"&"}, {40, nullptr, 1}}), ""},
  };
  for (Row& row : rows) {
    // Adds the row's name to a failure message, since all rows share one check.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(accepted(row.chain), row.accepted);
  }
}

// The rows are a NOT with two operands, an XOR with one, a closing marker without an opening one,
// an AND closed as an OR, an unknown operator, a handle item in group 5, and a 1000 item outside
// extended data.
TEST_F(SelectionFilter, MalformedChainsRaise68OnAccept) {
  const OdResBufPtr rows[] = {
      chainOf({{-4, u"<NOT"}, {0, u"LINE"}, {0, u"ARC"}, {-4, u"NOT>"}}),
      chainOf({{-4, u"<XOR"}, {0, u"LINE"}, {-4, u"XOR>"}}),
      chainOf({{-4, u"OR>"}}),
      chainOf({{-4, u"<AND"}, {0, u"LINE"}, {-4, u"OR>"}}),
      chainOf({{-4, u"=="}, {62, nullptr, 1}}),
      chainOf({{5, u"2F"}}),
      chainOf({{1000, u"x"}}),
  };
  for (const OdResBufPtr& chain : rows) {
    // Created outside the checked call, so the expected error has to come from accept and not from
    // taking the chain.
    const OdDbParametrizedSFilterPtr filter =
        OdDbParametrizedSFilter::createObject(chain.get(), engine.database.get());
    EXPECT_EQ(errorCodeOf([&] { filter->accept(line); }), eInvalidResBuf);
  }
}

// Fixes the inheritance that callers rely on: a parametrized filter can be passed wherever an
// OdDbSelectionFilter is wanted.
static_assert(std::is_base_of_v<OdDbParametrizedSF, OdDbParametrizedSFilter> &&
              std::is_base_of_v<OdDbSelectionFilter, OdDbParametrizedSFilter>);
// The base must stay without data members and virtual functions.
static_assert(std::is_empty_v<OdDbParametrizedSF>);

TEST_F(SelectionFilter, KeepsItsChainAndRefusesWhatIsNoEntity) {
  // Mixes text, 16-bit and 32-bit items, so the copy has to keep the type of each value.
  const OdResBufPtr chain =
      chainOf({{-4, u">="}, {62, nullptr, 5}, {8, u"WALLS"}, {90, nullptr, 7}});
  const OdDbParametrizedSFilterPtr filter =
      OdDbParametrizedSFilter::createObject(chain.get(), engine.database.get());
  EXPECT_EQ(filter->database(), engine.database.get());
  const OdResBufPtr back = filter->filter();
  const OdResBuf* ours = chain.get();
  const OdResBuf* theirs = back.get();
  // Stops at the end of the shorter chain; the two null checks after it then prove that both have
  // the same length.
  for (; ours && theirs; ours = ours->next().get(), theirs = theirs->next().get())
    EXPECT_TRUE(ours->isEqualTo(theirs)) << ours->groupCode();
  EXPECT_EQ(ours, nullptr);
  EXPECT_EQ(theirs, nullptr);
  // A filter without chain or database can be created, and it gives back null rather than an empty
  // buffer.
  EXPECT_TRUE(OdDbParametrizedSFilter::createObject(nullptr, nullptr)->filter().isNull());

  // A layer record opens but is no entity, so it raises an error instead of giving false.
  EXPECT_EQ(errorCodeOf([&] { filter->accept(engine.database->getLayerZeroId()); }),
            eNotThatKindOfClass);
  // An erased entity is not accepted.
  line.openObjectOrThrow(OdDb::kForWrite)->erase();
  // An empty filter accepts the line while it exists, as the first row of the table test shows, so
  // only the erasing can cause this refusal.
  EXPECT_FALSE(OdDbParametrizedSFilter::createObject(nullptr, nullptr)->accept(line));
}

} // namespace
