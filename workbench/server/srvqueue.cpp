/*
 * Runs one request/reply exchange on a program-server connection. Send writes the encoded frame
 * with a blocking send. Go, Continue and Accept then either read at once (the start-up exchange)
 * or turn on the socket notifier and wait in nested event loops (Wait, Pace, NestedWait) until one
 * of two things happens: the window's socket handler calls Receive and TakeReply sets SUCCESS, or
 * Cancel, a limit check or a shut connection sets CANCELLED. Two deadlines govern a wait:
 * answer_by for the whole reply and rest_by_ for silence inside a message read in part;
 * CheckAnswerLimit tests both and is also called from the window's one-second tick. BUSY with
 * RECV_WAIT marks an exchange that awaits a reply; SUCCESS or CANCELLED ends its wait loops.
 */
#include "workbench/server/srvqueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/netsock.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/fwnestedwait.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvwnd.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"

namespace {

// Turns millisecond limits into the seconds shown in reports.
constexpr int kMsPerSecond = 1000;

}  // namespace

// Only an exchange on a connection gets an id from it; a buffer without a connection keeps id 0.
SrvQueue::SrvQueue(SrvConn* conn, uint32_t ctx) : context(ctx), conn_(conn) {
  if (conn) id = conn->Enqueue(this);
}

SrvQueue::~SrvQueue() {
  SrvConn* conn = conn_;
  if (!conn) return;
  // Unlinked first, so that the assertion below sees whether any other exchange is still on the
  // connection.
  conn->Dequeue(this);
  conn_ = nullptr;
  // The start-up exchanges of a debug connection are not its session.
  if (conn->EndsWithProgram()) {
    SYS_ASSERT(!conn->HasExchanges());
    conn->Shutdown();
    conn->Net().Drop(conn);
  }
}

std::string SrvQueue::Describe() const {
  char text[64];
  std::snprintf(text, sizeof text, ", id=%d, context=0x%lX", static_cast<int>(id), static_cast<unsigned long>(context));
  return (conn_ ? conn_->Describe() : std::string()) + text;
}

bool SrvQueue::Send(bool one_way) {
  // Send reads the connection without checking it, so a buffer without a connection must never be
  // sent.
  SYS_ASSERT(conn_);
  SrvConn* conn = conn_;
  if (!conn->Net().Initialized()) {
    Diag_GeneralFailure("Communication software has not been setup.\n%s\nContext: %s", conn->Describe().c_str(),
                        "SrvQueue::Send()");
    return false;
  }
  // The encoder is cleared on failure so that the exchange's next request starts from an empty
  // buffer.
  if (send_buf.Failed()) {
    Diag_GeneralFailure("The request cannot be sent:\n%s\n%s", send_buf.FailureText().c_str(), Describe().c_str());
    send_buf.Clear();
    return false;
  }
  if (!(conn->Active()) && !conn->Reconnect()) return false;
  // A connection without the ASYNC flag has its notifier turned off for the send; only a one-way
  // send on an ASYNC one turns it on again below.
  bool was_async = (conn->Flags() & SrvConn::SrvConn_ASYNC) != 0;
  // A watching connection keeps its notifier while the frame goes out:
  // nothing runs the event loop before the send returns, and turning the
  // notifier off and on again would wake the loop twice for every request.
  if (!was_async && !conn->AsyncSelect(false)) return false;
  const uint8_t* frame = send_buf.Frame();
  size_t size = send_buf.FrameSize(), sent = 0;
  // A server that no longer reads holds the send to the request's limit too.
  int err = Net_SendAll(conn->Socket(), frame, size, SRV_IO_CHUNK, &sent, AnswerLeftMs());
  if (err != 0) {
    // The description is taken before Shutdown, so the report tells the connection as it stood.
    const std::string where = Describe();
    conn->Shutdown();
    conn->Report("Send call failed:\n%s\n%s, size=%u, sent=%u", Net_ErrorText(err).c_str(), where.c_str(),
                 static_cast<unsigned>(size), static_cast<unsigned>(sent));
    return false;
  }
  send_buf.Clear();
  if (one_way) {
    if (was_async) conn->AsyncSelect(true);
    return true;
  }
  // The reply limit set by LimitReply applies to this one reply and is then reset; a start-up
  // request always uses SRV_STARTUP_MAX instead.
  reader.Reset((flags & SrvQueue_STARTUP) ? SRV_STARTUP_MAX : reply_limit_, false, limit_reply_);
  reply_limit_ = SRV_MESSAGE_MAX;
  limit_reply_ = false;
  reply_skipped_ = false;
  recv_buf.Clear();
  // Receive asserts both flags, and the wait loops run until they give way to SUCCESS or
  // CANCELLED.
  flags |= SrvQueue_BUSY | SrvQueue_RECV_WAIT;
  return true;
}

// A LimitNextWait value is used once: for example, LimitNextWait(5000) then Go sets answer_by to
// now plus 5 s, own_limit_ true and next_wait_ms_ 0, so the following request falls back to the
// connection's limit, or to none.
void SrvQueue::StartAnswerLimit() {
  answer_by.reset();
  rest_by_.reset();
  own_limit_ = next_wait_ms_ > 0;
  if (own_limit_) {
    wait_limit_ms_ = next_wait_ms_;
    next_wait_ms_ = 0;
    answer_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_limit_ms_);
    return;
  }
  const SrvConn* conn = conn_;
  if (conn->WithoutAnswerLimit()) return;
  answer_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(conn->AnswerLimitMs());
}

int SrvQueue::AnswerLeftMs() const {
  std::optional<std::chrono::steady_clock::time_point> by = answer_by;
  // The earlier of the two deadlines wins; with neither, the result is 0, meaning no limit.
  if (rest_by_ && (!by || *rest_by_ < *by)) by = rest_by_;
  if (!by) return 0;
  // Rounded up, so that a wait for it ends at the limit, not just before.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*by - std::chrono::steady_clock::now());
  // Clamped to at least 1 so that a passed deadline never reads as "no limit": 0.3 ms left gives
  // 1, and 50 ms past also gives 1.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 1, INT_MAX));
}

// The silence deadline restarts only when bytes came, so a read that finds nothing keeps the
// running one; it is dropped when there is no silence limit or no message has begun.
void SrvQueue::NoteMessageProgress(bool read_some) {
  if (silence_limit_ms_ <= 0 || !reader.Started())
    rest_by_.reset();
  else if (read_some || !rest_by_)
    rest_by_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(silence_limit_ms_);
}

bool SrvQueue::CheckSilenceInMessage(std::chrono::steady_clock::time_point now) {
  // BUSY is tested because a finished or cancelled exchange has nothing left to time.
  if (!rest_by_ || now < *rest_by_ || !(flags & SrvQueue_BUSY)) return false;
  rest_by_.reset();
  SrvConn* conn = conn_;
  // Told as it stood: the shutdown forgets what was read.
  char sizes[64];
  std::snprintf(sizes, sizeof sizes, ", size=%u, received=%u", reader.HaveLength() ? reader.Length() : 0u,
                reader.Received());
  const std::string where = Describe() + sizes;
  // Rounded up for the report: a limit of 2500 ms is told as 3 seconds.
  const int seconds = (silence_limit_ms_ + kMsPerSecond - 1) / kMsPerSecond;
  conn->Shutdown();
  // BUSY is tested again because shutting the connection may already have cancelled this exchange.
  if (flags & SrvQueue_BUSY) Cancel();
  conn->Report(
      "Unable to receive server message (10):\nThe message stopped part way: nothing more of it came "
      "within %d seconds.\n%s",
      seconds, where.c_str());
  // Wakes the nested waits so that they see the cancellation and unwind.
  conn->Net().WakeWaits();
  return true;
}

bool SrvQueue::CheckAnswerLimit(std::chrono::steady_clock::time_point now) {
  if (CheckSilenceInMessage(now)) return true;
  // Checked only after the silence limit, so that a message stopped part way is reported as such
  // and not as a missing reply.
  if (!answer_by || now < *answer_by || !(flags & SrvQueue_BUSY)) return false;
  answer_by.reset();
  SrvConn* conn = conn_;
  // Truncated and taken from the connection: a limit of 90500 ms is told as 90 seconds.
  const int seconds = conn->AnswerLimitMs() / kMsPerSecond;
  conn->Shutdown();
  if (flags & SrvQueue_BUSY) Cancel();
  // A caller's own limit is only traced, because that caller tells the user; the connection's
  // limit is reported.
  if (own_limit_)
    Diag_Trace('N', 1, "Nothing within the wait's limit of %d ms (%s)", wait_limit_ms_, Describe().c_str());
  else
    conn->Report("Unable to receive server message (9):\nNo reply within %d seconds.\n%s", seconds, Describe().c_str());
  conn->Net().WakeWaits();
  return true;
}

void SrvQueue::Go() {
  SYS_ASSERT(conn_);
  SrvConn* conn = conn_;
  StartAnswerLimit();
  if (!Send(false)) throw CUserException();
  // During start-up the reply is read synchronously, up to the start-up wait, and the connection
  // is shut if it fails.
  if (conn->InStartup()) {
    if (Receive() != RECV_DONE) {
      conn->Shutdown();
      throw CUserException();
    }
  } else {
    if (!conn->AsyncSelect(true)) throw CUserException();
    Wait(SRV_QUICK_REPLY_MS);
  }
  // Wait also ends when the exchange is cancelled, and that ends in the exception too.
  if (!(flags & SrvQueue_SUCCESS)) throw CUserException();
}

void SrvQueue::LimitReply(uint32_t bytes) {
  // For example, LimitReply(UINT32_MAX) keeps SRV_MESSAGE_MAX.
  reply_limit_ = std::min<uint32_t>(bytes, SRV_MESSAGE_MAX);
  limit_reply_ = true;
}

bool SrvQueue::SendOneWay() { return Send(true); }

void SrvQueue::Continue(int pace_ms) {
  SYS_ASSERT(conn_);
  SrvConn* conn = conn_;
  recv_buf.Clear();
  reader.Reset(SRV_MESSAGE_MAX);
  reply_skipped_ = false;
  // The flags are set before the inactive check so that the check can clear BUSY again, and
  // nothing then waits on an exchange that never read.
  flags &= static_cast<uint16_t>(~(SrvQueue_SUCCESS | SrvQueue_CANCELLED));
  flags |= SrvQueue_BUSY | SrvQueue_RECV_WAIT;
  StartAnswerLimit();
  if (!(conn->Active())) {
    flags &= static_cast<uint16_t>(~(SrvQueue_BUSY | SrvQueue_RECV_WAIT));
    conn->Report("Unable to receive server message (1):\nConnection is inactive.\n%s", Describe().c_str());
    throw CUserException();
  }
  // Pace can end with the exchange already cancelled (a limit passed), and the wait is then
  // skipped.
  if (pace_ms > 0) Pace(pace_ms);
  if (!(flags & SrvQueue_CANCELLED)) {
    if (!conn->AsyncSelect(true)) throw CUserException();
    // After the pace whatever came is in the socket already.
    Wait(pace_ms > 0 ? 0 : static_cast<int>(SRV_QUICK_REPLY_MS));
  }
  if (!(flags & SrvQueue_SUCCESS)) throw CUserException();
}

void SrvQueue::CancelOnceRead() {
  if (!(flags & SrvQueue_BUSY)) return;
  // An exchange that is busy but not receiving (an accept wait) has nothing left to read, so it is
  // cancelled at once.
  if (!(flags & SrvQueue_RECV_WAIT)) {
    Cancel();
    return;
  }
  cancel_once_read_ = true;
  // The waits of this exchange look again: a pace ends, a wait that finds
  // nothing more cancels.
  if (conn_) conn_->Net().WakeWaitsOf(this);
}

void SrvQueue::Accept() {
  // Only a listening exchange (DebugListen) has ACCEPT_WAIT; the window's accept handler later
  // sets SUCCESS or CANCELLED.
  SYS_ASSERT(flags & SrvQueue_ACCEPT_WAIT);
  StartAnswerLimit();
  Wait(SRV_QUICK_REPLY_MS);
  if (!(flags & SrvQueue_SUCCESS)) throw CUserException();
}

void SrvQueue::NestedWait(int timeout_ms) {
  // The exchange may go during the wait; its link stays.
  SrvNet& net = conn_->Net();
  FwNestedWait wait;
  // Pushed and popped around the run so that WakeWaits and WakeWaitsOf can end this wait from a
  // socket event or a tick.
  net.PushWait(this, &wait);
  wait.Run(timeout_ms);
  net.PopWait();
}

void SrvQueue::Pace(int pace_ms) {
  SrvConn* conn = conn_;
  const auto drained = conn->DrainedAt();
  // Bytes read ahead, or no read that emptied the socket yet, mean there is nothing to pace.
  if (conn->HeldBytes() > 0 || !drained) return;
  const auto until = *drained + std::chrono::milliseconds(pace_ms);
  // With the notifier off, the socket fills during the pace and is then read in one go.
  if (!conn->AsyncSelect(false)) throw CUserException();
  while (!(flags & (SrvQueue_SUCCESS | SrvQueue_CANCELLED)) && !cancel_once_read_) {
    const auto now = std::chrono::steady_clock::now();
    // A passed limit cancels the exchange, and the loop condition then ends the pace.
    if (CheckAnswerLimit(now)) continue;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    if (left <= 0) return;
    const int limit = AnswerLeftMs();
    // For example, emptied 30 ms ago with a pace of 100 gives 70 ms left; with 20 ms left of the
    // answer limit, the wait is 20 ms and the loop looks again.
    NestedWait(limit > 0 ? std::min(limit, static_cast<int>(left)) : static_cast<int>(left));
  }
}

void SrvQueue::Wait(int quick_ms) {
  bool quick = true;
  while (!(flags & (SrvQueue_SUCCESS | SrvQueue_CANCELLED))) {
    if (CheckAnswerLimit(std::chrono::steady_clock::now())) continue;
    SrvConn* conn = conn_;
    const bool watching = (flags & SrvQueue_RECV_WAIT) && conn && conn->Window() && conn->Window()->Watching();
    // Bytes read ahead are a message, or its start, that is here already.
    if (watching && conn->HeldBytes() > 0) {
      conn->Window()->ReadNow(true);
      continue;
    }
    // A reply that comes at once (a local target, a short request) is read
    // here: a pass of the event loop and its wake-ups cost more than the
    // round trip itself. Only its first part, so that a long reply or a
    // program that runs leaves the window free to paint and to cancel. An
    // exchange to be cancelled once read looks each time, without waiting.
    if (watching && (quick || cancel_once_read_)) {
      const int ready = Net_WaitData(conn->Socket(), quick ? quick_ms : 0);
      quick = false;
      if (ready > 0) {
        conn->Window()->ReadNow(ready == 1);
        continue;
      }
      if (cancel_once_read_) {
        Cancel();
        continue;
      }
    }
    // With no limit AnswerLeftMs is 0, and the nested wait then has no timeout.
    NestedWait(AnswerLeftMs());
  }
}

bool SrvQueue::WaitForStartupReply(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A passed deadline skips the wait and goes straight to the report; any nonzero rc lets the read
  // run, which reports a socket error itself.
  int rc = left.count() <= 0 ? 0 : Net_WaitReadable(conn_->Socket(), static_cast<int>(left.count()));
  if (rc != 0) return true;
  conn_->Report("Unable to receive server message (9):\nNo reply within %d seconds.\n%s",
                conn_->StartupWaitMs() / kMsPerSecond, Describe().c_str());
  return false;
}

// Four reports, chosen by whether the frame's length was read and whether `err` is set; a debug
// target that resets or closes before a frame starts is only traced.
void SrvQueue::ReportReadEnd(int err) {
  // A debug target may reset its connection as its program ends; a server
  // that resets it leaves a request without its reply, which is told.
  if (err == ECONNRESET && conn_->EndsWithProgram()) {
    Diag_Trace('N', 1, "Connection reset while receiving (%s)", Describe().c_str());
  } else if (!reader.HaveLength()) {
    if (!err && conn_->EndsWithProgram())
      Diag_Trace('N', 1, "Debug target ended the connection (%s)", Describe().c_str());
    else if (err)
      conn_->Report("Unable to receive server message (2):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
    else
      conn_->Report("Unable to receive server message (3):\nConnection closed by remote host.\n%s", Describe().c_str());
  } else if (err) {
    conn_->Report("Unable to receive server message (6):\n%s\n%s, size=%u, received=%u", Net_ErrorText(err).c_str(),
                  Describe().c_str(), reader.Length(), reader.Received());
  } else {
    conn_->Report("Unable to receive server message (7):\nConnection closed by remote host.\n%s, size=%u, received=%u",
                  Describe().c_str(), reader.Length(), reader.Received());
  }
}

void SrvQueue::ReportOversize(bool startup) {
  if (startup)
    conn_->Report(
        "Unable to receive server message (4):\nMaximum startup message size exceeded.\nPlease check the server "
        "address and port number,\nthere seems to be a foreign server responding.\n%s",
        Describe().c_str());
  else
    conn_->Report("Unable to receive server message (8):\nMessage size %u exceeds the limit of %u bytes.\n%s",
                  reader.Length(), reader.Limit(), Describe().c_str());
}

void SrvQueue::ReportNoMemory() {
  conn_->Report("Unable to receive server message (5):\nOut of memory (size=%u).", reader.Length());
}

void SrvQueue::TakeReply() {
  // Read before the reader is reset, which loses it.
  reply_skipped_ = reader.Skipped();
  recv_buf.Assign(reader.Take());
  reader.Reset();
  // Both deadlines are cleared so that a later tick does not time out an exchange that has
  // finished.
  answer_by.reset();
  rest_by_.reset();
  flags &= static_cast<uint16_t>(~(SrvQueue_BUSY | SrvQueue_RECV_WAIT));
  flags |= SrvQueue_SUCCESS;
  if (SrvWnd* wnd = conn_->Window()) wnd->Restart();
}

SrvQueue::RecvResult SrvQueue::Receive() {
  SYS_ASSERT(flags & SrvQueue_BUSY);
  SYS_ASSERT(flags & SrvQueue_RECV_WAIT);
  SrvConn* conn = conn_;
  bool startup = (flags & SrvQueue_STARTUP) != 0;
  // STARTUP is cleared on the first call, so only the first reply of the exchange gets the
  // start-up size limit and report.
  flags &= static_cast<uint16_t>(~SrvQueue_STARTUP);
  if (!(conn->Active())) {
    conn->Report("Unable to receive server message (1):\nConnection is inactive.\n%s", Describe().c_str());
    return RECV_FAILED;
  }
  bool sync = conn->InStartup();
  // The limit runs from the start of the wait: a server that drips its reply
  // a byte at a time does not restart it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(conn->StartupWaitMs());
  bool read_some = false;
  for (;;) {
    size_t room = 0;
    uint8_t* at = reader.Room(&room);
    // No room while the frame is still short of its length means its buffer could not be had.
    if (!at && reader.HaveLength() && reader.Received() < reader.Length()) {
      ReportNoMemory();
      return RECV_FAILED;
    }
    long got = room == 0 ? 0 : conn->Read(at, room);
    // errno is tested only after a real read; room 0 skips the read and passes 0 bytes to the
    // reader.
    if (room != 0 && got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!sync) {
        // The partial message stays in the reader, and the window's next read event resumes it.
        NoteMessageProgress(read_some);
        return RECV_MORE;
      }
      if (!WaitForStartupReply(deadline)) return RECV_FAILED;
      continue;
    }
    // 0 bytes read means the peer closed; a negative result is an error.
    if (room != 0 && got <= 0) {
      ReportReadEnd(got < 0 ? errno : 0);
      return RECV_FAILED;
    }
    read_some = true;
    const SrvFrameReader::Status st = reader.Took(static_cast<size_t>(got));
    if (st == SrvFrameReader::TOO_LARGE) {
      ReportOversize(startup);
      return RECV_FAILED;
    }
    if (st == SrvFrameReader::NO_MEMORY) {
      ReportNoMemory();
      return RECV_FAILED;
    }
    if (st == SrvFrameReader::DONE) break;
  }
  TakeReply();
  return RECV_DONE;
}

// Clears every per-request setting, but keeps the silence limit, the caller's next wait limit and
// the flags above RECV_WAIT.
void SrvQueue::Reset() {
  send_buf.Clear();
  recv_buf.Clear();
  reader.Reset();
  reply_limit_ = SRV_MESSAGE_MAX;
  limit_reply_ = false;
  reply_skipped_ = false;
  cancel_once_read_ = false;
  answer_by.reset();
  rest_by_.reset();
  flags &= static_cast<uint16_t>(
      ~(SrvQueue_SUCCESS | SrvQueue_CANCELLED | SrvQueue_BUSY | SrvQueue_ACCEPT_WAIT | SrvQueue_RECV_WAIT));
}

void SrvQueue::Cancel() {
  if (!(flags & SrvQueue_BUSY)) return;
  bool receiving = (flags & SrvQueue_RECV_WAIT) != 0;
  flags &= static_cast<uint16_t>(~(SrvQueue_SUCCESS | SrvQueue_BUSY | SrvQueue_ACCEPT_WAIT | SrvQueue_RECV_WAIT));
  flags |= SrvQueue_CANCELLED;
  answer_by.reset();
  rest_by_.reset();
  if (!conn_) return;
  // The connection eats the rest of the reply; a reader that has started is handed over so that
  // the part still to come is known.
  if (receiving) conn_->EatReplyOf(reader.Started() ? &reader : nullptr);
  reader.Reset();
  // The wake-up message makes the window wake the nested waits, so that they see CANCELLED.
  if (SrvWnd* wnd = conn_->Window()) Fw_PostMessage(wnd, FW_MSG_WAKEUP);
}

// Decoding is allowed only after the exchange has succeeded.
void SrvQueue::CheckDecodable() const { SYS_ASSERT(flags & SrvQueue_SUCCESS); }

void SrvQueue::DecodeFailure() {
  Diag_GeneralFailure("%s", Srv_ProtocolFailureText(recv_buf.failed_item(), recv_buf.Offset()).c_str());
  throw CUserException();
}

unsigned SrvQueue::GetByte() {
  CheckDecodable();
  unsigned v = 0;
  if (!recv_buf.GetByte(&v)) DecodeFailure();
  return v;
}

int32_t SrvQueue::GetShort() {
  CheckDecodable();
  int32_t v = 0;
  if (!recv_buf.GetShort(&v)) DecodeFailure();
  return v;
}

uint32_t SrvQueue::GetUShort() {
  CheckDecodable();
  uint32_t v = 0;
  if (!recv_buf.GetUShort(&v)) DecodeFailure();
  return v;
}

uint32_t SrvQueue::GetLong() {
  CheckDecodable();
  uint32_t v = 0;
  if (!recv_buf.GetLong(&v)) DecodeFailure();
  return v;
}

const char* SrvQueue::GetString() {
  CheckDecodable();
  const char* s = nullptr;
  // Converted only when the exchange has the CONVERT flag; GetStringRaw never converts.
  if (!recv_buf.GetString(&s, (flags & SrvQueue_CONVERT) != 0)) DecodeFailure();
  return s;
}

const char* SrvQueue::GetStringRaw() {
  CheckDecodable();
  const char* s = nullptr;
  if (!recv_buf.GetString(&s, false)) DecodeFailure();
  return s;
}

void SrvQueue::GetObject(const uint8_t** data, uint32_t* size) {
  CheckDecodable();
  if (!recv_buf.GetObject(data, size)) DecodeFailure();
}
