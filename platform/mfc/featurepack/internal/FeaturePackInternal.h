#pragma once
// What the Feature Pack's sources share: the Qt main window of a frame, the images of commands,
// conversions between the framework's and Qt's types.

#include "platform/mfc/AfxWin.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>

class QMainWindow;
class QWidget;

namespace lumdex::featurepack {

inline QString qText(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

inline std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

inline QColor qColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

inline COLORREF colourRef(const QColor& colour) {
  return RGB(colour.red(), colour.green(), colour.blue());
}

// The Qt main window in the frame's client area, made on first need (null without the widget
// binding); its middle shows the frame's document area.
QMainWindow* mainWindowOf(HWND frame, bool make = true);
// The window (the MDI client, a child frame's view) that fills the main window's middle.
void setCentral(HWND frame, HWND central);
// The frame's main window took its layout from a saved state.
void forgetMainWindow(HWND frame);

// Images of commands (the tool bars' and the image collections'), for menus and buttons.
void registerCommandImage(UINT command, const QImage& image);
QImage commandImage(UINT command);
QIcon commandIcon(UINT command);
// Installs the menus' pictures of the commands (once).
void installMenuImages();

// The tool tip part of a command's string ("prompt\ntip"), else the prompt.
CString commandTip(UINT command);
CString commandPrompt(UINT command);

// Draws with GDI on a Qt painter: a device context over it (DeleteDC ends it).
HDC painterDC(class QPainter* painter);

// A bitmap's picture; pixels of the colour `transparent` (CLR_NONE: none) transparent.
QPixmap pixmapOfBitmap(HBITMAP bitmap, COLORREF transparent);

// Draws a 32-bit picture with its alpha at (x, y) through GDI.
void drawImage(HDC hdc, int x, int y, const QImage& image);
// The picture made grey and faint (a disabled button's image).
QImage disabledImage(const QImage& image);

// Repaints every window of the program.
void repaintAll();

} // namespace lumdex::featurepack
