#include "graphics/vectorise/plotstyles/OdPsPlotStyleNames.h"

#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

namespace {

// The lists label the values the style records hold: each list's last entry is the "use the
// object's" value, and the join list skips value 4.
TEST(PlotStyleNames, ListsEndWithTheObjectsValue) {
  struct Row {
    const char* list;
    std::span<const OdChar* const> names;
    std::size_t count;
    const OdChar* last;
  };
  const Row rows[] = {
      {"linetypes", odpsLinetypeNames(), 32, u"Use object linetype"},
      {"fills", odpsFillStyleNames(), 10, u"Use object fill style"},
      {"ends", odpsEndStyleNames(), 5, u"Use object end style"},
      {"joins", odpsJoinStyleNames(), 5, u"Use object join style"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    ASSERT_EQ(row.names.size(), row.count);
    EXPECT_EQ(OdString(row.names.back()), OdString(row.last));
  }
  EXPECT_EQ(OdString(odpsLinetypeNames()[17]), OdString(u"ISO Dash"));
  EXPECT_EQ(OdString(odpsFillStyleNames()[4]), OdString(u"HorizontalBars"));
  EXPECT_EQ(odpsJoinStyleValue(3), 3);
  EXPECT_EQ(odpsJoinStyleValue(4), 5);
}

} // namespace
