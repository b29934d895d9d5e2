#pragma once
// Start-up and shutdown of the fonts, called by the engine's root module. Start-up registers, in
// this order, the SHX font classes ("OdShxFont", "OdShxBigFont"), the TrueType classes and the
// engine object "TT_FONT_ENGINE", the font table, the class
// "OdDbFontServices" and one font services object under "OdDbFontServices" in the system
// registry. Shutdown removes them in reverse and ends with the font table, "TT_FONT_ENGINE", the
// font classes and the set of reported font names. The run time must be started.

// OdError 312 when the fonts are started already (nothing stays registered then).
void odInitFontModule();
// OdError 254 when the fonts are not started.
void odUninitFontModule();
