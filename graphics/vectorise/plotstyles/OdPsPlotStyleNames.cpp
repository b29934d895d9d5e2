/*
 * Keeps the label lists in constant static arrays and hands them out as spans, so callers own
 * nothing and the views stay valid. A linetype or end style label sits at the position equal to
 * its value, a fill label at its value less 64. Join values have a gap, so a position in that list
 * must go through odpsJoinStyleValue.
 */
#include "graphics/vectorise/plotstyles/OdPsPlotStyleNames.h"

#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"

namespace {

constexpr const OdChar* kLinetypes[] = {
    u"Solid",
    u"Dashed",
    u"Dotted",
    u"Dash Dot",
    u"Short Dash",
    u"Medium Dash",
    u"Long Dash",
    u"Short Dash X2",
    u"Medium Dash X2",
    u"Long Dash X2",
    u"Medium Long Dash",
    u"Medium Dash Short Dash Short Dash",
    u"Long Dash Short Dash",
    u"Long Dash Dot Dot",
    u"Long Dash Dot",
    u"Medium Dash Dot Short Dash Dot",
    u"Sparse Dot",
    u"ISO Dash",
    u"ISO Dash Space",
    u"ISO Long Dash Dot",
    u"ISO Long Dash Double Dot",
    u"ISO Long Dash Triple Dot",
    u"ISO Dot",
    u"ISO Long Dash Short Dash",
    u"ISO Long Dash Double Short Dash",
    u"ISO Dash Dot",
    u"ISO Double Dash Dot",
    u"ISO Dash Double Dot",
    u"ISO Double Dash Double Dot",
    u"ISO Dash Triple Dot",
    u"ISO Double Dash Triple Dot",
    u"Use object linetype",
};
// A missing or extra name would shift later labels off their values; 31 + 1 gives 32 names.
// Swapped names still compile.
static_assert(std::size(kLinetypes) == OdPsPlotStyleValues::kObjectLinetype + 1);

constexpr const OdChar* kFillStyles[] = {
    u"Solid",     u"Checkerboard", u"Crosshatch", u"Diamonds",     u"HorizontalBars",
    u"SlantLeft", u"SlantRight",   u"SquareDots", u"VerticalBars", u"Use object fill style",
};
// Fill values start at 64, so 73 - 64 + 1 gives 10 names.
static_assert(std::size(kFillStyles) ==
              OdPsPlotStyleValues::kObjectFillStyle - OdPsPlotStyleValues::kFirstFillStyle + 1);

constexpr const OdChar* kEndStyles[] = {
    u"Butt", u"Square", u"Round", u"Diamond", u"Use object end style",
};
static_assert(std::size(kEndStyles) == OdPsPlotStyleValues::kObjectEndStyle + 1);

// Value 4 has no entry, so the size is 5, not kObjectJoinStyle + 1.
constexpr const OdChar* kJoinStyles[] = {
    u"Miter", u"Bevel", u"Round", u"Diamond", u"Use object join style",
};

} // namespace

std::span<const OdChar* const> odpsLinetypeNames() {
  return kLinetypes;
}

std::span<const OdChar* const> odpsFillStyleNames() {
  return kFillStyles;
}

std::span<const OdChar* const> odpsEndStyleNames() {
  return kEndStyles;
}

std::span<const OdChar* const> odpsJoinStyleNames() {
  return kJoinStyles;
}

OdInt16 odpsJoinStyleValue(OdUInt32 position) {
  // Position 3 tests 4 >= 5 and stays 3; position 4 tests 5 >= 5 and becomes 5, as does 7, past
  // the end.
  return position + 1 >= std::size(kJoinStyles) ? OdPsPlotStyleValues::kObjectJoinStyle
                                                : static_cast<OdInt16>(position);
}
