#pragma once
// Test hooks of the Direct3D 9 stand-in. Each is undone by resetTestHooks().

namespace lumdex::d3d9 {

// CreateDevice with D3DCREATE_HARDWARE_VERTEXPROCESSING answers D3DERR_NOTAVAILABLE.
void setRefuseHardwareVertexProcessing(bool refuse);
// Lowers MaxTextureWidth and MaxTextureHeight to `size` (0: the GL limit).
void setMaxTextureSize(unsigned size);
// Adds `bytes` to every pitch LockRect reports.
void setExtraLockPitch(unsigned bytes);
// The next CreateTexture answers D3DERR_OUTOFVIDEOMEMORY.
void failNextCreateTexture();
// The next LockRect of a texture answers D3DERR_INVALIDCALL.
void failNextLockRect();
// Loses every device: TestCooperativeLevel answers D3DERR_DEVICELOST, and Present, BeginScene
// and the draws answer it and change nothing.
void loseDevices();
// Gives the devices back: TestCooperativeLevel answers D3DERR_DEVICENOTRESET until Reset.
void restoreDevices();
// The number of frames Present has put on a window (counted from the start, and from 0 again
// after resetTestHooks()).
unsigned presentedFrames();
// Undoes every hook.
void resetTestHooks();

} // namespace lumdex::d3d9
