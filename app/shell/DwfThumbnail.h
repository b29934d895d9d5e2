#pragma once
// The pictures of DWF files in the browser.

namespace lumdex::app {

// Registers the shell's thumbnail provider of ".dwf" files: the PNG picture a package carries
// for its first sheet, decoded with GDI+ (which must be started when a picture is asked for).
void registerDwfThumbnailProvider();

} // namespace lumdex::app
