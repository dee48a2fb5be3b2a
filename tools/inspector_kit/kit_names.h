#pragma once

#include "tools/inspector_kit/brush.h"
#include "tools/inspector_kit/dialog.h"
#include "tools/inspector_kit/dialog_select_view_item.h"
#include "tools/inspector_kit/gui_check_box.h"
#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/gui_status_bar.h"
#include "tools/inspector_kit/gui_toolbar.h"
#include "tools/inspector_kit/list_item.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/window.h"

// The kit under the names each inspector knows it by. Both use the same
// classes; the sound inspector makes its split windows with
// KitFlavour::kSound and places its panes with SetWindow(window, row).
namespace dpparts {
using inspectorkit::CBrush;
using inspectorkit::CDialog;
using inspectorkit::CDialogSelectViewItem;
using inspectorkit::CGuiCheckBox;
using inspectorkit::CGuiHScrollBar;
using inspectorkit::CGuiScrollBar;
using inspectorkit::CGuiStatusBar;
using inspectorkit::CGuiToolbar;
using inspectorkit::CGuiVScrollBar;
using inspectorkit::CListItem;
using inspectorkit::CMouse;
using inspectorkit::CSplitWindow;
using inspectorkit::CSplitWindowBorder;
using inspectorkit::CSplitWindowBorderCrossTuning;
using inspectorkit::CSplitWindowBorderHeightTuning;
using inspectorkit::CSplitWindowBorderWidthTuning;
using inspectorkit::CWindow;
}  // namespace dpparts

namespace dpsound {
using inspectorkit::CDialog;
using inspectorkit::CMouse;
using inspectorkit::CSplitWindow;
using inspectorkit::CSplitWindowBorder;
using inspectorkit::CSplitWindowBorderCrossTuning;
using inspectorkit::CSplitWindowBorderHeightTuning;
using inspectorkit::CSplitWindowBorderWidthTuning;
using inspectorkit::CWindow;
}  // namespace dpsound
