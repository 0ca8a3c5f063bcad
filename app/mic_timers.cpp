// The link has no thread of its own on the console side: the dialog's timers drive it.
#include "app/console_state.h"
#include "app/console_messages.h"
#include "app/mic.h"

namespace {
constexpr int kTickCountLimit = 10000;
constexpr std::uint16_t kMissesBeforeImageRequest = 12;
}  // namespace

void CMic::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_TRANSMIT:
      if (g_tickCount < kTickCountLimit) {
        ++g_tickCount;
      }
      UpdateStatusText();
      if (g_linkPaused == 0) {
        TransmitQueue();
      }
      break;

    case TIMER_HEARTBEAT:
      if (g_linkPaused != 0 || g_txBusy != 0) {
        break;
      }
      SetTimer(TIMER_HEARTBEAT, HEARTBEAT_PERIOD_MS);
      m_link.HeartbeatTick();
      SendHeartbeat();  // sends only while no frame waits; the count goes up either way
      if (++g_missCount > kMissesBeforeImageRequest) {
        g_missCount = 0;
        // Nothing has answered for long: an image asked for earlier is not waited for any more.
        m_link.ExpireRequests();
        QueueSummedCmd(CMD_READ_IMAGE);
      }
      break;

    case TIMER_CONNECT:
      if (g_linkAlive == 1 && g_imageSynced == 0) {
        QueueSummedCmd(CMD_READ_IMAGE);
      } else if (g_imageSynced == 1) {
        KillTimer(TIMER_CONNECT);
      }
      break;

    case TIMER_REARM:
      if (g_linkAlive == 1 && g_imageSynced == 1) {
        SetTimer(TIMER_HEARTBEAT, HEARTBEAT_SLOW_PERIOD_MS);
      }
      KillTimer(TIMER_REARM);
      break;

    case TIMER_LEVEL_POLL:
      if (g_linkPaused == 0 && g_imageSynced == 1) {
        SendLevelQuery();
      }
      break;

    default:  // the start-up and mixer timers, and any stray id, end at their first tick
      KillTimer(id);
      break;
  }
  Default();
}
