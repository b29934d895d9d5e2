// The Feature Pack's buttons: the link button, the colour button with its palette, and the colour
// dialog.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace lumdex::featurepack;

// Gives three button classes their looks and behaviour by reaching the Qt widget bound to their
// window handle; where no widget is found, the look is left alone. The link button restyles itself
// once, either on creation or at its first notification. The colour button holds a current colour,
// an automatic one and a list of palette colours, and draws the current one as its icon. A click
// reaches OnChildNotify, which opens the palette; the result goes through Choose, which stores the
// colour, redraws and then notifies the parent. The m_bNotifying flag keeps that notification from
// opening the palette again.
IMPLEMENT_DYNAMIC(CMFCButton, CButton)
IMPLEMENT_DYNAMIC(CMFCLinkCtrl, CMFCButton)
IMPLEMENT_DYNAMIC(CMFCColorDialog, CColorDialog)
IMPLEMENT_DYNAMIC(CMFCColorButton, CMFCButton)

void CMFCButton::SetTooltip(LPCTSTR tip) {
  if (QWidget* widget = m_hWnd ? lumdex::widgets::widgetOf(m_hWnd) : nullptr)
    widget->setToolTip(qText(tip));
}

// The colour goes straight into the widget's palette and is not kept in the object, so a call
// without a window has no effect.
void CMFCButton::SetFaceColor(COLORREF color, BOOL) {
  if (QWidget* widget = m_hWnd ? lumdex::widgets::widgetOf(m_hWnd) : nullptr) {
    // Changing a copy of the present palette keeps its other roles, such as a text colour set
    // through SetTextColor.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, qColor(color));
    widget->setPalette(palette);
  }
}

void CMFCButton::SetTextColor(COLORREF color) {
  if (QWidget* widget = m_hWnd ? lumdex::widgets::widgetOf(m_hWnd) : nullptr) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, qColor(color));
    widget->setPalette(palette);
  }
}

// The link button.
BOOL CMFCLinkCtrl::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CButton::Create(text, style, rect, parent, id))
    return FALSE;
  ApplyLinkLook();
  return TRUE;
}

void CMFCLinkCtrl::ApplyLinkLook() {
  auto* button = m_hWnd ? dynamic_cast<QPushButton*>(lumdex::widgets::widgetOf(m_hWnd)) : nullptr;
  if (!button)
    return;
  // Set only once a push button was found, so that an attempt made too early is repeated by
  // OnChildNotify.
  m_bLook = TRUE;
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: #0000FF; text-decoration: underline; "
                                       "border: none; background: transparent; text-align: left; "
                                       "padding: 0px; }"));
}

BOOL CMFCLinkCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A link that was attached to an existing window has not passed through Create; it gets its look
  // here, at the first notification.
  if (!m_bLook)
    ApplyLinkLook();
  return CMFCButton::OnChildNotify(message, wParam, lParam, result);
}

// The colour dialog.
CMFCColorDialog::CMFCColorDialog(COLORREF initial, DWORD flags, CWnd* parent, HPALETTE)
    : CColorDialog(initial, flags | CC_FULLOPEN, parent) {}

// The colour button.
namespace {

// Each button copies this table into its own m_colors, so the table itself stays constant.
const COLORREF kPalette[] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),
    RGB(0, 51, 102),    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),
    RGB(128, 0, 0),     RGB(255, 102, 0),   RGB(128, 128, 0),   RGB(0, 128, 0),
    RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153), RGB(128, 128, 128),
    RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153),
    RGB(255, 0, 255),   RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),
    RGB(0, 255, 255),   RGB(0, 204, 255),   RGB(153, 51, 102),  RGB(192, 192, 192),
    RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153), RGB(204, 255, 204),
    RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255)};

QPixmap swatch(COLORREF colour, int width, int height) {
  QPixmap picture(width, height);
  picture.fill(qColor(colour));
  QPainter painter(&picture);
  painter.setPen(Qt::darkGray);
  // The outline of drawRect reaches one pixel past the given size, hence the minus one: a 16 by 12
  // swatch passes 15 and 11 and its border falls on the last column and row.
  painter.drawRect(0, 0, width - 1, height - 1);
  return picture;
}

} // namespace

CMFCColorButton::CMFCColorButton() : m_colors(std::begin(kPalette), std::end(kPalette)) {}

void CMFCColorButton::SetColor(COLORREF color) {
  m_color = color;
  ShowColor();
}

void CMFCColorButton::EnableAutomaticButton(LPCTSTR label, COLORREF automatic, BOOL enable) {
  m_strAutomatic = label ? label : u"";
  m_colorAutomatic = automatic;
  m_bAutomatic = enable;
  ShowColor();
}

void CMFCColorButton::EnableOtherButton(LPCTSTR label, BOOL, BOOL enable) {
  m_strOther = label ? label : u"";
  m_bOther = enable;
}

void CMFCColorButton::ShowColor() {
  auto* button = m_hWnd ? dynamic_cast<QPushButton*>(lumdex::widgets::widgetOf(m_hWnd)) : nullptr;
  if (!button)
    return;
  // A colour of -1 means "automatic" and is no colour to paint, so the automatic colour stands in
  // for it.
  const COLORREF shown = m_color == static_cast<COLORREF>(-1) ? m_colorAutomatic : m_color;
  // The swatch leaves room for the button's frame but keeps a minimum size: a button of 100 by 30
  // gets an icon of 76 by 20, and a tiny one still gets 16 by 8.
  const int height = std::max(8, button->height() - 10);
  const int width = std::max(16, button->width() - 24);
  button->setIconSize(QSize(width, height));
  button->setIcon(QIcon(swatch(shown, width, height)));
  button->setText(QString());
}

void CMFCColorButton::Choose(COLORREF color) {
  // The new colour is stored before the parent is told, so a handler that asks the button already
  // sees it.
  SetColor(color);
  // The parent learns of the choice as a click.
  if (CWnd* parent = GetParent()) {
    // SendMessage returns only after the parent has handled the click. If the click is reflected
    // to this button meanwhile, OnChildNotify sees the flag and lets it pass instead of opening
    // the palette.
    m_bNotifying = TRUE;
    parent->SendMessage(
        WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(BN_CLICKED)),
        reinterpret_cast<LPARAM>(m_hWnd));
    m_bNotifying = FALSE;
  }
}

void CMFCColorButton::OpenPalette() {
  // With a responder active the answer comes from it as text and no menu is shown. No answer, or
  // one that fits no enabled choice, leaves the colour as it is.
  if (lumdex::user::responderActive()) {
    // "Automatic", "Other" or a colour "#RRGGBB".
    const auto answer = lumdex::user::takeAnswer(u"ColorPopup", u"", u"");
    if (!answer)
      return;
    const QString line = qText(answer->c_str()).trimmed();
    if (line.compare(QLatin1String("Automatic"), Qt::CaseInsensitive) == 0 && m_bAutomatic) {
      Choose(m_colorAutomatic);
    } else if (line.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0 && m_bOther) {
      CMFCColorDialog dialog(m_color == static_cast<COLORREF>(-1) ? m_colorAutomatic : m_color, 0,
                             GetParent());
      if (dialog.DoModal() == IDOK)
        Choose(dialog.GetColor());
    } else if (line.startsWith(QLatin1Char('#')) && line.size() == 7) {
      bool ok = false;
      const uint value = line.mid(1).toUInt(&ok, 16);
      // The text has red first while a COLORREF has red in its lowest byte, so the parts are taken
      // out one by one: "#FF8000" gives 255, 128 and 0.
      if (ok)
        Choose(RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
    }
    return;
  }
  QWidget* button = lumdex::widgets::widgetOf(m_hWnd);
  QMenu menu(button);
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);
  // Stays -1 when the menu is closed without a choice, and then nothing is changed or notified.
  COLORREF chosen = static_cast<COLORREF>(-1);
  bool other = false;
  if (m_bAutomatic) {
    auto* automatic = new QToolButton;
    automatic->setText(qText(m_strAutomatic));
    automatic->setIcon(QIcon(swatch(m_colorAutomatic, 16, 12)));
    automatic->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Capturing locals by reference works because exec below does not return until the menu has
    // closed.
    QObject::connect(automatic, &QToolButton::clicked, &menu, [&] {
      chosen = m_colorAutomatic;
      menu.close();
    });
    layout->addWidget(automatic);
  }
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (std::size_t i = 0; i < m_colors.size(); ++i) {
    auto* cell = new QToolButton;
    cell->setIcon(QIcon(swatch(m_colors[i], 14, 14)));
    cell->setAutoRaise(true);
    // The cell's colour is captured by value, since this variable ends with each turn of the loop.
    const COLORREF colour = m_colors[i];
    QObject::connect(cell, &QToolButton::clicked, &menu, [&chosen, &menu, colour] {
      chosen = colour;
      menu.close();
    });
    // Cells fill row by row: with 8 columns, index 10 lands in row 1, column 2.
    grid->addWidget(cell, static_cast<int>(i) / m_nColumns, static_cast<int>(i) % m_nColumns);
  }
  layout->addLayout(grid);
  if (m_bOther) {
    auto* more = new QToolButton;
    more->setText(qText(m_strOther));
    QObject::connect(more, &QToolButton::clicked, &menu, [&] {
      // Only noted here; the dialog opens after exec has returned, when the menu is gone.
      other = true;
      menu.close();
    });
    layout->addWidget(more);
  }
  auto* action = new QWidgetAction(&menu);
  // The action takes ownership of the panel and the menu owns the action, so everything built here
  // is freed with the menu.
  action->setDefaultWidget(panel);
  menu.addAction(action);
  menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QPoint());
  if (other) {
    CMFCColorDialog dialog(m_color == static_cast<COLORREF>(-1) ? m_colorAutomatic : m_color, 0,
                           GetParent());
    if (dialog.DoModal() == IDOK)
      Choose(dialog.GetColor());
  } else if (chosen != static_cast<COLORREF>(-1)) {
    Choose(chosen);
  }
}

BOOL CMFCColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A click opens the palette; the parent hears of the choice instead.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // This is the click sent by Choose; FALSE leaves it for the parent to handle.
    if (m_bNotifying)
      return FALSE;
    OpenPalette();
    return TRUE;
  }
  return CMFCButton::OnChildNotify(message, wParam, lParam, result);
}
