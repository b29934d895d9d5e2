#pragma once
// The page set-up's fixed tables and its orientation rules: the scale list (one entry per
// standard scale type of the plot settings, 0 the custom scale), the unit words beside values,
// and the orientation shown for a paper and plot rotation.

#include "runtime/OdTypes.h"

namespace lumdex::app {

// Entries of the scale list: entry i is standard scale type i (0: "自定义").
int PageSetupScaleCount();
const OdChar* PageSetupScaleText(int entry);
// The ratio of the entry (1 : 1 for entry 0); false for an entry that does not exist.
bool PageSetupScaleRatio(int entry, double& numerator, double& denominator);

// Rows 0 inches, 1 millimetres, 2 pixels, 3 the scale label: the singular when |value| <= 1.
const OdChar* PageSetupUnitWord(int row, double value);

// 0 portrait ("纵向"), 1 landscape ("横向") for the paper `width` x `height` and plot rotation
// 0..3; upside down ("反向打印") from rotation 2 on.
int DisplayedOrientation(double width, double height, int rotation);
bool DisplayedUpsideDown(int rotation);
// The plot rotation that shows `orientation` and `upsideDown` on that paper.
int RotationFromDisplay(double width, double height, int orientation, bool upsideDown);

} // namespace lumdex::app
