// The left/right link: button 1001 switches it; going on asks which side of each pair to copy
// onto the other and sends the copy, going off tells the amplifier.
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/dialogs/dlg_copy.h"
#include "app/main_dialog/mic.h"

namespace {

void Show(CImageButton& button, bool checked) {
  button.m_checked = checked ? 1 : 0;
  button.Invalidate(FALSE);
}

}  // namespace

void CMic::OnBnClickedLink() {
  m_linkLR = m_linkLR == 0 ? 1 : 0;
  g_copyConfirmed = 0;
  if (m_linkLR != 0) {
    CDlgCopy dialog(this);
    const INT_PTR result = dialog.DoModal();
    if (result != IDOK) {
      // Cancelled, or the dialog could not be shown: either way the link must not stay on
      // unseen, sending every edit to both channels.
      m_linkLR = 0;
      Show(m_linkButton, false);
    } else {
      Show(m_linkButton, true);
      ShowChannelButtons();
      if (g_copyConfirmed == COPY_CONFIRMED) CopyLinkedChannels(static_cast<std::uint8_t>(g_copyDirection & 0xFF));
    }
  } else {
    DropLink();
    QueueUnlink();
  }
  for (const CRect& r : m_tabRect) InvalidateRect(&r, TRUE);
}

void CMic::DropLink() {
  m_linkLR = 0;
  Show(m_linkButton, false);
  ShowChannelButtons();
}

void CMic::ShowChannelButtons() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const bool shown = c == g_curChannel || (m_linkLR != 0 && c == (g_curChannel ^ 1));
    Show(m_chButton[c], shown);
    m_tabState[c] = shown ? 2 : 1;
  }
  for (const CRect& r : m_tabRect) InvalidateRect(&r, TRUE);
}

void CMic::CopyLinkedChannels(std::uint8_t direction) {
  for (int left = 0; left < CHANNEL_COUNT; left += 2) {
    const ChannelRecord& from = g_params.ch[direction == 0 ? left : left + 1];
    ChannelRecord& to = g_params.ch[direction == 0 ? left + 1 : left];
    to.filter = from.filter;
    to.eqBypass = from.eqBypass;
    to.level = from.level;
  }
  ShowChannel(g_curChannel);
  RefreshButtons();
  QueueCmdBytes(CMD_LINK_COPY, 0, 0, static_cast<std::uint8_t>(direction + 1), 0, FrameKind::Query);
}

void CMic::QueueUnlink() { QueueCmdBytes(CMD_UNLINK, 0, 0, 0, 0, FrameKind::Query); }
