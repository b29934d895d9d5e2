/*
 * Looks texts and ratios up in constant tables by index and converts between a plot rotation of 0
 * to 3 and the orientation and upside-down flag on show. An index outside its table gives an empty
 * text, false or the plain unit word. The two conversions undo each other for the same paper size,
 * and no state is kept.
 */
#include "app/drawing/PageSetup.h"

#include "database/entities/objects/OdDbPlotSettingsValidatorImpl.h"

#include <cmath>
#include <iterator>

namespace lumdex::app {

namespace {

// Follows the plot settings' standard scale types entry for entry, so that an entry stores the
// type whose ratio it names.
constexpr const OdChar* kScaleTexts[] = {
    u"自定义",     u"1/128\" = 1'", u"1/64\" = 1'", u"1/32\" = 1'", u"1/16\" = 1'", u"3/32\" = 1'",
    u"1/8\" = 1'", u"3/16\" = 1'",  u"1/4\" = 1'",  u"3/8\" = 1'",  u"1/2\" = 1'",  u"3/4\" = 1'",
    u"1\" = 1'",   u"3\" = 1'",     u"6\" = 1'",    u"1' = 1'",     u"1:1",         u"1:2",
    u"1:4",        u"1:5",          u"1:8",         u"1:10",        u"1:16",        u"1:20",
    u"1:30",       u"1:40",         u"1:50",        u"1:100",       u"2:1",         u"4:1",
    u"8:1",        u"10:1",         u"100:1",       u"1000:1",
};

struct UnitWords {
  const OdChar* singular;
  const OdChar* plural;
};
constexpr UnitWords kUnitWords[] = {
    {u"inch", u"inches"}, {u"mm", u"mm"}, {u"pixel", u"pixels"}, {u"unit", u"unit"}};

} // namespace

int PageSetupScaleCount() {
  return static_cast<int>(std::size(kScaleTexts));
}

const OdChar* PageSetupScaleText(int entry) {
  return entry >= 0 && entry < PageSetupScaleCount() ? kScaleTexts[entry] : u"";
}

bool PageSetupScaleRatio(int entry, double& numerator, double& denominator) {
  if (entry < 0 || entry >= PageSetupScaleCount())
    return false;
  return OdDbPlotSettingsValidatorImpl::standardScale(static_cast<OdInt16>(entry), numerator,
                                                      denominator);
}

const OdChar* PageSetupUnitWord(int row, double value) {
  if (row < 0 || row >= static_cast<int>(std::size(kUnitWords)))
    row = 3;
  return std::fabs(value) <= 1.0 ? kUnitWords[row].singular : kUnitWords[row].plural;
}

int DisplayedOrientation(double width, double height, int rotation) {
  const int turned = rotation % 2;
  // An odd rotation swaps the look: 210 x 297 at rotation 1 gives 1, landscape, and 297 x 210 at
  // rotation 1 gives 0. A square sheet counts as wide.
  return height > width ? turned : 1 - turned;
}

bool DisplayedUpsideDown(int rotation) {
  return rotation >= 2;
}

int RotationFromDisplay(double width, double height, int orientation, bool upsideDown) {
  // Upside down adds 2, the quarter turn 1: 210 x 297, landscape and upside down, gives 3.
  return 2 * (upsideDown ? 1 : 0) + (height > width ? orientation : 1 - orientation);
}

} // namespace lumdex::app
